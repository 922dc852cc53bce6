// Timed input from a file: JSON lines {"t": seconds, "do": ...} fed into Input at their time,
// counted in real frame time (the same as game time until something pauses the game).
// Points are the engine's screen points from the top-left corner (1080 x 1920 headless, not a
// screenshot's 720 x 1280 pixels); docs/input-files.md describes the format.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/input/InputKey.h"
#include "platform/input/InputPad.h"

namespace hewn {

struct InputAction {
    enum class Kind {
        Press,
        Move,
        Release,
        Key,
        Click,
        Joystick,
        Dump,
        Screenshot,
        Focus,
        PadConnect,
        PadButton,
        PadAxis
    };
    double t = 0;
    Kind kind = Kind::Press;
    Vec2 point;         // press / move / release, top-left origin
    Key key = Key::A;   // key
    bool down = false;  // key, pad button; focus: whether the window has it; pad: connected
    PadButton padButton = PadButton::A;
    PadAxis padAxis = PadAxis::LeftX;
    float value = 0;     // pad axis
    float h = 0, v = 0;  // joystick
    std::string text;    // click: UI path; screenshot: file; dump: "ui" or "world"
    int line = 0;
};

class InputScript : public EngineSystem {
  public:
    // Parses the whole text; on a bad line returns nothing and sets error to
    // "<file>:<line>: field '<name>': <what>".
    static std::optional<std::vector<InputAction>> parse(const std::string& text,
                                                         const std::string& file,
                                                         std::string& error);
    static std::optional<InputScript> load(const std::string& path, std::string& error);

    explicit InputScript(std::vector<InputAction> actions) : actions_(std::move(actions)) {}

    // What the app does for the actions the input system cannot: UI clicks, dumps, screenshots.
    std::function<void(const std::string& path)> onClick;
    std::function<void(const std::string& what)> onDump;  // "ui" or "world"
    std::function<void(const std::string& file)> onScreenshot;

    bool finished() const { return next_ >= actions_.size(); }
    double lastTime() const { return actions_.empty() ? 0 : actions_.back().t; }

    void beginFrame(Engine& engine) override;
    int order() const override { return -200; }  // before Input latches the frame

  private:
    void perform(Engine& engine, const InputAction& a);
    std::vector<InputAction> actions_;
    size_t next_ = 0;
};

}  // namespace hewn
