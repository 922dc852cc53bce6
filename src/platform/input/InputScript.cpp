// Input file parsing (strict, one message naming the line and field) and timed playback.
#include "platform/input/InputScript.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>  // input files are JSON lines

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace hewn {

using json = nlohmann::json;

namespace {

struct LineError {
    std::string field, what;
};

double number(const json& j, const char* key) {
    if (!j.contains(key)) throw LineError{key, "is missing"};
    const json& v = j[key];
    if (!v.is_number() || !std::isfinite(v.get<double>())) throw LineError{key, "expected a number"};
    return v.get<double>();
}

std::string text(const json& j, const char* key) {
    if (!j.contains(key) || !j[key].is_string() || j[key].get<std::string>().empty())
        throw LineError{key, "expected a non-empty text"};
    return j[key].get<std::string>();
}

void allowOnly(const json& j, std::initializer_list<const char*> keys) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (const char* k : keys) ok = ok || it.key() == k;
        if (!ok) throw LineError{it.key(), "is not a field of this action"};
    }
}

InputAction parseLine(const json& j) {
    if (!j.is_object()) throw LineError{"", "expected a JSON object"};
    InputAction a;
    a.t = number(j, "t");
    if (a.t < 0) throw LineError{"t", "must not be negative"};
    std::string what = text(j, "do");
    if (what == "press" || what == "move" || what == "release") {
        allowOnly(j, {"t", "do", "x", "y"});
        a.kind = what == "press" ? InputAction::Kind::Press
                 : what == "move" ? InputAction::Kind::Move
                                  : InputAction::Kind::Release;
        a.point = {static_cast<float>(number(j, "x")), static_cast<float>(number(j, "y"))};
    } else if (what == "key") {
        allowOnly(j, {"t", "do", "key", "action"});
        auto k = keyFromName(text(j, "key"));
        if (!k) throw LineError{"key", "names no key"};
        a.kind = InputAction::Kind::Key;
        a.key = *k;
        std::string act = text(j, "action");
        if (act != "down" && act != "up") throw LineError{"action", "expected \"down\" or \"up\""};
        a.down = act == "down";
    } else if (what == "click") {
        allowOnly(j, {"t", "do", "path"});
        a.kind = InputAction::Kind::Click;
        a.text = text(j, "path");
    } else if (what == "joystick") {
        allowOnly(j, {"t", "do", "h", "v"});
        a.kind = InputAction::Kind::Joystick;
        a.h = static_cast<float>(number(j, "h"));
        a.v = static_cast<float>(number(j, "v"));
        if (a.h < -1 || a.h > 1) throw LineError{"h", "must be within -1 and 1"};
        if (a.v < -1 || a.v > 1) throw LineError{"v", "must be within -1 and 1"};
    } else if (what == "dump") {
        allowOnly(j, {"t", "do", "what"});
        a.kind = InputAction::Kind::Dump;
        a.text = j.contains("what") ? text(j, "what") : "ui";
        if (a.text != "ui" && a.text != "world") throw LineError{"what", "expected \"ui\" or \"world\""};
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

std::optional<std::vector<InputAction>> InputScript::parse(const std::string& src,
                                                           const std::string& file,
                                                           std::string& error) {
    std::vector<InputAction> out;
    std::istringstream in(src);
    std::string line;
    int n = 0;
    double last = 0;
    while (std::getline(in, line)) {
        ++n;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        json j = json::parse(line, nullptr, false);
        auto fail = [&](const std::string& field, const std::string& what) {
            error = file + ":" + std::to_string(n) + ": " + (field.empty() ? "" : "field '" + field + "': ") + what;
            return std::nullopt;
        };
        if (j.is_discarded()) return fail("", "not valid JSON");
        try {
            InputAction a = parseLine(j);
            a.line = n;
            if (a.t < last) return fail("t", "goes back in time");
            last = a.t;
            out.push_back(std::move(a));
        } catch (const LineError& e) {
            return fail(e.field, e.what);
        }
    }
    return out;
}

std::optional<InputScript> InputScript::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    auto actions = parse(ss.str(), path, error);
    if (!actions) return std::nullopt;
    return InputScript(std::move(*actions));
}

void InputScript::beginFrame(Engine& engine) {
    while (next_ < actions_.size() && actions_[next_].t <= engine.time().time + kTimeEpsilon)
        perform(engine, actions_[next_++]);
}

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
                input->setAxis("Horizontal", a.h);
                input->setAxis("Vertical", a.v);
            }
            break;
        case InputAction::Kind::Click:
            if (onClick) onClick(a.text);
            break;
        case InputAction::Kind::Dump:
            if (onDump) onDump(a.text);
            break;
        case InputAction::Kind::Screenshot:
            if (onScreenshot) onScreenshot(a.text);
            break;
    }
}

}  // namespace hewn
