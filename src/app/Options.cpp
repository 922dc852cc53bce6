// Command-line parsing: strict, with one message per bad argument.
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "bot/PlayerModel.h"
#include "platform/core/Charconv.h"

namespace hewn::app {

// One literal with static lifetime, so the caller frees nothing, and it ends with its own line
// break. Nothing ties it to parseOptions: a new option or a new --device name has to be written in
// both places by hand.
const char* usage() {
    return "usage: hewn [validate|bench|balance] [options]\n"
           "\n"
           "Plays Hewn: chop trees, carry logs, build your house before the rivals do.\n"
           "\n"
           "  --help              show this text\n"
           "  --version           print the version\n"
           "  --headless          no window, fixed 1/60 s frames, as fast as possible\n"
           "  --seed N            seed of the one random source (default 1)\n"
           "  --seconds S         run S seconds of game time, then exit 0\n"
           "  --matches K         play K matches (with --autoplay), then exit 0\n"
           "  --level N           play level N, counted from 0 (--level 0 is \"LEVEL 1\";\n"
           "                      balance --levels counts as the captions do, from 1)\n"
           "  --autoplay          a bot steers the player through the joystick\n"
           "  --player MODEL      who --autoplay plays as: bot (default), plain (a plain\n"
           "                      scripted player) or first-time (a slow, wandering newcomer)\n"
           "  --device D          what --autoplay plays with: touch (default), keys or pad;\n"
           "                      with keys or pad it also leaves the end panels with Enter or A\n"
           "  --input FILE        timed input actions, one JSON object per line\n"
           "  --prefs FILE        preference file (default $XDG_DATA_HOME/hewn/prefs.json;\n"
           "                      headless and --autoplay runs use a temporary one)\n"
           "  --trace FILE        write every event as JSON lines\n"
           "  --assets DIR        assets folder\n"
           "  --assets-overlay DIR  files read before the assets folder's (a few edited ones;\n"
           "                      NAME.removed hides the file NAME)\n"
           "  --screenshot FILE   write a PNG of the frame at --at seconds\n"
           "  --at S              game time of the screenshot (default 0)\n"
           "  --dev-keys          enable the developer keys (F, Space, A)\n"
           "  --fps               show the frame rate and frame time in the window\n"
           "  --scene NAME        start scene (default: the first of assets/build.json)\n"
           "  --lang CODE         play in this language (en fr de es pt-BR it ru ja zh-Hans ko;\n"
           "                      default: the one chosen in the settings, else the locale)\n"
           "\n"
           "  validate            check every scene and template under assets/\n"
           "  bench               measure match speed, frame costs and level loads\n"
           "  balance             seeded bot matches per level, as a table (balance --help)\n";
}

// A static literal like usage(), with its line breaks included. It names options by their
// spelling, so renaming one in parseOptions means changing this text as well.
const char* noDisplayMessage() {
    return "hewn: no display: neither DISPLAY nor WAYLAND_DISPLAY is set, so no window can open.\n"
           "  To play, start hewn from a desktop session.\n"
           "  To run without a window, add --headless: with --autoplay the bot plays, --seconds S\n"
           "  or --matches K ends the run, --screenshot FILE --at S draws a frame offscreen.\n";
}

namespace {
// "--prefs --headless" forgot the file: the next option is not taken as one. A file whose name
// starts with "--" can still be given as "./--name".
bool looksLikeOption(std::string_view s) {
    // A single dash is not enough: "-5" counts as a value, so "--seconds -5" reaches the range
    // check and gets the message about durations. substr clamps its length, so an empty or
    // one-character argument is fine here.
    return s.substr(0, 2) == "--" || s == "-h";
}

// True only if the whole of s is a number that fits T. A refused integer can still have changed
// out: "12x" stores 12 and then returns false, so callers must not use out after a failure.
template <class T>
bool parseNumber(std::string_view s, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        double v = 0;
        // Infinity and NaN are refused here because the callers only test for < 0, and a NaN would
        // pass that test.
        if (!parseFloatingPoint(s, v) || !std::isfinite(v)) return false;
        out = static_cast<T>(v);
        return true;
    } else {
        auto r = std::from_chars(s.data(), s.data() + s.size(), out);
        // from_chars stops at the first character it cannot use and still reports success, so the
        // end pointer is what rejects "12x". A number too large for T fails through ec.
        return r.ec == std::errc() && r.ptr == s.data() + s.size();
    }
}
}  // namespace

