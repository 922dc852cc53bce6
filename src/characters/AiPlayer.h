// A computer rival: walks to random trees, cuts them, and with enough logs goes to deliver.
#pragma once

#include <cstdint>

#include "characters/Movementparent.h"
#include "platform/core/Fields.h"

namespace hewn {

class Animator;
class Floor;
class Gamemanager;
class House;
class NavMeshAgent;
class PlayerMovement;
class Treemanager;

enum class aistate : int32_t {
    findtree = 0,    // one random tree probe per frame
    movetree = 1,    // walking to a chosen or claimed tree
    findboard = 2,   // going to deliver; the walk is set up next frame
    placeboard = 3,  // walking to, or standing at, the house's approach point
    none = 4,        // halted at a tree, swinging
    findplayer = 5,  // chasing the player (developer key)
};

// The state is a whole number in scene files.
template <>
struct detail::FieldTraits<aistate> {
    static constexpr FieldKind kind = FieldKind::Int;
};

class AiPlayer : public Movementparent {
  public:
    // Standing trees; searched for every physics tick while empty.
    Ref<Treemanager> _treemanager;

  private:
    Ref<NavMeshAgent> _agent;

  public:
    // Delivery threshold drawn from minlog up to maxlog (excluded) on every decision; set per
    // level, with the skill below, to shape the difficulty curve.
    int32_t minlog = 15;
    int32_t maxlog = 20;
    // Skill: the chop clip's speed ("cutting", as the player's upgrade sets it), and the share
    // of tree choices that take the nearest free tree instead of a random one.
    float cutting = 1;
    float neartree = 0;

    Ref<Animator> anim;
    // Horizontal distance to the target tree under which a swinging rival halts.
    float threshhold = 0;

  private:
    Ref<Transform> treeref;
    bool isattack = false;

  public:
    Ref<Attackorb> _orbtoact;
    // The house picked by the last Assignhouse; passed back as the current one.
    Ref<House> _houseassign;

  private:
    Ref<Floor> floorref;
    Ref<Transform> floortransform;

  public:
    aistate _state = aistate::findtree;
    float floorthreshhold = 0;
    Ref<Gamemanager> _manger;

  private:
    Ref<PlayerMovement> _player;
    // The approach point being walked to, copied from the own house.
    Ref<Transform> Aipos;
    // The tree being watched for headway, the shortest path left to it so far, and since when
    // that has not shrunk.
    Ref<Attackorb> watched_;
    float bestRemaining_ = 0;
    double stalledSince_ = 0;
    // The tree last given up; it is not drawn again right away.
    Ref<Attackorb> givenUp_;

  public:
    void Stopmoving(Attackorb& _orb) override;
    void gamestop() override;
    void Sweephammer() override;
    void Makefloor(Newhouse& _floor) override;
    void ishit() override;

    void Getplayer();
    void findingtree();
    void Findingboard();
    void Walk();
    void stop();
    void Stophammer();

    void awake() override;
    void update() override;
    void fixedUpdate() override;
    void lateUpdate() override;

    static void reflect(FieldTable<AiPlayer>& t);

    // A rival walking to, or halted at, its tree that neither gets closer along its path nor
    // swings for this long gives the tree up and chooses another.
    static constexpr double kGiveUpSeconds = 3;

  private:
    // The target tree is down: pick another tree, or go and deliver.
    void checkTreeDown();
    // The nearest standing tree nobody is cutting, other than the one just given up.
    GameObject* nearestFreeTree(const Treemanager& trees) const;
    // Gives the target tree up when the rival has made no headway to it for kGiveUpSeconds.
    void watchHeadway();
    // Warps the agent to where the rival stands and stops it.
    void halt();
    void setAnimBool(const char* name, bool on);
};

}  // namespace hewn
