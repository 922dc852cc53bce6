// Input file parsing (strict, one message naming the line and field) and timed playback.
#include "platform/input/InputScript.h"

#include <fcntl.h>     // open flags
#include <sys/stat.h>  // fstat
#include <unistd.h>    // read, close

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>  // input files are JSON lines
#include <sstream>

#include "platform/content/JsonReader.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace hewn {

using json = nlohmann::json;

namespace {

// Far beyond any script a test or a tool writes; /dev/zero and friends must not eat the memory.
constexpr off_t kMaxScriptBytes = 16 * 1024 * 1024;

// Reads a whole regular file of sane size; a FIFO, a folder or a device is refused without
// reading (the open does not block: O_NONBLOCK).
bool readScriptFile(const std::string& path, std::string& text, std::string& error) {
    // Once this open succeeds, failures only clear ok, so that every path runs down to the close.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = path + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // Asks about the open descriptor, not the path, so the file checked is the one that gets read.
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        error = path + ": cannot be read: " + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        ok = false;
        error = path + ": " +
                (S_ISDIR(st.st_mode)                          ? "is a folder"
                 : S_ISFIFO(st.st_mode)                       ? "is a FIFO"
                 : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "is a device"
                                                              : "is not a regular file") +
                ", not an input file";
    } else if (st.st_size > kMaxScriptBytes) {
        ok = false;
        error = path + ": " + std::to_string(st.st_size) +
                " bytes, more than an input file may hold (" + std::to_string(kMaxScriptBytes) +
                ")";
    }
    // The size can still grow while it is read: never past the limit.
    char buf[65536];
    // Skipped when a check above failed. A read may return fewer bytes than asked for, so only 0
    // counts as the end of the file.
    while (ok) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal interrupted the read before it got any data; that is no failure, so it is tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            error = path + ": cannot be read: " + std::strerror(errno);
        } else if (n == 0) {
            break;
        } else if (text.size() + static_cast<size_t>(n) > static_cast<size_t>(kMaxScriptBytes)) {
            // Tested before the append, so text never grows past the limit.
            ok = false;
            error = path + ": more than an input file may hold (" +
                    std::to_string(kMaxScriptBytes) + " bytes)";
        } else {
            text.append(buf, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    // On failure text may hold the part read so far; callers must go by the result.
    return ok;
}

// Thrown by the helpers below, which know the field but not the file or line; parse catches it and
// adds both. An empty field means the complaint is about the whole line.
struct LineError {
    std::string field, what;
};

double number(const json& j, const char* key) {
    // Comes first because the const operator[] below needs the key to be there.
    if (!j.contains(key)) throw LineError{key, "is missing"};
    const json& v = j[key];
    if (!v.is_number() || !std::isfinite(v.get<double>()))
        throw LineError{key, "expected a number"};
    return v.get<double>();
}

// The order of the tests counts: get<std::string>() on a missing or non-text value would fail with
// an error of the JSON library, which parse does not catch, rather than a LineError.
std::string text(const json& j, const char* key) {
    if (!j.contains(key) || !j[key].is_string() || j[key].get<std::string>().empty())
        throw LineError{key, "expected a non-empty text"};
    return j[key].get<std::string>();
}

// Refuses a misspelt or misplaced field instead of ignoring it. The lists passed in include "t"
// and "do", since this sees the whole line.
void allowOnly(const json& j, std::initializer_list<const char*> keys) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (const char* k : keys) ok = ok || it.key() == k;
        if (!ok) throw LineError{it.key(), "is not a field of this action"};
    }
}

// Sets down only once the word is known to be one of the two.
std::string downOrUp(const json& j, bool& down) {
    std::string act = text(j, "action");
    if (act != "down" && act != "up") throw LineError{"action", "expected \"down\" or \"up\""};
    down = act == "down";
    return act;
}

