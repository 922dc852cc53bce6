// One tree's hits, fall, revival and the per-step claim reset.
#include "world/Attackorb.h"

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

void Attackorb::Resettree() {
    if (externalcollider) externalcollider->setEnabled(true);
    rebuildBlocks();
    if (top) {
        Tweens::of(engine()).kill(*top);  // a crown still sinking must not fight the reseat
        top->transform().setLocalPosition({0, kCrownSeatY, 0});
        top->transform().setLocalRotation(Quat::identity());
    }
    rise();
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
}

void Attackorb::rise() {
    // A second reset during a rise replaces it, so the tree stands up once.
    if (Tween* running = riseTween_.get()) running->kill();
    if (!parent) {
        standUp();
        return;
    }
    Tween& tw = Tweens::of(engine())
                    .moveY(*parent, resetpoint.y, kMoveSeconds)
                    .setEase(Ease::Linear)
                    .link(*this)
                    .onComplete([this] { standUp(); });
    riseTween_ = tw.ref();
}

void Attackorb::standUp() {
    for (auto& b : tree)
        if (b) setKinematic(bodyOf(physicalPiece(*b)), false);
    setKinematic(bodyOf(parent.get()), false);
    index = 0;
    canhit = true;
}

GameObject& Attackorb::rootObject() const {
    Transform* p = transform().parent();
    return p ? p->gameObject() : gameObject();
}

void Attackorb::setOwnCollider(bool on) {
    if (auto* c = gameObject().getComponent<Collider>()) c->setEnabled(on);
}

}  // namespace hewn
