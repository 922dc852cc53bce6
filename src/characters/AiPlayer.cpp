// The rival's state machine over aistate, walking with a navigation agent.
#include "characters/AiPlayer.h"

#include "characters/GroundBrake.h"
#include "characters/PlayerMovement.h"
#include "match/Gamemanager.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/navigation/NavMeshAgent.h"
#include "world/Attackorb.h"
#include "world/House.h"
#include "world/Newhouse.h"
#include "world/Treemanager.h"

namespace hewn {

namespace {
// Distance to the player at which a chase ends and the rival goes back to looking for trees.
constexpr float kCaughtPlayer = 2.0f;
// Less than this off the path left is not headway: a rival running on the spot jitters.
constexpr float kHeadway = 0.25f;
}  // namespace

void AiPlayer::awake() {
    if (auto* agent = gameObject().getComponent<NavMeshAgent>())
        _agent = agent->ref<NavMeshAgent>();
    // Objects later in the scene file are not active yet while this one wakes.
    if (auto* manager = scene().findObjectOfType<Gamemanager>(true)) {
        _manger = manager->ref<Gamemanager>();
        // Each waking rival adds its own entry to the manager's list, with a count of zero.
        manager->_allcharcter.push_back(noofcharcter{gameObject().ref(), 0});
    }
    if (Animator* a = anim.get()) a->setFloat("cutting", cutting);
}

void AiPlayer::fixedUpdate() {
    isattack = false;
    // A rival its agent does not drive (halted, switched off on stairs) comes to rest like the
    // player; the crowd sets a driven body's velocity after this.
    NavMeshAgent* agent = _agent.get();
    if (agent && agent->isActiveAndEnabled() && agent->isStopped())
        if (auto* rb = gameObject().getComponent<Rigidbody>())
            brakeAlongGround(*rb, static_cast<float>(engine().time().fixedDeltaTime),
                             kHaltedRestSpeed);
    if (!_treemanager)
        if (auto* trees = scene().findObjectOfType<Treemanager>())
            _treemanager = trees->ref<Treemanager>();
}

void AiPlayer::lateUpdate() {
    if (!isattack) Stophammer();
}

// The order matters. The two searches run first, so a target picked in this frame is already used
// by the distance checks below. checkTreeDown comes after them, so a decision made there is acted
// on in the next frame. A fallen rival does none of this.
void AiPlayer::update() {
    if (engine().devKeys())
        if (Input* input = engine().system<Input>(); input && input->keyPressed(Key::F))
            Getplayer();
    if (isfall) return;
    findingtree();
    Findingboard();
    Vec3 here = transform().position();
    if (_state == aistate::movetree && treeref) {
        // The tree's root is taken at the rival's own height, so only horizontal distance counts.
        Vec3 root = treeref->position();
        float d = distance(here, Vec3{root.x, here.y, root.z});
        // Halt only when near the tree and actually swinging at it.
        if (d < threshhold && isattack) stop();
    }
    if (_state == aistate::placeboard && Aipos) {
        // Only the walking animation ends here. The state stays placeboard until something else
        // changes it, such as Makefloor or a hit.
        if (distance(here, Aipos->position()) < floorthreshhold) setAnimBool("Move", false);
    }
    if (_state == aistate::findplayer && _player) {
        // The player moves, so the destination is set anew every frame. Catching the player
        // returns early and skips the two tree checks for this frame.
        Vec3 target = _player->transform().position();
        if (NavMeshAgent* agent = _agent.get()) agent->setDestination(target);
        if (distance(here, target) < kCaughtPlayer) {
            _state = aistate::findtree;
            return;
        }
    }
    checkTreeDown();
    watchHeadway();
}

// Keeps the shortest remaining path seen for the current tree and the time it last shrank. Once
// kGiveUpSeconds pass without progress, the tree is dropped and the search starts over.
void AiPlayer::watchHeadway() {
    const double now = engine().time().time;
    Attackorb* orb = _orbtoact.get();
    const bool atTree = _state == aistate::movetree || _state == aistate::none;
    // Swinging is headway too; so is a new target.
    if (!atTree || !orb || isattack || orb != watched_.get()) {
        // Restarts the watch. An infinite best distance means the first finite path length counts
        // as headway.
        watched_ = atTree && orb ? orb->ref<Attackorb>() : Ref<Attackorb>{};
        bestRemaining_ = kInfinity;
        stalledSince_ = now;
        return;
    }
    // A halted agent, or one without a path, has no distance left: the clock runs.
    NavMeshAgent* agent = _agent.get();
    // Infinity is never less than the best distance minus the margin, so a rival without a path
    // cannot reset the clock.
    const float left = agent && agent->hasPath() ? agent->remainingDistance() : kInfinity;
    // The best value moves only when beaten by more than the margin, so slow progress still adds
    // up. From a best of 8.0, 7.9 changes nothing, while 7.7 is below 7.75 and restarts the clock.
    if (left < bestRemaining_ - kHeadway) {
        bestRemaining_ = left;
        stalledSince_ = now;
        return;
    }
    if (now - stalledSince_ < kGiveUpSeconds) return;
    // It cannot get there (no path, a path that ends short, someone else holding the claim).
    engine().log().info("give up");
    // Remembered so that findingtree does not pick the same tree straight away.
    givenUp_ = orb->ref<Attackorb>();
    _orbtoact.reset();
    treeref.reset();
    watched_.reset();
    setAnimBool("Move", false);
    halt();
    _state = aistate::findtree;
}

void AiPlayer::checkTreeDown() {
    if (_state != aistate::none && _state != aistate::movetree) return;
    Attackorb* orb = _orbtoact.get();
    // An orb whose canhit is still set is standing, so there is nothing to decide yet.
    if (!orb || orb->canhit) return;
    engine().log().info("find");
    _state = aistate::findtree;
    // A fresh appetite on every decision.
    int32_t r = engine().random().range(minlog, maxlog);
    // Looking for a tree is the default, and enough logs override it. With limits of 15 and 20 the
    // draw is 15 to 19, so a rival holding 17 logs delivers on 15, 16 or 17 and keeps cutting on
    // 18 or 19.
    if (logindex >= r) {
        _state = aistate::findboard;
        if (Gamemanager* manager = _manger.get()) manager->Assignhouse(*this, _houseassign.get());
    }
}

// Makes one attempt per call. Every early return leaves the state at findtree, so the next frame
// tries again.
void AiPlayer::findingtree() {
    if (_state != aistate::findtree) return;
    Treemanager* trees = _treemanager.get();
    if (!trees) return;
    int32_t n = static_cast<int32_t>(trees->treespawn.size());
    if (n < 1) return;
    // Drawn only when the level asks for it, so that a random chooser draws as it always has.
    const bool nearest = neartree > 0 && engine().random().range(0.0f, 1.0f) < neartree;
    // Falls back to a random draw when no tree is free, so the skill setting never leaves a rival
    // without a candidate.
    GameObject* root = nearest ? nearestFreeTree(*trees) : nullptr;
    if (!root) root = trees->treespawn[static_cast<size_t>(engine().random().range(0, n))].get();
    Attackorb* orb = root ? root->getComponentInChildren<Attackorb>() : nullptr;
    // Someone is cutting it in this tick: draw again next frame.
    if (!orb || orb->attacker) return;
    // Not the tree just given up, while there is another.
    if (orb == givenUp_.get() && n > 1) return;
    // Once another tree is chosen, the abandoned one may be drawn again later. When it is the only
    // tree listed, it is accepted again at once.
    givenUp_.reset();
    Walk();
    treeref = root->transformRef();
    if (NavMeshAgent* agent = _agent.get()) agent->setDestination(root->transform().position());
    _state = aistate::movetree;
    _orbtoact = orb->ref<Attackorb>();
    setAnimBool("Attack", false);
}

// Compares straight-line distance, not path length, and keeps the earlier entry on a tie. Returns
// null when every tree is down, being cut or just given up.
GameObject* AiPlayer::nearestFreeTree(const Treemanager& trees) const {
    const Vec3 here = transform().position();
    GameObject* best = nullptr;
    float bestDistance = kInfinity;
    for (const Ref<GameObject>& entry : trees.treespawn) {
        GameObject* root = entry.get();
        Attackorb* orb = root ? root->getComponentInChildren<Attackorb>() : nullptr;
        if (!orb || orb->attacker || !orb->canhit || orb == givenUp_.get()) continue;
        const float d = distance(here, root->transform().position());
        if (d < bestDistance) {
            bestDistance = d;
            best = root;
        }
    }
    return best;
}

// Turns the decision to deliver into a walk. Without a house or an approach point the rival goes
// back to cutting instead of staying stuck in this state.
void AiPlayer::Findingboard() {
    if (_state != aistate::findboard) return;
    Newhouse* house = _newhouse.get();
    if (!house || !house->Aipos) {
        engine().log().warning("rival without a house to deliver to");
        _state = aistate::findtree;
        return;
    }
    Aipos = house->Aipos;
    if (NavMeshAgent* agent = _agent.get()) agent->setDestination(Aipos->position());
    Walk();
    _state = aistate::placeboard;
}

void AiPlayer::Stopmoving(Attackorb& _orb) {
    // The orb normally hangs under the tree's root, so the parent is the walking target; an orb
    // with no parent stands for itself.
    Transform* parent = _orb.transform().parent();
    treeref = parent ? parent->gameObject().transformRef() : _orb.gameObject().transformRef();
    if (NavMeshAgent* agent = _agent.get()) agent->setDestination(treeref->position());
    // Replaces whatever the rival was doing, a delivery included.
    _state = aistate::movetree;
    _orbtoact = _orb.ref<Attackorb>();
}

void AiPlayer::Sweephammer() {
    isattack = true;
    setAnimBool("Attack", true);
}

// Leaves _orbtoact set, so checkTreeDown still notices the tree falling and watchHeadway still
// times a rival that stands there without swinging.
void AiPlayer::stop() {
    setAnimBool("Move", false);
    halt();
    _state = aistate::none;
}

// Clearing the path also means watchHeadway finds no remaining distance afterwards.
void AiPlayer::halt() {
    if (NavMeshAgent* agent = _agent.get()) {
        agent->warp(transform().position());
        agent->setIsStopped(true);
        agent->resetPath();
    }
}

// Runs the shared building step while logs remain; with none left, the rival returns to the trees.
void AiPlayer::Makefloor(Newhouse& _floor) {
    if (logindex > 0)
        Movementparent::Makefloor(_floor);
    else
        _state = aistate::findtree;
}

void AiPlayer::ishit() {
    // A hit on a rival already down is ignored, so the trigger and the halt are not repeated.
    if (isfall) return;
    Movementparent::ishit();
    setAnimBool("Move", false);
    if (Animator* a = anim.get()) a->setTrigger("hit");
    halt();
    engine().log().info("fall");
    // Takes effect only when isfall clears, because update returns early until then.
    _state = aistate::findtree;
}

void AiPlayer::gamestop() {
    stop();
    stayDown();
}

void AiPlayer::Getplayer() {
    _state = aistate::findplayer;
    if (auto* player = scene().findObjectOfType<PlayerMovement>()) {
        _player = player->ref<PlayerMovement>();
        if (NavMeshAgent* agent = _agent.get())
            agent->setDestination(player->transform().position());
    }
}

void AiPlayer::Walk() {
    setAnimBool("Move", true);
}

// Ends the animation only; isattack is cleared by fixedUpdate.
void AiPlayer::Stophammer() {
    setAnimBool("Attack", false);
}

void AiPlayer::setAnimBool(const char* name, bool on) {
    if (Animator* a = anim.get()) a->setBool(name, on);
}

// These strings are the keys that scene and level data use, so renaming one breaks data that sets
// it. The headway bookkeeping is left out and exists only at run time.
void AiPlayer::reflect(FieldTable<AiPlayer>& t) {
    reflectShared(t);
    t.field("_treemanager", &AiPlayer::_treemanager)
        .field("anim", &AiPlayer::anim)
        .field("minlog", &AiPlayer::minlog)
        .field("maxlog", &AiPlayer::maxlog)
        .field("cutting", &AiPlayer::cutting)
        .field("neartree", &AiPlayer::neartree)
        .field("threshhold", &AiPlayer::threshhold)
        .field("_orbtoact", &AiPlayer::_orbtoact)
        .field("_houseassign", &AiPlayer::_houseassign)
        .field("_state", &AiPlayer::_state)
        .field("floorthreshhold", &AiPlayer::floorthreshhold)
        .field("_manger", &AiPlayer::_manger);
}

}  // namespace hewn
