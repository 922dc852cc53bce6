// A line on screen while progress cannot be saved, so a player knows before closing the game.
#pragma once

#include "platform/core/Ref.h"

namespace hewn {
class Engine;
class Text;
}  // namespace hewn

namespace hewn::app {

class SaveWarning {
  public:
    static constexpr const char* kMessage = "Progress could not be saved";

    explicit SaveWarning(Engine& engine) : engine_(engine) {}
    // Shows the line while the store's last save failed, hides it once one succeeds.
    void frame();

  private:
    void create();
    Engine& engine_;
    Ref<Text> label_;
    bool created_ = false;
};

}  // namespace hewn::app
