// The string tables against English's and against the faces that draw them.
#include "validate/LanguageCheck.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/content/JsonReader.h"
#include "platform/ui/Strings.h"
#include "validate/FontCheck.h"

namespace hewn::app {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// The file parsed, or null with the problem noted.
json readTable(const AssetRoots& assets, const std::string& rel,
               std::vector<std::string>& problems) {
    std::ifstream in(assets.file(rel), std::ios::binary);
    if (!in) {
        problems.push_back(rel + ": missing");
        return nullptr;
    }
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::string why;
    // Success is judged by `why` staying empty, not by the value returned.
    json doc = readJson(text, why);
    if (!why.empty()) {
        problems.push_back(rel + ": " + why);
        return nullptr;
    }
    // Callers index the result by key and take null to mean that the problem is already noted, so
    // any other kind of value stops here.
    if (!doc.is_object()) {
        problems.push_back(rel + ": not an object");
        return nullptr;
    }
    return doc;
}

// What of `text` none of the faces draws ("" when they draw it all).
std::string undrawn(const std::vector<const FontFile*>& faces, std::string text) {
    // Each face gets only what the ones before it could not draw: if the first lacks two
    // characters and the second draws one of them, the other is returned. With no faces the text
    // comes back whole.
    for (const FontFile* f : faces) {
        if (text.empty()) break;
        text = f->missing(text);
    }
    return text;
}

}  // namespace

void checkLanguages(const AssetRoots& assets, std::vector<std::string>& problems) {
    if (!assets.hasFolder("lang")) return;  // a game in English only
    const json list = readTable(assets, "lang/languages.json", problems);
    if (list.is_null()) return;
    if (!list.contains("languages") || !list["languages"].is_array()) {
        problems.push_back("lang/languages.json: field 'languages' is not a list");
        return;
    }
    // English is the reference for every table, so without it there is nothing to compare and the
    // check ends.
    const json english = readTable(assets, "lang/en.json", problems);
    if (english.is_null()) return;
    std::optional<FontFile> game;
    std::string error;
    game = FontFile::open(assets.file(std::string("fonts/") + Strings::kGameFace), error);
    // A game face that does not open is noted once; the languages are still checked with their own
    // faces.
    if (!game) problems.push_back("fonts/" + std::string(Strings::kGameFace) + ": " + error);
    for (size_t i = 0; i < list["languages"].size(); ++i) {
        const json& lang = list["languages"][i];
        const std::string at = "lang/languages.json: field 'languages[" + std::to_string(i) + "]'";
        // The object test comes first because value() throws on anything else. A missing member
        // reads as null and so fails its type test like a wrong one.
        if (!lang.is_object() || !lang.value("code", json()).is_string() ||
            !lang.value("name", json()).is_string() ||
            !lang.value("number", json()).is_number_integer()) {
            problems.push_back(at + ": needs a code, a name and a number");
            continue;
        }
        const std::string code = lang["code"].get<std::string>();
        const std::string rel = "lang/" + code + ".json";
        // English was read above and is not read again, but it still passes through the loop, so
        // its own empty texts and missing glyphs are found.
        const json table = code == "en" ? english : readTable(assets, rel, problems);
        if (table.is_null()) continue;
        // Owns the language's fonts while `faces` points into it. All of them are added before the
        // first pointer is taken, since growth would move them.
        std::vector<std::optional<FontFile>> own;
        for (const json& f : lang.value("fonts", json::array())) {
            if (!f.is_string()) continue;
            const std::string face = f.get<std::string>();
            own.push_back(FontFile::open(assets.file("fonts/" + std::string(face)), error));
            if (!own.back())
                problems.push_back(at + ": field 'fonts': fonts/" + face + ": " + error);
        }
        std::vector<const FontFile*> faces;
        if (game) faces.push_back(&*game);
        for (const auto& f : own)
            if (f) faces.push_back(&*f);
        // Keys are compared both ways: here those the table lacks, in the next loop those it has
        // beyond English.
        for (const auto& [key, value] : english.items())
            if (!table.contains(key)) problems.push_back(rel + ": missing key '" + key + "'");
        for (const auto& [key, value] : table.items()) {
            const std::string field = rel + ": field '" + key + "'";
            if (!english.contains(key)) problems.push_back(field + ": no such key in English");
            // The tests form a chain, so a value gets one line at most for its content, and glyphs
            // are looked up only for a text that is not empty.
            if (!value.is_string()) {
                problems.push_back(field + ": not a text");
            } else if (value.get<std::string>().empty()) {
                problems.push_back(field + ": empty");
            } else if (const std::string m = undrawn(faces, value.get<std::string>()); !m.empty()) {
                problems.push_back(field + ": no shipped face of the language has a glyph for \"" +
                                   m + "\"");
            }
        }
    }
}

}  // namespace hewn::app
