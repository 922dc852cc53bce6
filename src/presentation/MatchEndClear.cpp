// Match end clear-up of the screen.
#include "presentation/MatchEndClear.h"

#include "match/Gamemanager.h"
#include "platform/core/GameObject.h"

namespace hewn {

void MatchEndClear::update() {
    const Gamemanager* m = Gamemanager::instance;
    if (done_ || !m || !m->stopped()) return;
    done_ = true;
    // Switched off, it lets go at once: the ring hides, the axes read 0.
    if (Joystick* s = stick.get()) s->setEnabled(false);
    for (const Ref<GameObject>& o : hide)
        if (o) o->setActive(false);
}

}  // namespace hewn
