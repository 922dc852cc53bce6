// Planting, regrowing and reviving the level's trees.
#include "world/Treemanager.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "world/Attackorb.h"

namespace hewn {

namespace {
// Keeps up to eight trees standing by moving them between lists. start hides the position markers,
// plants the opening trees and books the first respawn, which then books its own successor. A
// felled tree goes from treespawn to treeused through pushdeceasetree, and reviveOne brings it
// back. Regrowth plants at free positions first and turns to felled trees only when there is no
// position or no template list to plant from.
constexpr int32_t kMinDelay = 4, kMaxDelayExcl = 6;        // 4 or 5 whole seconds
constexpr int32_t kMinAttempts = 2, kMaxAttemptsExcl = 4;  // 2 or 3

template <class T>
void eraseAt(std::vector<T>& v, size_t i) {
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
}
}  // namespace

void Treemanager::reflect(FieldTable<Treemanager>& t) {
    t.field("_alltree", &Treemanager::_alltree)
        .field("treepos", &Treemanager::treepos)
        .field("treeused", &Treemanager::treeused)
        .field("treespawn", &Treemanager::treespawn);
}

void Treemanager::start() {
    // Only the marker objects are switched off; their transforms still supply the planting
    // positions.
    for (auto& p : treepos)
        if (p) p->gameObject().setActive(false);
    inittree();
    scheduleRespawn(engine().random().range(kMinDelay, kMaxDelayExcl));
}

void Treemanager::scheduleRespawn(int32_t seconds) {
    invoke("respawn", seconds, [this] { respawn(); });
}

void Treemanager::inittree() {
    int planted = 0;
    for (int k = 0; k < kStandingTrees; ++k) {
        // Empty references go before the draw, because the drawn entry is dereferenced without a
        // check.
        dropEmptyPositions();
        if (treepos.empty() || _alltree.empty()) break;
        size_t p =
            static_cast<size_t>(engine().random().range(0, static_cast<int32_t>(treepos.size())));
        Transform& pos = *treepos[p];
        // An empty template entry costs this round but leaves the position free, so fewer than
        // eight trees may be planted even with positions to spare.
        if (!plantAt(pos)) continue;
        ++planted;
        // A position without children can take several trees.
        if (pos.childCount() > 0) eraseAt(treepos, p);
    }
    if (planted < kStandingTrees)
        engine().log().warning("Treemanager: planted " + std::to_string(planted) + " of " +
                               std::to_string(kStandingTrees) +
                               " trees; the level needs a tree template in _alltree and enough "
                               "treepos (a position with children takes one tree)");
}

void Treemanager::respawn() {
    int32_t delay = engine().random().range(kMinDelay, kMaxDelayExcl);
    int32_t attempts = engine().random().range(kMinAttempts, kMaxAttemptsExcl);
    for (int32_t a = 0; a < attempts; ++a) {
        // With eight trees standing the remaining attempts pass without effect, but the loop still
        // ends at the rescheduling below. With seven standing, one attempt can add a tree and the
        // next ones are skipped.
        if (treespawn.size() > kStandingTrees - 1) continue;
        dropEmptyPositions();
        if (!treepos.empty() && !_alltree.empty()) {
            size_t p = static_cast<size_t>(
                engine().random().range(0, static_cast<int32_t>(treepos.size())));
            Transform& pos = *treepos[p];
            plantAt(pos);
            // Regrowth uses up the drawn position whether or not it has children, so treepos
            // shrinks with each such attempt until revival takes over.
            eraseAt(treepos, p);
        } else if (!treeused.empty()) {
            reviveOne();
        }
    }
    // Each run books the next one, so an early return above this line would end regrowth for the
    // rest of the level.
    scheduleRespawn(delay);
}

// The template draw needs a non-empty _alltree, which both callers check first. The new tree has
// no parent and no rotation, and it joins treespawn at once so that it counts toward the limit.
bool Treemanager::plantAt(Transform& pos) {
    size_t t =
        static_cast<size_t>(engine().random().range(0, static_cast<int32_t>(_alltree.size())));
    const TemplateRef& tpl = _alltree[t];
    if (!tpl) return false;
    GameObject& tree = engine().instantiate(*tpl, Pose{pos.position(), Quat::identity()}, nullptr);
    treespawn.push_back(tree.ref());
    return true;
}

void Treemanager::reviveOne() {
    size_t r =
        static_cast<size_t>(engine().random().range(0, static_cast<int32_t>(treeused.size())));
    // The reference is copied because eraseAt removes the list entry before the tree is put back
    // among the standing ones. A reference that has gone empty is simply dropped from treeused.
    Ref<GameObject> root = treeused[r];
    if (root)
        if (auto* orb = root->getComponentInChildren<Attackorb>(true)) orb->dug();
    eraseAt(treeused, r);
    if (root) treespawn.push_back(root);
}

// Removing the tree from treespawn lowers the standing count, which is what lets a later respawn
// act.
void Treemanager::pushdeceasetree(GameObject& tree) {
    auto same = [&](const Ref<GameObject>& r) { return r.get() == &tree; };
    treespawn.erase(std::remove_if(treespawn.begin(), treespawn.end(), same), treespawn.end());
    // A tree reset by hand while felled can fall again; it is listed once.
    if (std::none_of(treeused.begin(), treeused.end(), same)) treeused.push_back(tree.ref());
}

void Treemanager::dropEmptyPositions() {
    treepos.erase(
        std::remove_if(treepos.begin(), treepos.end(), [](const Ref<Transform>& p) { return !p; }),
        treepos.end());
}

// Checks the data without changing it and gathers every problem rather than stopping at the first,
// so one pass shows all that needs correcting.
std::vector<std::string> Treemanager::plantingProblems(const Treemanager& m) {
    std::vector<std::string> problems;
    bool anyTemplate = false;
    for (size_t i = 0; i < m._alltree.size(); ++i) {
        if (m._alltree[i])
            anyTemplate = true;
        else
            problems.push_back("_alltree[" + std::to_string(i) + "] names no tree template");
    }
    if (!anyTemplate)
        problems.push_back("_alltree has no tree template, so no tree can be planted");
    int withChildren = 0;
    bool shared = false;
    for (size_t i = 0; i < m.treepos.size(); ++i) {
        const Transform* p = m.treepos[i].get();
        if (!p) {
            problems.push_back("treepos[" + std::to_string(i) + "] names no position");
            continue;
        }
        // A single position without children is enough for all the opening trees, since inittree
        // never uses it up. Without one, five positions with children give a problem naming 5
        // positions for 8 trees.
        if (p->childCount() > 0)
            ++withChildren;
        else
            shared = true;
    }
    if (!shared && withChildren < kStandingTrees)
        problems.push_back("treepos gives " + std::to_string(withChildren) +
                           " planting positions, each used up by one tree; the " +
                           std::to_string(kStandingTrees) +
                           " opening trees need that many, or one position without children");
    return problems;
}

}  // namespace hewn
