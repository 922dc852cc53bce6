// hewn validate: loads every scene and template under assets/ and reports each problem once.
// Lines that start with "warning: " are printed but do not fail the check.
#include "validate/Validate.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>  // telling scenes from templates by their top-level member
#include <optional>

#include "game/GameComponents.h"
#include "platform/audio/Audio.h"
#include "platform/content/JsonReader.h"
#include "platform/core/Engine.h"
#include "validate/Checks.h"
#include "validate/FontCheck.h"
#include "validate/LanguageCheck.h"

namespace hewn::app {

namespace fs = std::filesystem;

namespace {

using json = nlohmann::json;

// A message counts as a warning only when it begins with exactly this text, trailing space
// included. A check that puts a file name in front of it turns the warning into a failure.
constexpr const char* kWarning = "warning: ";
// The face a Text without a font draws with, and what the game itself writes on labels
// (the level caption, the clock, balances, prices, rewards, the player's row).
constexpr const char* kDefaultFont = "DejaVuSans-Bold.ttf";
// Read as a set of characters to look up in the default face, not as a phrase. A new symbol on a
// label written by the game belongs here too, or its missing glyph goes unreported.
constexpr const char* kGameWrites = "LEVEL 0123456789:+-$You";

// The font file a Text's `font` names, as the renderer finds it.
std::string fontFile(const std::string& font) {
    // An empty name becomes the default face, a leading "fonts/" (6 characters) is cut, and a name
    // without a dot gains ".ttf". So "fonts/Title" and "Title" both give "Title.ttf", and share
    // one cache entry in FontCoverage::open.
    std::string file = font.empty() ? kDefaultFont : font;
    if (file.starts_with("fonts/")) file = file.substr(6);
    if (file.find('.') == std::string::npos) file += ".ttf";
    return file;
}

// Walks the JSON depth first and calls fn for each object whose "type" equals type. The name
// passed along is that of the nearest enclosing object with a string "name", so a Text inside
// {"name": "Door", ...} is reported under "Door".
void forEachComponent(const json& node, const std::string& object, const char* type,
                      const std::function<void(const std::string&, const json&)>& fn) {
    if (node.is_array()) {
        for (const json& v : node) forEachComponent(v, object, type, fn);
        return;
    }
    if (!node.is_object()) return;
    // Looked up in place: every object and component of every file passes here.
    const auto named = node.find("name");
    // Both branches are lvalues, so the reference binds without a copy. It points into the
    // document or the caller's string, and both outlive the recursion below.
    const std::string& name =
        named != node.end() && named->is_string() ? named->get_ref<const std::string&>() : object;
    const auto typed = node.find("type");
    // fn gets object, not name: a component's own "name" must not replace that of the object
    // holding it. The walk then goes on into the match, so nested components are found as well.
    if (typed != node.end() && typed->is_string() && typed->get_ref<const std::string&>() == type)
        fn(object, node);
    for (const json& value : node) forEachComponent(value, name, type, fn);
}

void forEachText(const json& node, const std::string& object,
                 const std::function<void(const std::string&, const json&)>& fn) {
    forEachComponent(node, object, "Text", fn);
}

// Models and materials are looked up when first drawn; a removed one draws a box or plain white.
void checkDrawnResources(const AssetRoots& assets, const std::string& rel, const json& doc,
                         std::vector<std::string>& problems) {
    forEachComponent(doc, "", "MeshRenderer", [&](const std::string& object, const json& r) {
        const std::string at = rel + ": object '" + object + "': component MeshRenderer: field ";
        auto missing = [&](const json& name) {
            // A value that is no string or no valid resource name is passed over here; only a
            // well-formed name without its .json file counts as missing.
            return name.is_string() && Resources::validName(name.get<std::string>()) &&
                   !assets.hasFile(name.get<std::string>() + ".json");
        };
        // An absent "mesh" reads as null, which the string test below skips. Mesh names outside
        // "models/" are not looked up as files.
        const json mesh = r.value("mesh", json());
        if (mesh.is_string() && mesh.get<std::string>().starts_with("models/") && missing(mesh))
            problems.push_back(at + "'mesh': no model '" + mesh.get<std::string>() + "'");
        const json materials = r.value("materials", json::array());
        // The array test sits in the loop condition, so a "materials" of another type gives no
        // rounds instead of being indexed.
        for (size_t i = 0; materials.is_array() && i < materials.size(); ++i)
            if (missing(materials[i]))
                problems.push_back(at + "'materials[" + std::to_string(i) + "]': no material '" +
                                   materials[i].get<std::string>() + "'");
    });
}

// What the game plays, by name; each needs a readable file once the folder holds sounds.
constexpr const char* kGameSounds[] = {
    "button", "chop",  "coin", "deliver", "fell", "knockdown",  "lose",       "pickup",
    "reveal", "start", "tick", "upgrade", "win",  "music_calm", "music_match"};

void checkSounds(const AssetRoots& assets, std::vector<std::string>& problems) {
    if (!assets.hasFolder("sounds")) return;  // a game without sound plays silently
    for (const char* name : kGameSounds)
        if (!assets.hasFile("sounds/" + std::string(name) + ".wav"))
            problems.push_back("sounds/" + std::string(name) + ".wav: missing; the game plays it");
    // Goes over the whole folder, so a .wav that is not in kGameSounds must be readable too.
    for (const std::string& rel : assets.list("sounds")) {
        if (fs::path(rel).extension() != ".wav") continue;
        AudioClip clip;
        std::string why;
        if (!readWav(assets.file(rel).string(), clip, why)) problems.push_back(rel + ": " + why);
    }
}

// Every glyph the labels need: the scenes' and templates' texts in their fonts, the rival names
// and what the game writes in the default face.
class FontCoverage {
  public:
    // Keeps a reference to problems, so the caller's vector must outlive this object.
    FontCoverage(AssetRoots assets, std::vector<std::string>& problems)
        : assets_(std::move(assets)), problems_(problems) {}

