// Stuck rescue: a marked collider the character touches goes off for 0.1 s.
#include "world/playerstuck.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "world/stuckcollider.h"

namespace hewn {

namespace {
constexpr double kOffSeconds = 0.1;
}

void playerstuck::onTriggerStay(Collider& other) {
    if (!other.gameObject().getComponent<stuckcollider>()) return;
    startRoutine(disablemesh(other.ref<Collider>()));
}

Routine playerstuck::disablemesh(Ref<Collider> col) {
    if (!col) co_return;
    col->setEnabled(false);
    switchedOff_.push_back(col);
    co_await wait(kOffSeconds);
    restore(col);
}

void playerstuck::restore(const Ref<Collider>& col) {
    auto it = std::find(switchedOff_.begin(), switchedOff_.end(), col);
    if (it != switchedOff_.end()) switchedOff_.erase(it);
    if (col) col->setEnabled(true);
}

// The routine ends with this component; a zone it switched off must not stay off for good.
void playerstuck::onDisable() {
    auto pending = std::move(switchedOff_);
    switchedOff_.clear();
    for (auto& col : pending)
        if (col) col->setEnabled(true);
}

}  // namespace hewn
