// String tables, the language in use and the choice of it.
#include "platform/ui/Strings.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/content/JsonReader.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSetup.h"

namespace hewn {

namespace {

// Keeps the list of languages with their texts, the index of the one in use and the faces'
// metrics, and answers labels from them. addStrings creates the system and loads it, after which
// English is in use until choose names another language and rewrites the keyed labels. match and
// pick only work out a language code from a flag, a stored number or the locale variables; they
// switch nothing. measure lays a label out from the metrics, using the chain of faces that
// faceChain builds from the languages' fonts.
const Language& englishLanguage() {
    static const Language en{"en", "English", 1, {}};
    return en;
}

std::string lowerCase(std::string_view s) {
    std::string out;
    // The cast matters: std::tolower is undefined for a negative char, which a byte of UTF-8 text
    // can be.
    for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A whole JSON file, or null with `error` naming what is wrong.
nlohmann::json readLanguageFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return nullptr;
    }
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::string why;
    nlohmann::json doc = readJson(text, why);
    if (!why.empty()) {
        error = file.string() + ": " + why;
        return nullptr;
    }
    return doc;
}

}  // namespace

// Problems are logged and never stop the load: a bad entry or table costs that language alone, and
// a missing list still leaves English.
void Strings::load() {
    languages_.clear();
    tables_.clear();
    current_ = 0;
    const AssetRoots& roots = engine_.resources().roots();
    const auto fail = [&](const std::string& why) { engine_.log().error("languages: " + why); };
    std::string error;
    const auto list = roots.file("lang/languages.json");
    nlohmann::json doc = readLanguageFile(list, error);
    if (!error.empty()) {
        fail(error);
    } else if (!doc.is_object() || !doc.contains("languages") || !doc["languages"].is_array()) {
        fail(list.string() + ": field 'languages' is not a list");
    } else {
        for (const auto& l : doc["languages"]) {
            // The null default makes a missing key fail its type test in the same way as a key of
            // the wrong type.
            if (!l.is_object() || !l.value("code", nlohmann::json()).is_string() ||
                !l.value("name", nlohmann::json()).is_string() ||
                !l.value("number", nlohmann::json()).is_number_integer()) {
                fail(list.string() +
                     ": field 'languages': an entry lacks its code, name or number");
                continue;
            }
            Language lang{l["code"].get<std::string>(),
                          l["name"].get<std::string>(),
                          l["number"].get<int>(),
                          {}};
            for (const auto& f : l.value("fonts", nlohmann::json::array()))
                if (f.is_string()) lang.fonts.push_back(f.get<std::string>());
            const auto file = roots.file("lang/" + lang.code + ".json");
            nlohmann::json table = readLanguageFile(file, error);
            if (!error.empty() || !table.is_object()) {
                fail(error.empty() ? file.string() + ": not an object" : error);
                // readLanguageFile sets error but never clears it, so a leftover message would
                // make the next good table look broken.
                error.clear();
                continue;
            }
            auto& texts = tables_[lang.code];
            for (const auto& [key, value] : table.items())
                if (value.is_string())
                    texts.emplace(key, value.get<std::string>());
                else
                    fail(file.string() + ": field '" + key + "' is not a text");
            languages_.push_back(std::move(lang));
        }
    }
    // A built-in English without a table stands in, so text gives the caller's fallback for it.
    // This also guarantees that the search below finds an entry.
    if (std::none_of(languages_.begin(), languages_.end(),
                     [](const Language& l) { return l.code == "en"; }))
        languages_.insert(languages_.begin(), englishLanguage());
    const auto en = std::find_if(languages_.begin(), languages_.end(),
                                 [](const Language& l) { return l.code == "en"; });
    current_ = static_cast<size_t>(en - languages_.begin());
    if (!metrics_.load(roots.file("fonts/metrics.json"), error)) fail(error);
}

const Language& Strings::current() const {
    // Before load the list is empty, and the built-in English answers.
    return current_ < languages_.size() ? languages_[current_] : englishLanguage();
}

// The code must match exactly, case included, unlike in match. Choosing the language already in
// use returns true without relabelling.
bool Strings::choose(std::string_view code) {
    for (size_t i = 0; i < languages_.size(); ++i)
        if (languages_[i].code == code) {
            const bool changed = i != current_;
            current_ = i;
            if (changed) relabel();
            return true;
        }
    return false;
}

// Only looks ahead, wrapping at the end: with three languages and index 2 in use, (2 + 1) % 3
// gives the first.
const Language& Strings::next() const {
    return languages_.empty() ? englishLanguage() : languages_[(current_ + 1) % languages_.size()];
}

std::string Strings::text(std::string_view key, std::string_view fallback) const {
    // An empty text counts as untranslated, so the search goes on from the current language to
    // English and then to the fallback.
    for (std::string_view code : {std::string_view(current().code), std::string_view("en")})
        if (auto t = tables_.find(code); t != tables_.end())
            if (auto it = t->second.find(key); it != t->second.end() && !it->second.empty())
                return it->second;
    return std::string(fallback);
}

std::string Strings::format(std::string_view pattern, std::string_view arg) {
    std::string out(pattern);
    // Only the first {n} is replaced: "{n} of {n}" with "4" gives "4 of {n}".
    if (const size_t at = out.find("{n}"); at != std::string::npos) out.replace(at, 3, arg);
    return out;
}

void Strings::relabel() {
    // A label without a key has no table entry to follow and keeps its text.
    for (Text* t : engine_.scene().findObjectsOfType<Text>(true))
        if (!t->key.empty()) t->relabel();
}