    void addDocument(const std::string& rel, const json& doc) {
        forEachText(doc, "", [&](const std::string& object, const json& text) {
            // Set before the type checks, so even a label with a malformed font or text makes
            // finish() check the default face.
            sawText_ = true;
            const std::string at = rel + ": object '" + object + "': component Text: field ";
            const json font = text.value("font", json(""));
            const json label = text.value("text", json(""));
            if (!font.is_string() || !label.is_string()) return;  // the loader's own check
            // Opened before the text is looked at, so a missing font is reported even for an empty
            // label.
            const FontFile* f = open(font.get<std::string>(), at + "'font'");
            if (!f) return;
            if (std::string m = f->missing(label.get<std::string>()); !m.empty())
                problems_.push_back(at + "'text': " + lacks(font.get<std::string>(), m));
        });
    }

    // Only stores the list. Whether the content has a label at all is known after the last file,
    // so the check waits for finish().
    void addNames(const std::string& rel, const json& doc) {
        namesFile_ = rel;
        names_ = doc;
    }

    // Content without a label draws no text and needs no font.
    void finish() {
        if (!sawText_) return;
        checkNames(namesFile_, names_);
        checkGameTexts();
    }

  private:
    void checkNames(const std::string& rel, const json& doc) {
        // Without a names file names_ is still null and the check ends here.
        if (!doc.is_object() || !doc.contains("names") || !doc["names"].is_array()) return;
        const FontFile* f = open("", rel);
        for (size_t i = 0; f && i < doc["names"].size(); ++i) {
            const json& name = doc["names"][i];
            if (!name.is_string()) continue;
            if (std::string m = f->missing(name.get<std::string>()); !m.empty())
                problems_.push_back(rel + ": field 'names[" + std::to_string(i) +
                                    "]': " + lacks("", m) + "; the scoreboard shows it");
        }
    }

    void checkGameTexts() {
        const FontFile* f = open("", "fonts/" + std::string(kDefaultFont));
        if (!f) return;
        if (std::string m = f->missing(kGameWrites); !m.empty())
            problems_.push_back("fonts/" + std::string(kDefaultFont) + ": no glyph for \"" + m +
                                "\", which the game writes on its labels");
    }

    static std::string lacks(const std::string& font, const std::string& missing) {
        return "fonts/" + fontFile(font) + " has no glyph for \"" + missing + "\"";
    }

