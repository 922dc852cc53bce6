// The first-time player: the plain routine played with a slow, imprecise finger, after a first
// stretch spent wandering the field, carrying too big a stack before going home. It never buys
// an upgrade (no model does: each match starts from fresh progress).
#pragma once

#include "bot/PlainPlayer.h"

namespace hewn::app {

class FirstTimePlayer : public PlainPlayer {
  public:
    FirstTimePlayer();
    void reset() override;
    void steer(Engine& engine, PlayerMovement& player, Finger& finger) override;

  private:
    double wanderSeconds_ = -1;  // drawn at the start tap
    double legSince_ = -1;
    Vec3 wanderTo_;
};

}  // namespace hewn::app
