// Watches the world of an autoplay run for what a player must never see: someone thrown into
// the air, a character sliding on that nobody steers, a log riding a character that is down, a
// piece of a cut tree hanging in the air. Each fault goes to the trace and to stderr.
#pragma once

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "world/Attackorb.h"  // its pieces, kept between frames

namespace hewn {
class Collider;
class Movementparent;
}  // namespace hewn

namespace hewn::app {

class WorldWatcher : public EngineSystem {
  public:
    // Higher than this above where a character last stood on something, with no knock-down
    // within kKnockExcuse, is a throw.
    static constexpr float kMostRise = 2.0f;
    static constexpr double kKnockExcuse = 2.0;
    // Unsteered for longer than this, a character is at rest.
    static constexpr double kRestAfter = 1.0;
    static constexpr float kRestSpeed = 0.1f;
    // Pushed by someone or something this recently, it may still be slowing down.
    static constexpr double kPushExcuse = 0.5;
    // Farther than this along the ground, unsteered and unpushed, is a slide a player sees; a
    // frame's nudge (a stair's push as a character gets up) moves it millimetres.
    static constexpr float kMostDrift = 0.05f;
    // Down longer than this, a character carries nothing.
    static constexpr double kEmptyAfter = 1.0;
    // A gap under a piece of a standing tree that lasts longer than this is a piece hanging.
    static constexpr double kHangAfter = 1.0;
    static constexpr float kGap = 0.05f;

    explicit WorldWatcher(std::FILE* out) : out_(out) {}
    void endFrame(Engine& engine) override;
    void sceneUnloading(Engine&) override { reset(); }
    void sceneLoaded(Engine&) override { reset(); }

    int faults() const { return faults_; }

  private:
    struct Watched {
        float groundY = 0;  // where it last stood on something
        double knockedAt = -1e9;
        double steeredAt = 0;
        double pushedAt = -1e9;
        double downSince = -1;
        bool wasDown = false;
        float drift = 0;  // along the ground since it last moved on its own at rest speed
        int probeIn = 0;  // frames until its ground is probed again
        std::set<std::string> reported;  // each kind of fault once per character
    };
    void reset();
    void watchCharacter(Engine& engine, Movementparent& m, const std::vector<Movementparent*>& all);
    void watchTree(Engine& engine, const Attackorb& orb);
    static bool restsOnSomething(Engine& engine, Vec3 bottom, float halfWidth, float gap);
    bool steered(const Movementparent& m) const;
    bool pushed(Engine& engine, const Movementparent& m, const std::vector<Movementparent*>& all);
    void fault(Engine& engine, std::set<std::string>& reported, const std::string& kind,
               const std::string& who, const std::string& what);

    std::vector<Collider*> touching_;
    std::FILE* out_;
    int faults_ = 0;
    std::map<const Movementparent*, Watched> characters_;
    std::map<const Attackorb*, double> gapSince_;
    std::map<const Attackorb*, std::set<std::string>> treeReported_;
    std::vector<Attackorb::Piece> pieces_;  // kept for its capacity
};

}  // namespace hewn::app