// Returns nullopt on success, else the message for the first bad argument, where parsing stops.
// Options read before it are already stored in o by then, so o is only meaningful after nullopt. A
// repeated option overwrites the earlier one, and --help does not end the loop: a bad argument
// after it is still reported.
std::optional<std::string> parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        std::string_view taken;  // an option found where a value should be
        // Takes the argument after the option and moves i onto it, so the loop's own ++i then
        // skips it. Call it once per option; a second call would swallow another argument. On
        // nullopt i stays where it was.
        auto value = [&](const char* name) -> std::optional<std::string_view> {
            (void)name;
            if (i + 1 >= argc) return std::nullopt;
            if (looksLikeOption(argv[i + 1])) {
                taken = argv[i + 1];
                return std::nullopt;
            }
            return std::string_view(argv[++i]);
        };
        // Builds the message for a missing value, so it has to run after value(), which fills
        // taken. "--prefs --headless" gives "--prefs needs a value, not the option '--headless'";
        // with nothing after --prefs the text stops at "value".
        auto need = [&](const char* name) {
            std::string text = std::string(name) + " needs a value";
            if (!taken.empty()) text += ", not the option '" + std::string(taken) + "'";
            return text;
        };
        // Names are compared whole, so "--fps=1" matches no branch and ends as an unknown
        // argument.
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--version")
            o.version = true;
        else if (a == "--headless")
            o.headless = true;
        else if (a == "--autoplay")
            o.autoplay = true;
        else if (a == "--dev-keys")
            o.devKeys = true;
        else if (a == "--fps")
            o.fps = true;
        else if (a == "--seed") {
            auto v = value("--seed");
            if (!v) return need("--seed");
            // The type of o.seed picks the branch of parseNumber and with it the accepted range.
            if (!parseNumber(*v, o.seed))
                return "--seed: '" + std::string(*v) + "' is not a whole number";
        } else if (a == "--seconds") {
            auto v = value("--seconds");
            // Parsed into a local so that o.seconds is set only once the value has passed the
            // check; 0 is accepted.
            double s = 0;
            if (!v) return need("--seconds");
            if (!parseNumber(*v, s) || s < 0)
                return "--seconds: '" + std::string(*v) + "' is not a duration";
            o.seconds = s;
        } else if (a == "--at") {
            auto v = value("--at");
            if (!v) return need("--at");
            if (!parseNumber(*v, o.screenshotAt) || o.screenshotAt < 0)
                return "--at: '" + std::string(*v) + "' is not a time";
        } else if (a == "--device") {
            auto v = value("--device");
            if (!v) return need("--device");
            if (*v != "touch" && *v != "keys" && *v != "pad")
                return "--device: '" + std::string(*v) +
                       "' is not a device; expected touch, keys or pad";
            o.device = std::string(*v);
        } else if (a == "--player") {
            auto v = value("--player");
            if (!v) return need("--player");
            // Both the test and the list in the message come from the player model code, so a new
            // model needs no change in this branch.
            if (!playerModelNamed(*v))
                return "--player: '" + std::string(*v) + "' is not a player model; expected " +
                       playerModelNames();
            o.player = std::string(*v);
        } else if (a == "--matches" || a == "--level") {
            // a was taken from argv[i] before value() moves i, so it still names the option in the
            // lines below.
            auto v = value(argv[i]);
            int n = 0;
            if (!v) return need(a == "--level" ? "--level" : "--matches");
            // Levels count from 0, so "--level 0" is valid while "--matches 0" is refused. No
            // upper limit is checked here, except that a number too big for int fails to parse.
            if (!parseNumber(*v, n) || n < 0 || (a == "--matches" && n == 0))
                return std::string(a) + ": '" + std::string(*v) + "' is not a valid count";
            if (a == "--matches")
                o.matches = n;
            else
                o.level = n;
        } else if (a == "--prefs" || a == "--trace" || a == "--assets" || a == "--assets-overlay" ||
                   a == "--input" || a == "--screenshot" || a == "--scene" || a == "--lang") {
            // An owned copy, because a string_view does not promise the terminating zero that
            // c_str() gives.
            std::string name(a);
            auto v = value(name.c_str());
            // An empty argument, as in --prefs "", counts as missing. Paths and names are
            // otherwise stored unchecked.
            if (!v || v->empty()) return need(name.c_str());
            std::string s(*v);
            // The last else stands for --scene: a name added to the condition above without a
            // branch of its own here would overwrite o.scene.
            if (a == "--prefs")
                o.prefs = s;
            else if (a == "--trace")
                o.trace = s;
            else if (a == "--assets")
                o.assets = s;
            else if (a == "--assets-overlay")
                o.assetsOverlay = s;
            else if (a == "--input")
                o.input = s;
            else if (a == "--screenshot")
                o.screenshot = s;
            else if (a == "--lang")
                o.lang = s;
            else
                o.scene = s;
        } else if ((a == "validate" || a == "bench") && o.command.empty() && i == 1) {
            // Accepted only as the very first argument: "bench --seed 3" works, "--seed 3 bench"
            // ends in the unknown argument message.
            o.command = std::string(a);
        } else {
            return "unknown argument '" + std::string(a) + "' (try --help)";
        }
    }
    return std::nullopt;
}

}  // namespace hewn::app
