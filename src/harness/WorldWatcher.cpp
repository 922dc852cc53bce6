// The world watcher's checks, once a frame, on the characters and the standing trees.
#include "harness/WorldWatcher.h"

#include <cmath>
#include <vector>

#include "characters/Log.h"
#include "characters/Movementparent.h"
#include "characters/PlayerMovement.h"
#include "match/Gamemanager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/debug/Trace.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "world/Attackorb.h"
#include "world/Treemanager.h"

namespace hewn::app {

namespace {
// The ground probe starts a little above the feet and reaches a little below them.
constexpr float kProbeLift = 0.5f;
constexpr float kProbeReach = 0.8f;
constexpr int kProbeEvery = 4;
// Closer than this to another character, a character may be pushed by it.
constexpr float kTouching = 1.2f;
// Spheres at the feet, the waist and the chest, a little wider than a character's capsule.
constexpr float kTouchRadius = 0.6f;
constexpr float kTouchLifts[] = {0.2f, 0.9f, 1.5f};
constexpr int kMostLines = 20;

float groundSpeed(Vec3 v) {  // the length along the ground
    return std::hypot(v.x, v.z);
}

std::string metres(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f m", v);
    return buf;
}
}  // namespace

void WorldWatcher::reset() {
    characters_.clear();
    gapSince_.clear();
    treeReported_.clear();
}

void WorldWatcher::endFrame(Engine& engine) {
    Gamemanager* gm = Gamemanager::instance;
    if (!gm) return;
    std::vector<Movementparent*> all;
    for (const noofcharcter& entry : gm->_allcharcter)
        if (entry.character)
            if (auto* m = entry.character->getComponent<Movementparent>()) all.push_back(m);
    for (Movementparent* m : all) watchCharacter(engine, *m, all);
    if (auto* trees = engine.scene().findObjectOfType<Treemanager>())
        for (const Ref<GameObject>& root : trees->treespawn)
            if (auto* orb = root ? root->getComponentInChildren<Attackorb>() : nullptr)
                watchTree(engine, *orb);
}

bool WorldWatcher::steered(const Movementparent& m) const {
    if (const auto* player = dynamic_cast<const PlayerMovement*>(&m)) return player->steering();
    const auto* agent = m.gameObject().getComponent<NavMeshAgent>();
    return agent && !agent->isStopped() && groundSpeed(agent->velocity()) > 0.05f;
}

void WorldWatcher::watchCharacter(Engine& engine, Movementparent& m,
                                  const std::vector<Movementparent*>& all) {
    const double now = engine.time().time;
    const bool first = !characters_.count(&m);
    Watched& w = characters_[&m];
    const Vec3 p = m.transform().position();
    const std::string& who = m.gameObject().name();
    if (first) {
        w.groundY = p.y;
        w.steeredAt = now;
        w.probeIn = static_cast<int>(characters_.size()) % kProbeEvery;  // staggered
    }

    // Thrown: high above where it last stood, and no knock-down to account for it.
    const bool down = m.knockedDown();
    if (down && !w.wasDown) {
        w.knockedAt = now;
        w.downSince = now;
    }
    w.wasDown = down;
    // Every few frames: nothing climbs kMostRise in that time, and each probe is a query that
    // brings the physics world up to date.
    auto* physics = engine.system<Physics>();
    if (physics && --w.probeIn < 0) {
        w.probeIn = kProbeEvery - 1;
        if (physics->raycast(p + Vec3::up() * kProbeLift, Vec3{0, -1, 0}, kProbeReach))
            w.groundY = p.y;
    }
    if (p.y - w.groundY > kMostRise && now - w.knockedAt > kKnockExcuse)
        fault(engine, w.reported, "thrown", who,
              "rose " + metres(p.y - w.groundY) + " above where it stood");

    // Sliding: moving along the ground a second after anyone last steered it.
    if (steered(m)) w.steeredAt = now;
    const auto* rb = m.gameObject().getComponent<Rigidbody>();
    // Settling down a step or falling is gravity's doing, not a slide along the ground.
    const bool settling = rb && std::fabs(rb->velocity().y) > kRestSpeed;
    const float speed = rb && !settling ? groundSpeed(rb->velocity()) : 0;
    // A push leaves it slowing down for a moment; only then does it count as sliding.
    const bool unsteered = now - w.steeredAt > kRestAfter - kPushExcuse;
    if (unsteered && speed > kRestSpeed && pushed(engine, m, all)) w.pushedAt = now;
    // Once the match has ended the end panels cover the field and the characters are stopped where
    // they stood (on a stair edge some settle a little): sliding counts while the match runs.
    const bool running = Gamemanager::instance && !Gamemanager::instance->stopped();
    const bool drifting = running && now - w.steeredAt > kRestAfter && speed > kRestSpeed &&
                          now - w.pushedAt > kPushExcuse;
    w.drift = drifting ? w.drift + speed * static_cast<float>(engine.time().deltaTime) : 0;
    if (w.drift > kMostDrift)
        fault(engine, w.reported, "slides", who,
              "moves at " + metres(speed) + "/s with nobody steering it (" + metres(w.drift) +
                  " so far)");

    // A log on the back of a character that has been down for a while.
    if (down && now - w.downSince > kEmptyAfter) {
        const bool riding = m.logindex > 0 || !m._alllogs.empty() ||
                            !m.gameObject().getComponentsInChildren<characters::Log>(true).empty();
        if (riding) fault(engine, w.reported, "rides", who, "carries a log while it is down");
    }
}

// Something else moves it: another character close by, or a body that physics moves (a log
// dropped on it, a tumbling pile) touching it.
bool WorldWatcher::pushed(Engine& engine, const Movementparent& m,
                          const std::vector<Movementparent*>& all) {
    const Vec3 p = m.transform().position();
    for (const Movementparent* other : all) {
        if (other == &m) continue;
        Vec3 q = other->transform().position();
        if (groundSpeed(q - p) < kTouching && std::fabs(q.y - p.y) < 2) return true;
    }
    auto* physics = engine.system<Physics>();
    if (!physics) return false;
    const Rigidbody* own = m.gameObject().getComponent<Rigidbody>();
    for (float lift : kTouchLifts) {
        physics->overlapSphere(touching_, p + Vec3::up() * lift, kTouchRadius);
        for (Collider* c : touching_) {
            const Rigidbody* rb = c->attachedRigidbody();
            if (rb && rb != own && !rb->isKinematic()) return true;
        }
    }
    return false;
}

void WorldWatcher::watchTree(Engine& engine, const Attackorb& orb) {
    const double now = engine.time().time;
    if (!orb.canhit || orb.reviving()) {
        gapSince_.erase(&orb);
        return;
    }
    const Transform* trunk = orb.parent ? orb.parent.get() : orb.transform().parent();
    float floor = trunk ? trunk->position().y : orb.transform().position().y;
    float worst = 0;
    Vec3 worstBottom{};
    float worstHalfWidth = 0;
    orb.pieces(pieces_);
    for (const Attackorb::Piece& piece : pieces_) {
        const float bottom = piece.centre.y - piece.height / 2;
        if (bottom - floor > worst) {
            worst = bottom - floor;
            worstBottom = {piece.centre.x, bottom, piece.centre.z};
            worstHalfWidth = piece.halfWidth;
        }
        floor = bottom + piece.height;
    }
    if (worst > kGap && restsOnSomething(engine, worstBottom, worstHalfWidth, worst)) worst = 0;
    if (worst <= kGap) {
        gapSince_.erase(&orb);
        return;
    }
    auto [it, fresh] = gapSince_.emplace(&orb, now);
    (void)fresh;
    if (now - it->second > kHangAfter) {
        Vec3 at = orb.transform().position();
        char where[64];
        std::snprintf(where, sizeof where, "tree at (%.1f, %.1f)", at.x, at.z);
        fault(engine, treeReported_[&orb], "hangs", where,
              "a piece hangs " + metres(worst) + " above what it should stand on");
    }
}

// A piece resting on something else in the gap (a dropped log half under it, a character)
// stands: rays down from a grid over its footprint, past the tree's own layers. Only a piece
// with a gap under it pays for them.
bool WorldWatcher::restsOnSomething(Engine& engine, Vec3 bottom, float halfWidth, float gap) {
    auto* physics = engine.system<Physics>();
    if (!physics) return false;
    constexpr uint32_t kNotTrees =
        kDefaultRaycastLayers & ~layerBit(kTreeBlockLayer) & ~layerBit(kTreeLayer);
    constexpr int kAcross = 5;
    const float step = 2 * 0.95f * halfWidth / (kAcross - 1);
    for (int i = 0; i < kAcross; ++i)
        for (int j = 0; j < kAcross; ++j) {
            // From inside the piece (its own layer is skipped): a log it sits on may reach above
            // its bottom, and a ray starting inside a collider does not see it.
            const Vec3 at = bottom + Vec3{(i - kAcross / 2) * step, kGap, (j - kAcross / 2) * step};
            if (physics->raycast(at, Vec3{0, -1, 0}, gap, kNotTrees)) return true;
        }
    return false;
}

void WorldWatcher::fault(Engine& engine, std::set<std::string>& reported, const std::string& kind,
                         const std::string& who, const std::string& what) {
    if (!reported.insert(kind).second) return;
    ++faults_;
    engine.trace().setClock(engine.time().time, engine.time().frameCount);
    engine.trace().event("watch", {{"fault", kind}, {"who", who}, {"what", what}});
    if (out_ && faults_ <= kMostLines) {
        std::fprintf(out_, "hewn: world watcher at %.2f s: %s %s\n", engine.time().time,
                     who.c_str(), what.c_str());
        std::fflush(out_);
    }
}

}  // namespace hewn::app
