// The four movements of a log, each a routine: pop-out, pickup flight, delivery flight, drop.
#include "characters/Log.h"

namespace hewn::characters {

Routine Log::MOve(Ref<Transform>, std::function<void()>) {
    co_return;
}
Routine Log::SimpleMOve(Ref<Transform>, std::function<void()>) {
    co_return;
}
void Log::Reassignlog() {}
void Log::start() {}
Routine Log::popout() {
    co_return;
}
Routine Log::reassignlog() {
    co_return;
}
void Log::setFlying(bool) {}

void Log::reflect(FieldTable<Log>& t) {
    t.field("collect", &Log::collect).field("buff", &Log::buff);
}

}  // namespace hewn::characters