// {"do":"pad"} with exactly one of "connected", "axis" (and "value") or "button" (and "action").
void parsePad(const json& j, InputAction& a) {
    // The first field found picks the form and allowOnly then refuses the others, which is how
    // "exactly one" is kept: "connected" together with "axis" fails on "axis".
    if (j.contains("connected")) {
        allowOnly(j, {"t", "do", "connected"});
        if (!j["connected"].is_boolean()) throw LineError{"connected", "expected true or false"};
        a.kind = InputAction::Kind::PadConnect;
        a.down = j["connected"].get<bool>();
    } else if (j.contains("axis")) {
        allowOnly(j, {"t", "do", "axis", "value"});
        auto axis = padAxisFromName(text(j, "axis"));
        if (!axis)
            throw LineError{"axis",
                            "expected leftx, lefty, rightx, righty, lefttrigger or "
                            "righttrigger"};
        a.kind = InputAction::Kind::PadAxis;
        a.padAxis = *axis;
        a.value = static_cast<float>(number(j, "value"));
        // Checks the value after it became a float, so 1.00000001, which rounds to 1, passes while
        // 1.001 does not.
        if (a.value < -1 || a.value > 1) throw LineError{"value", "must be within -1 and 1"};
    } else if (j.contains("button")) {
        allowOnly(j, {"t", "do", "button", "action"});
        auto b = padButtonFromName(text(j, "button"));
        if (!b) throw LineError{"button", "names no gamepad button"};
        a.kind = InputAction::Kind::PadButton;
        a.padButton = *b;
        downOrUp(j, a.down);
    } else {
        throw LineError{"do", "a pad action needs \"connected\", \"axis\" or \"button\""};
    }
}

// Reads "t" and "do" first, as every action has them, then lets the action's branch check its own
// fields. Each branch calls allowOnly before it reads values, so an unknown field is reported
// ahead of a bad value.
InputAction parseLine(const json& j) {
    if (!j.is_object()) throw LineError{"", "expected a JSON object"};
    InputAction a;
    a.t = number(j, "t");
    if (a.t < 0) throw LineError{"t", "must not be negative"};
    std::string what = text(j, "do");
    if (what == "press" || what == "move" || what == "release") {
        allowOnly(j, {"t", "do", "x", "y"});
        a.kind = what == "press"  ? InputAction::Kind::Press
                 : what == "move" ? InputAction::Kind::Move
                                  : InputAction::Kind::Release;
        // Braces evaluate left to right, so with both fields bad it is "x" that gets reported. The
        // point stays in the file's top-left coordinates; perform flips it.
        a.point = {static_cast<float>(number(j, "x")), static_cast<float>(number(j, "y"))};
    } else if (what == "key") {
        allowOnly(j, {"t", "do", "key", "action"});
        auto k = keyFromName(text(j, "key"));
        if (!k) throw LineError{"key", "names no key"};
        a.kind = InputAction::Kind::Key;
        a.key = *k;
        downOrUp(j, a.down);
    } else if (what == "click") {
        allowOnly(j, {"t", "do", "path"});
        a.kind = InputAction::Kind::Click;
        // Kept as plain text; whether the path names anything is left to the onClick handler at
        // playback.
        a.text = text(j, "path");
    } else if (what == "joystick") {
        allowOnly(j, {"t", "do", "h", "v"});
        a.kind = InputAction::Kind::Joystick;
        a.h = static_cast<float>(number(j, "h"));
        a.v = static_cast<float>(number(j, "v"));
        // Sticks are checked per axis, not by length, so h 1 with v 1 is accepted.
        if (a.h < -1 || a.h > 1) throw LineError{"h", "must be within -1 and 1"};
        if (a.v < -1 || a.v > 1) throw LineError{"v", "must be within -1 and 1"};
    } else if (what == "dump") {
        allowOnly(j, {"t", "do", "what"});
        a.kind = InputAction::Kind::Dump;
        // Only a missing "what" means "ui"; an empty one is an error raised by text().
        a.text = j.contains("what") ? text(j, "what") : "ui";
        if (a.text != "ui" && a.text != "world")
            throw LineError{"what", "expected \"ui\" or \"world\""};
    } else if (what == "focus") {
        allowOnly(j, {"t", "do", "on"});
        if (!j.contains("on") || !j["on"].is_boolean())
            throw LineError{"on", "expected true or false"};
        a.kind = InputAction::Kind::Focus;
        a.down = j["on"].get<bool>();
    } else if (what == "pad") {
        parsePad(j, a);
    } else if (what == "screenshot") {
        allowOnly(j, {"t", "do", "file"});
        a.kind = InputAction::Kind::Screenshot;
        a.text = text(j, "file");
    } else {
        throw LineError{"do", "unknown action '" + what + "'"};
    }
    return a;
}

}  // namespace

