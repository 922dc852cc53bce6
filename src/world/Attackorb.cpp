// One tree's hits, fall, revival and the per-step claim reset.
#include "world/Attackorb.h"

#include <algorithm>
#include <cmath>

#include "characters/Movementparent.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleEffect.h"
#include "platform/tween/Tweens.h"
#include "world/Treemanager.h"

namespace hewn {

namespace {
// Heights tuned to the tree models.
constexpr float kSunkCrownY = -13.5f;
constexpr float kPieceStackY = 2.82f;
constexpr float kCrownSeatY = -1.85f;
constexpr float kBuriedY = -20.0f;
constexpr float kMoveSeconds = 0.2f;
constexpr float kTumbleSeconds = 0.6f;
const Vec3 kTumbleEuler{75, 40, 20};
// What stands in a revived tree's place is moved out at walking pace, never thrown.
constexpr float kPushSpeed = 1.5f;
// A box's corners reach this far beyond its half-width.
constexpr float kCornerReach = 1.415f;

Transform* physicalPiece(GameObject& block) {
    return block.transform().childCount() > 0 ? &block.transform().child(0) : nullptr;
}

void setKinematic(Rigidbody* rb, bool kinematic) {
    if (!rb) return;
    rb->setIsKinematic(kinematic);
    // The rise moved the bodies by their transforms; the standing tree starts at rest.
    if (!kinematic) {
        rb->setVelocity(Vec3::zero());
        rb->setAngularVelocity(Vec3::zero());
    }
}

Rigidbody* bodyOf(Transform* t) {
    return t ? t->gameObject().getComponent<Rigidbody>() : nullptr;
}
}  // namespace

void Attackorb::reflect(FieldTable<Attackorb>& t) {
    t.field("tree", &Attackorb::tree)
        .field("canhit", &Attackorb::canhit)
        .field("block", &Attackorb::block)
        .field("parent", &Attackorb::parent)
        .field("resetpoint", &Attackorb::resetpoint)
        .field("top", &Attackorb::top)
        .field("attacker", &Attackorb::attacker)
        .field("externalcollider", &Attackorb::externalcollider)
        .field("chips", &Attackorb::chips);
}

void Attackorb::start() {
    if (auto* physics = engine().system<Physics>())
        physics->setLayersCollide(kTreeBlockLayer, kTreeLayer, false);
    if (auto* manager = scene().findObjectOfType<Treemanager>())
        _treemanger = manager->ref<Treemanager>();
    if (parent) resetpoint = parent->position();
}

// Claims last one step: characters renew them from their contacts after this tick.
void Attackorb::fixedUpdate() {
    attacker.reset();
    if (revival_ == Revival::Waiting && !characterInColumn())
        rise();
    else if (revival_ == Revival::Settling && !pushAside())
        standUp();
}

void Attackorb::update() {
    if (!engine().devKeys()) return;
    auto* input = engine().system<Input>();
    if (input && input->keyPressed(Key::A)) Resettree();
}

void Attackorb::deletetree() {
    if (index < 0 || index >= static_cast<int32_t>(tree.size())) return;
    if (auto& b = tree[static_cast<size_t>(index)]) b->setActive(false);
    if (chips) chips->play();
    ++index;
    // The pieces above may have gone to sleep on the block just taken out: they fall now.
    for (size_t i = static_cast<size_t>(index); i < tree.size(); ++i)
        if (GameObject* b = tree[i].get())
            if (Rigidbody* rb = bodyOf(physicalPiece(*b)); rb && !rb->isKinematic()) rb->wakeUp();
    if (index < static_cast<int32_t>(tree.size())) return;
    fall();
}

void Attackorb::fall() {
    canhit = false;
    GameObject& root = rootObject();
    if (top) {
        top->transform().setParent(&root.transform(), true);
        // It tips over with a small spin as it drops, slow at first, then gone into the ground.
        Tweens& tw = Tweens::of(engine());
        tw.rotateLocal(top->transform(), kTumbleEuler, kTumbleSeconds).setEase(Ease::OutQuad);
        tw.moveLocalY(top->transform(), kSunkCrownY, kTumbleSeconds).setEase(Ease::InCubic);
    }
    if (_treemanger) _treemanger->pushdeceasetree(root);
    setOwnCollider(false);
    if (externalcollider) externalcollider->setEnabled(false);
}

void Attackorb::dug() {
    canhit = false;
    if (parent) {
        Vec3 p = parent->position();
        parent->setPosition({p.x, kBuriedY, p.z});
    }
    setOwnCollider(true);
    Resettree();
}

// The rebuilt blocks pass through whatever they meet until the tree stands: rising blocks
// that collide would throw a character standing in the place tens of metres.
void Attackorb::Resettree() {
    rebuildBlocks();
    if (top) {
        Tweens::of(engine()).kill(*top);  // a crown still sinking must not fight the reseat
        top->transform().setLocalPosition({0, kCrownSeatY, 0});
        top->transform().setLocalRotation(Quat::identity());
    }
    // A second reset replaces a rise under way, so the tree stands up once.
    if (Tween* running = riseTween_.get()) running->kill();
    // The outer collider comes back with the blocks: switched on around a character it would
    // shove it out.
    if (externalcollider) externalcollider->setEnabled(false);
    // It waits while someone stands in its place.
    revival_ = Revival::Waiting;
    if (!characterInColumn()) rise();
}

void Attackorb::rebuildBlocks() {
    for (size_t i = 0; i < tree.size(); ++i) {
        GameObject* b = tree[i].get();
        if (!b) continue;
        bool last = i + 1 == tree.size();
        Transform* piece = physicalPiece(*b);
        // The last piece too: it dropped as the blocks under it were cut, and left there it
        // would stand inside the first block of the new column.
        if (piece) piece->setLocalPosition({0, kPieceStackY, 0});
        b->setActive(true);
        setKinematic(bodyOf(piece), true);
        if (last && piece && top) top->transform().setParent(piece, true);
    }
    setPieceColliders(false);
}

void Attackorb::rise() {
    revival_ = Revival::Rising;
    if (!parent) {
        revival_ = Revival::Settling;
        if (!pushAside()) standUp();
        return;
    }
    Tween& tw = Tweens::of(engine())
                    .moveY(*parent, resetpoint.y, kMoveSeconds)
                    .setEase(Ease::Linear)
                    .link(*this)
                    .onComplete([this] {
                        // Someone who walked in during the rise is pushed out first.
                        revival_ = Revival::Settling;
                        if (!pushAside()) standUp();
                    });
    riseTween_ = tw.ref();
}

void Attackorb::standUp() {
    revival_ = Revival::None;
    setPieceColliders(true);
    if (externalcollider) externalcollider->setEnabled(true);
    for (auto& b : tree)
        if (b) setKinematic(bodyOf(physicalPiece(*b)), false);
    setKinematic(bodyOf(parent.get()), false);
    index = 0;
    canhit = true;
}

Attackorb::Column Attackorb::column() const {
    Column c;
    Vec3 axis = parent ? parent->position() : transform().position();
    c.base = {axis.x, resetpoint.y, axis.z};
    for (const Ref<GameObject>& b : tree) {
        Transform* piece = b ? physicalPiece(*b) : nullptr;
        auto* box = piece ? piece->gameObject().getComponent<BoxCollider>() : nullptr;
        if (!box) continue;
        Vec3 scale = piece->lossyScale();
        c.halfWidth = std::max({c.halfWidth, 0.5f * box->size.x * std::fabs(scale.x),
                                0.5f * box->size.z * std::fabs(scale.z)});
        c.height += box->size.y * std::fabs(scale.y);
    }
    return c;
}

namespace {
// The bodies physics moves whose solid colliders reach into the column, each once. The tree
// blocks of any tree are left out: a shared planting position holds another tree's column.
// One pair of lists for every tree's look into its column, which a revival makes each step: kept
// from the first look on. The game runs on one thread; an engine per test thread gets its own.
thread_local std::vector<Collider*> columnHits;
thread_local std::vector<Rigidbody*> columnBodies;

void bodiesInColumn(Physics& physics, Vec3 base, float radius, float height,
                    std::vector<Rigidbody*>& out) {
    std::vector<Collider*>& hits = columnHits;
    out.clear();
    for (float y = radius; y < height + radius; y += radius) {
        physics.overlapSphere(hits, base + Vec3{0, std::min(y, height), 0}, radius);
        for (Collider* c : hits) {
            Rigidbody* rb = c->attachedRigidbody();
            int layer = c->gameObject().layer();
            if (!rb || rb->isKinematic() || layer == kTreeBlockLayer || layer == kTreeLayer)
                continue;
            if (std::find(out.begin(), out.end(), rb) == out.end()) out.push_back(rb);
        }
    }
}
}  // namespace

// The tree's place and the bodies standing in it; false when there is no place to look in.
bool Attackorb::bodiesInPlace(Column& c, std::vector<Rigidbody*>& out) {
    auto* physics = engine().system<Physics>();
    if (!physics) return false;
    c = column();
    if (c.halfWidth <= 0) return false;
    bodiesInColumn(*physics, c.base, c.halfWidth * kCornerReach, c.height, out);
    return true;
}

bool Attackorb::characterInColumn() {
    Column c;
    std::vector<Rigidbody*>& bodies = columnBodies;
    if (!bodiesInPlace(c, bodies)) return false;
    return std::any_of(bodies.begin(), bodies.end(), [](Rigidbody* rb) {
        return rb->gameObject().getComponent<Movementparent>() != nullptr;
    });
}

// Moves every body in the column a step outward, away from the trunk's axis; false when none
// is left.
bool Attackorb::pushAside() {
    Column c;
    std::vector<Rigidbody*>& bodies = columnBodies;
    if (!bodiesInPlace(c, bodies)) return false;
    const float step = kPushSpeed * static_cast<float>(engine().time().fixedDeltaTime);
    for (Rigidbody* rb : bodies) {
        Vec3 p = rb->position();
        Vec3 out{p.x - c.base.x, 0, p.z - c.base.z};
        float len = out.length();
        // Dead on the axis: any way out will do.
        out = len > 1e-4f ? out * (1.0f / len) : Vec3{1, 0, 0};
        rb->setPosition(p + out * step);
    }
    return !bodies.empty();
}

void Attackorb::setPieceColliders(bool on) {
    for (const Ref<GameObject>& b : tree) {
        Transform* piece = b ? physicalPiece(*b) : nullptr;
        if (!piece) continue;
        piece->gameObject().forEachComponent<Collider>([on](Collider& col) { col.setEnabled(on); });
    }
}

std::vector<Attackorb::Piece> Attackorb::pieces() const {
    std::vector<Piece> out;
    pieces(out);
    return out;
}

void Attackorb::pieces(std::vector<Piece>& out) const {
    out.clear();
    for (size_t i = static_cast<size_t>(std::max(index, 0)); i < tree.size(); ++i) {
        GameObject* b = tree[i].get();
        if (!b || !b->activeInHierarchy()) continue;
        Transform* piece = physicalPiece(*b);
        if (!piece) continue;
        auto* box = piece->gameObject().getComponent<BoxCollider>();
        if (box) {
            const Vec3 scale = piece->lossyScale();
            out.push_back({piece->transformPoint(box->center), box->size.y * std::fabs(scale.y),
                           0.5f * std::min(box->size.x * std::fabs(scale.x),
                                           box->size.z * std::fabs(scale.z))});
        } else {
            out.push_back({piece->position(), 0, 0});
        }
    }
    std::sort(out.begin(), out.end(),
              [](const Piece& a, const Piece& b) { return a.centre.y < b.centre.y; });
}

GameObject& Attackorb::rootObject() const {
    Transform* p = transform().parent();
    return p ? p->gameObject() : gameObject();
}

void Attackorb::setOwnCollider(bool on) {
    if (auto* c = gameObject().getComponent<Collider>()) c->setEnabled(on);
}

}  // namespace hewn
