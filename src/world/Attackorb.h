// One tree: a stack of log blocks under a crown. Each hit removes a block; the last one fells it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace hewn {

class Collider;
class GameObject;
class ParticleEffect;
class Rigidbody;
class Transform;
class Treemanager;
class Tween;

// A tree's log blocks sit on one layer, its trigger and outer collider on another, and the two
// never meet: the outer collider stands inside the blocks and would shove them out of the column.
constexpr int kTreeBlockLayer = 12;
constexpr int kTreeLayer = 13;

class Attackorb : public Component {
  public:
    // Blocks in the order hits remove them; the crown rides on the last one. Each block's first
    // child is its physical log piece.
    std::vector<Ref<GameObject>> tree;
    bool canhit = true;

  private:
    int32_t index = 0;  // blocks removed so far, also the next block to remove

  public:
    Ref<GameObject> block;
    Ref<Transform> parent;  // sinks and rises on revival
    Vec3 resetpoint;        // parent's world position at start; its height is the rise target

  private:
    Ref<Treemanager> _treemanger;

  public:
    Ref<GameObject> top;       // the crown
    Ref<GameObject> attacker;  // the character that claimed the tree this physics step
    Ref<Collider> externalcollider;
    Ref<ParticleEffect> chips;  // flies on every strike

    static void reflect(FieldTable<Attackorb>& t);

    void deletetree();
    void dug();
    void Resettree();

    void start() override;
    void fixedUpdate() override;
    void update() override;

    int32_t removedBlocks() const { return index; }
    // Rebuilt and waiting for its place, rising, or pushing what stands in it aside.
    bool reviving() const { return revival_ != Revival::None; }

    // A remaining block's physical piece as it stands and is drawn now: the centre and height
    // of its box, bottom up.
    struct Piece {
        Vec3 centre;
        float height = 0;
        float halfWidth = 0;  // the narrower half of its footprint
    };
    std::vector<Piece> pieces() const;
    void pieces(std::vector<Piece>& out) const;  // into a kept list, for a look every frame
    Treemanager* manager() const { return _treemanger.get(); }

  private:
    enum class Revival { None, Waiting, Rising, Settling };

    void fall();
    void rebuildBlocks();
    void rise();
    void standUp();
    // The column the tree stands in: its trunk's axis, the half-width and the height of its
    // blocks once standing.
    struct Column {
        Vec3 base;
        float halfWidth = 0;
        float height = 0;
    };
    Column column() const;
    // Bodies in the column: characters only, or any that physics moves.
    bool bodiesInPlace(Column& c, std::vector<Rigidbody*>& out);
    bool characterInColumn();
    bool pushAside();
    void setPieceColliders(bool on);
    GameObject& rootObject() const;
    void setOwnCollider(bool on);

    Ref<Tween> riseTween_;
    Revival revival_ = Revival::None;
};

}  // namespace hewn