// All or nothing: the first bad line ends the parse and drops the actions before it. An empty text
// is no error and gives an empty list.
std::optional<std::vector<InputAction>> InputScript::parse(const std::string& src,
                                                           const std::string& file,
                                                           std::string& error) {
    std::vector<InputAction> out;
    std::istringstream in(src);
    std::string line;
    int n = 0;
    double last = 0;
    while (std::getline(in, line)) {
        // Counted before blank lines are skipped, so messages give the line an editor shows: a bad
        // line after two blank ones is number 3.
        ++n;
        // The \r is for files with Windows line ends, as getline takes off only the \n.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::string why;
        json j = readJson(line, why);
        auto fail = [&](const std::string& field, const std::string& what) {
            error = file + ":" + std::to_string(n) + ": " +
                    (field.empty() ? "" : "field '" + field + "': ") + what;
            return std::nullopt;
        };
        if (j.is_discarded()) return fail("", why);
        try {
            InputAction a = parseLine(j);
            a.line = n;
            // beginFrame stops at the first action that is not due, so times must not fall. Equal
            // times are fine and play in file order: 0, 0.5, 0.5 passes, a 0.4 after them does
            // not.
            if (a.t < last) return fail("t", "goes back in time");
            last = a.t;
            out.push_back(std::move(a));
        } catch (const LineError& e) {
            return fail(e.field, e.what);
        }
    }
    return out;
}

// Read and parse errors come back through the same error text, both starting with the path.
std::optional<InputScript> InputScript::load(const std::string& path, std::string& error) {
    std::string text;
    if (!readScriptFile(path, text, error)) return std::nullopt;
    auto actions = parse(text, path, error);
    if (!actions) return std::nullopt;
    return InputScript(std::move(*actions));
}

// Plays every action that has come due, so a slow frame catches up: at 1.0 s, actions at 0.9 and
// 1.0 both run, in order. next_ moves on before the action runs, so finished() is already true
// inside the callback of the last one.
void InputScript::beginFrame(Engine& engine) {
    // Real time: it goes on while the game is paused, so a file can end the pause it began.
    while (next_ < actions_.size() &&
           actions_[next_].t <= engine.time().unscaledTime + kTimeEpsilon)
        perform(engine, actions_[next_++]);
}

// Without an input system the pointer, key, joystick and pad actions do nothing, while callbacks
// and focus still work. With a screen 1920 high, a file point of (100, 200) becomes (100, 1720).
void InputScript::perform(Engine& engine, const InputAction& a) {
    Input* input = engine.system<Input>();
    // The file counts from the top-left; the input system from the bottom-left.
    Vec2 p{a.point.x, static_cast<float>(engine.screenHeight()) - a.point.y};
    switch (a.kind) {
        case InputAction::Kind::Press:
            if (input) input->injectPointerDown(p);
            break;
        case InputAction::Kind::Move:
            if (input) input->injectPointerMove(p);
            break;
        case InputAction::Kind::Release:
            if (input) input->injectPointerUp(p);
            break;
        case InputAction::Kind::Key:
            if (input) input->injectKey(a.key, a.down);
            break;
        case InputAction::Kind::Joystick:
            if (input) {
                // These are the default axis names of Joystick; one set to other names is not
                // imitated by this action.
                input->setAxis("Horizontal", a.h);
                input->setAxis("Vertical", a.v);
            }
            break;
        case InputAction::Kind::Click:
            // The three callbacks are optional; an action whose callback is unset is passed over
            // and playback goes on.
            if (onClick) onClick(a.text);
            break;
        case InputAction::Kind::Dump:
            if (onDump) onDump(a.text);
            break;
        case InputAction::Kind::Screenshot:
            if (onScreenshot) onScreenshot(a.text);
            break;
        case InputAction::Kind::PadConnect:
            if (input) input->injectPadConnected(a.down);
            break;
        case InputAction::Kind::PadButton:
            if (input) input->injectPadButton(a.padButton, a.down);
            break;
        case InputAction::Kind::PadAxis:
            if (input) input->injectPadAxis(a.padAxis, a.value);
            break;
        case InputAction::Kind::Focus:
            // As the window does: leaving lets go of everything held.
            if (!a.down && input) input->injectReleaseAll();
            // Runs for both directions; gaining focus presses nothing again, so keys let go on
            // leaving stay up until the file sends them down.
            engine.setFocused(a.down);
            break;
    }
}

}  // namespace hewn