    // Opens each font file once and returns null if that failed. Failures are cached as an empty
    // optional, so a font missing from twenty labels gives one problem, placed at the first label
    // that asked for it.
    const FontFile* open(const std::string& font, const std::string& at) {
        const std::string file = fontFile(font);
        auto it = fonts_.find(file);
        if (it == fonts_.end()) {
            std::string error = "no such font";
            std::optional<FontFile> f;
            if (assets_.hasFile("fonts/" + file))
                f = FontFile::open(assets_.file("fonts/" + file), error);
            it = fonts_.emplace(file, std::move(f)).first;
            if (!it->second) problems_.push_back(at + ": fonts/" + file + ": " + error);
        }
        // Map nodes stay put when other fonts are added, so the pointer holds as long as this
        // object does.
        return it->second ? &*it->second : nullptr;
    }

    AssetRoots assets_;
    std::vector<std::string>& problems_;
    std::map<std::string, std::optional<FontFile>> fonts_;
    bool sawText_ = false;
    std::string namesFile_;
    json names_;
};

}  // namespace

// Returns 0 when there are no problems or only warnings, otherwise 1, also when no .json file is
// found.
int validateAssets(const AssetRoots& assets) {
    auto reg = std::make_shared<ComponentRegistry>();
    registerAllComponents(*reg);
    EngineConfig cfg;
    cfg.assets = assets.shipped();
    cfg.assetsOverlay = assets.overlay();
    Engine engine(cfg, reg);
    engine.log().setEcho(false);
    std::vector<std::string> problems;
    std::vector<std::string> files = assets.list("", true);
    std::erase_if(files,
                  [](const std::string& rel) { return fs::path(rel).extension() != ".json"; });
    if (files.empty()) {
        std::printf("%s: no content files (*.json); is this the assets folder?\n",
                    assets.shipped().c_str());
        return 1;
    }
    if (!assets.hasFile("build.json"))
        problems.push_back("build.json: missing; it lists the scenes the game starts with");
    FontCoverage fonts(assets, problems);
    for (const std::string& rel : files) {
        // Drops the 5 characters of ".json", which the filter above guarantees:
        // "Texts/NamesList.json" becomes "Texts/NamesList".
        std::string name = rel.substr(0, rel.size() - 5);
        std::ifstream in(assets.file(rel), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        std::string why;
        auto doc = readJson(text, why);
        // Broken JSON comes back as a discarded value with the reason in why, and the remaining
        // files are still checked.
        if (doc.is_discarded()) {
            problems.push_back(rel + ": " + why);
            continue;
        }
        // The try covers one file, so a LoadError skips the rest of that file's checks and the
        // loop goes on.
        try {
            if (doc.is_object() && doc.contains("objects")) {
                auto scene = engine.resources().loadScene(name);
                // Places the scene in the shared engine and unloads it at the end, so the next
                // scene does not meet its objects.
                checkScene(engine, name, *scene, problems);
                fonts.addDocument(rel, doc);
                checkDrawnResources(assets, rel, doc, problems);
            } else if (doc.is_object() && doc.contains("object")) {
                engine.resources().loadTemplate(name);
                fonts.addDocument(rel, doc);
                checkDrawnResources(assets, rel, doc, problems);
            } else {
                checkDataFile(engine, name, text, problems);
                if (name == "Texts/NamesList") fonts.addNames(rel, doc);
            }
        } catch (const LoadError& e) {
            problems.push_back(e.what());
        }
    }
    // Must follow the loop, since it needs every label seen and the names stored.
    fonts.finish();
    checkLanguages(assets, problems);
    checkSounds(assets, problems);
    size_t warnings = 0;
    for (auto& p : problems) {
        std::printf("%s\n", p.c_str());
        if (p.starts_with(kWarning)) ++warnings;
    }
    // True once at least one problem is not a warning: 3 problems with 2 warnings fail, 3 with 3
    // pass.
    if (warnings < problems.size()) return 1;
    // The temporary string behind c_str() lives until the end of the full expression, so it is
    // still valid while printf reads it.
    std::printf(
        "assets OK: %zu files%s\n", files.size(),
        warnings
            ? (", " + std::to_string(warnings) + " warning" + (warnings > 1 ? "s" : "")).c_str()
            : "");
    return 0;
}

}  // namespace hewn::app
