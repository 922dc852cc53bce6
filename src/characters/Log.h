// One log: pops out of a cut tree, flies to a stack slot, flies to a house tile, drops on a fall.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/InlineFunction.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace hewn {
class GameObject;
class Transform;
}  // namespace hewn

// hewn::Log is the runtime's debug log, so the log item lives one namespace down.
namespace hewn::characters {

class Log : public Component {
  public:
    // True while the log cannot be taken: just released, carried, flying or just dropped.
    bool collect = true;

  private:
    // The delivery flight has called back.
    bool hasinvoke = false;

  public:
    Ref<GameObject> buff;

  private:
    Ref<GameObject> tempbuff;

  public:
    // The callbacks live in the routine's frame: a flight starts every few frames.
    using Action = InlineFunction<void()>;
    // Pickup flight to a slot marker; run by the carrying character.
    Routine MOve(Ref<Transform> point, Action makeparent);
    // Delivery flight: rise, then fly to the tile; calls back once at 80 %.
    Routine SimpleMOve(Ref<Transform> point, Action _action);
    // Drop from a falling carrier: physics takes the log, free again after 1 s.
    void Reassignlog();

    void start() override;

    static void reflect(FieldTable<Log>& t);

  private:
    // Pop-out after a strike: a short rise, free after 0.2 s.
    Routine popout();
    Routine reassignlog();
    // Kinematic body and colliders off while flying or carried; the reverse when dropped.
    void setFlying(bool flying);
};

}  // namespace hewn::characters
