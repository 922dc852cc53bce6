// The player's language: the string tables under assets/lang/ (one per language, keyed by
// stable ids), which one is in use, the faces that draw it, and every keyed label relabelled
// when it changes. English is the default and the fallback.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/ui/FontMetrics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextLayout.h"

namespace hewn {

class Engine;
class Text;

struct Language {
    std::string code;                // "en", "pt-BR", "zh-Hans"
    std::string name;                // in itself: "Deutsch", "日本語"
    int number = 0;                  // what the preference stores; never reused
    std::vector<std::string> fonts;  // faces tried after the label's own, in order
};

class Strings : public EngineSystem {
  public:
    // The stored choice: a language's number, or absent (or 0) to follow the system.
    static constexpr const char* kPrefKey = "language";
    static constexpr const char* kGameFace = "DejaVuSans-Bold.ttf";

    explicit Strings(Engine& engine) : engine_(engine) {}
    // Reads assets/lang/ and the faces' metrics; a bad file is logged, naming it, and its
    // language plays in English.
    void load();

    const std::vector<Language>& languages() const { return languages_; }
    const Language& current() const;
    // Switches to a language by its code and relabels every keyed label; false (nothing
    // changes) for a code no table has.
    bool choose(std::string_view code);
    // The language after the current one, wrapping round.
    const Language& next() const;

    // The key's text in the current language, else in English, else `fallback`.
    std::string text(std::string_view key, std::string_view fallback) const;
    // `pattern` with its "{n}" replaced by `arg`.
    static std::string format(std::string_view pattern, std::string_view arg);
    void relabel();

    // The language a locale name or code means ("ja_JP.UTF-8", "pt", "zh-CN", "de-AT"), if any;
    // "C" and "POSIX" are English.
    static std::optional<std::string> match(const std::vector<Language>& languages,
                                            std::string_view locale);
    // --lang, else the stored number, else the first set of LC_ALL, LC_MESSAGES, LANG; English
    // when none is. A code or locale no table has plays English, and `warning` says why.
    static std::string pick(const std::vector<Language>& languages, std::string_view flag,
                            int stored, const char* lcAll, const char* lcMessages, const char* lang,
                            std::string& warning);

    // The faces a label of `face` draws with: its own, the language's, then every other
    // language's (a rival's name may be in any script).
    std::vector<std::string> faceChain(const std::string& face) const;
    const FontMetrics& metrics() const { return metrics_; }
    // A label laid out as the drawer lays it out, with the shipped faces' metrics: its lines,
    // its scale and the rectangle (the label's local units) its letters take.
    struct Measured {
        TextFit fit;
        UiRect box;
    };
    std::optional<Measured> measure(const Text& label) const;

  private:
    Engine& engine_;
    std::vector<Language> languages_;
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> tables_;
    size_t current_ = 0;
    FontMetrics metrics_;
};

}  // namespace hewn