// Tries the whole locale first, then its primary language. "pt_BR.UTF-8" becomes "pt-br", which
// takes a listed "pt-BR", or else the first language whose code starts with "pt".
std::optional<std::string> Strings::match(const std::vector<Language>& languages,
                                          std::string_view locale) {
    std::string name(locale.substr(0, locale.find_first_of(".@")));
    std::replace(name.begin(), name.end(), '_', '-');
    if (name == "C" || name == "POSIX") return "en";
    const std::string l = lowerCase(name);
    if (l.empty()) return std::nullopt;
    for (const Language& lang : languages)
        if (lowerCase(lang.code) == l) return lang.code;
    const std::string primary = l.substr(0, l.find('-'));
    // All that follows the first dash, so "zh-Hant-TW" gives "hant-tw"; hence the prefix test for
    // the script below.
    const std::string region = l.size() > primary.size() ? l.substr(primary.size() + 1) : "";
    // Traditional Chinese is not Simplified: no table reads for it.
    if (primary == "zh" &&
        (region.starts_with("hant") || region == "tw" || region == "hk" || region == "mo"))
        return std::nullopt;
    for (const Language& lang : languages)
        if (lowerCase(lang.code).substr(0, lang.code.find('-')) == primary) return lang.code;
    return std::nullopt;
}

// The flag outranks the stored number, which outranks the environment. warning is written only
// when a given name matches no language.
std::string Strings::pick(const std::vector<Language>& languages, std::string_view flag, int stored,
                          const char* lcAll, const char* lcMessages, const char* lang,
                          std::string& warning) {
    if (!flag.empty()) {
        if (auto code = match(languages, flag)) return *code;
        warning = "no language '" + std::string(flag) + "' (--lang): playing in English";
        return "en";
    }
    // Zero means nothing is stored. A number that no language has falls through to the
    // environment.
    for (const Language& l : languages)
        if (stored != 0 && l.number == stored) return l.code;
    for (const auto& [var, value] :
         {std::pair{"LC_ALL", lcAll}, {"LC_MESSAGES", lcMessages}, {"LANG", lang}}) {
        // A variable set to nothing counts as unset.
        if (!value || !*value) continue;
        // The first variable with a value decides, even when it matches nothing: an unknown LC_ALL
        // gives English although LANG may name a listed language.
        if (auto code = match(languages, value)) return *code;
        warning = "no language for " + std::string(var) + "='" + value + "': playing in English";
        return "en";
    }
    return "en";
}

// Order is priority: the label's own face, the current language's fonts, then those of the others,
// so that a character from another language's script can still find a face. A repeated name keeps
// its earliest place.
std::vector<std::string> Strings::faceChain(const std::string& face) const {
    std::vector<std::string> out{face.empty() ? std::string(kGameFace) : face};
    auto add = [&](const std::string& f) {
        if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
    };
    for (const std::string& f : current().fonts) add(f);
    for (const Language& l : languages_)
        for (const std::string& f : l.fonts) add(f);
    return out;
}

std::optional<Strings::Measured> Strings::measure(const Text& label) const {
    const RectTransform* rt = label.rectTransform();
    if (!rt || label.text.empty() || label.fontSize <= 0 || metrics_.empty()) return std::nullopt;
    std::vector<const FontMetrics::Face*> chain;
    // Faces without metrics drop out, so the line height below comes from the first face that has
    // them.
    for (const std::string& f : faceChain(label.font))
        if (const FontMetrics::Face* face = metrics_.face(f)) chain.push_back(face);
    if (chain.empty()) return std::nullopt;
    const UiRect r = rt->rect();
    // Fitting works in base pixels, so the rectangle is divided by k0 and the result multiplied
    // back. At half the base size k0 is 0.5, and a width of 300 is fitted as 600.
    const float k0 = static_cast<float>(label.fontSize) / TextLayout::kBaseSize;
    Measured m;
    // A rectangle without a positive width sets practically no limit on the line; a negative
    // height counts as zero.
    m.fit = TextLayout::fit(TextLayout::decode(label.text), r.width > 0 ? r.width / k0 : 1e9f,
                            std::max(r.height, 0.0f) / k0, chain.front()->lineHeight,
                            [&](char32_t c) { return metrics_.advance(chain, c); });
    const float k = k0 * m.fit.scale;
    const float w = m.fit.width * k, h = m.fit.height * k;
    // Alignments count row by row, three to a row: 5 gives column 2 and row 1, the right of the
    // middle row.
    const int col = static_cast<int>(label.alignment()) % 3;
    const int row = static_cast<int>(label.alignment()) / 3;  // 0 upper, 1 middle, 2 lower
    // In a rectangle from -100 to 100, a text 80 wide starts at -100, -40 or 20 for left, centre
    // and right.
    const float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - w) / 2 : r.x + r.width - w;
    // y grows upwards and the box is held by its lower edge, so the upper row subtracts the text's
    // height from the top.
    const float y = row == 0 ? r.y + r.height - h : row == 1 ? r.y + (r.height - h) / 2 : r.y;
    m.box = {x, y, w, h};
    return m;
}

Strings& addStrings(Engine& engine) {
    // A repeated call returns the existing system without loading again, which keeps the chosen
    // language.
    if (Strings* s = engine.system<Strings>()) return *s;
    auto& s = EngineHost(engine).addSystem(std::make_unique<Strings>(engine));
    s.load();
    return s;
}

}  // namespace hewn
