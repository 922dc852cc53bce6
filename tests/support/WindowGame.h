// The shipped game in SDL's offscreen window, for the tests of what the window reads: its
// keyboard and its gamepads.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/render/Window.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFocus.h"
#include "platform/ui/UiSelectable.h"
#include "platform/ui/UiSystem.h"
#include "support/EnvFor.h"
#include "support/GameOnAssets.h"

namespace hewn::test {

// SDL's offscreen window for the whole test, before any SDL layer starts.
struct Offscreen {
    EnvFor video{"SDL_VIDEODRIVER", "offscreen"};
    EnvFor display{"DISPLAY", ":hewn-test"};
    // SDL reads pads only for a window with the keyboard focus, which an offscreen one never has.
    EnvFor background{"SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1"};
};

// The shipped game in an offscreen SDL window, driven through the window's own event pump; its
// assets are reached through a folder of the test's own so that a gamepad mapping file can lie
// beside them.
class WindowGame {
  public:
    explicit WindowGame(const std::string& besideAssets = {}, GameSetup setup = {}) {
        std::filesystem::create_directory_symlink(sourceAssets(), root_.path / "assets");
        if (!besideAssets.empty()) root_.write("gamecontrollerdb.txt", besideAssets);
        setup.assets = root_.path / "assets";
        game_ = std::make_unique<GameOnAssets>(setup);
        WindowOptions options;
        options.width = 270;
        options.height = 480;
        options.vsync = false;
        options.frameCap = 0;
        window_ = createWindow(**game_, options);
    }
    ~WindowGame() {
        window_.reset();
        game_.reset();
    }
    WindowGame(const WindowGame&) = delete;
    WindowGame& operator=(const WindowGame&) = delete;

    bool open() const { return window_ != nullptr; }
    GameOnAssets& game() { return *game_; }
    Input& input() { return *(*game_)->system<Input>(); }
    std::filesystem::path mappingFile() const { return root_.path / "gamecontrollerdb.txt"; }
    // What the host does each frame, without the drawing.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            window_->pumpEvents();
            game_->step();
        }
    }
    Vec3 playerAt() {
        return game_->manager()._allcharcter.at(0).character->transform().position();
    }
    bool shown(const char* path) {
        GameObject* o = (*game_)->scene().find(path);
        return o && o->activeInHierarchy();
    }
    std::string focused() {
        UiSelectable* s = (*game_)->system<UiSystem>()->focus().focused();
        return s ? UiSelectable::pathOf(s->gameObject()) : "";
    }
    std::string hint() {
        GameObject* o = (*game_)->scene().find("Canvas/Tutorial/Hint");
        Text* t = o ? o->getComponent<Text>() : nullptr;
        return t ? t->text : "";
    }
    bool logged(const std::string& text) { return (*game_)->log().contains(text); }

  private:
    TempDir root_;
    std::unique_ptr<GameOnAssets> game_;
    std::unique_ptr<Window> window_;
};

}  // namespace hewn::test
