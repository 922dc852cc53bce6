// Headless runs stop at a match that reported a content error while it was set up.
#include "app/StartFault.h"

#include "match/Gamemanager.h"
#include "platform/core/Engine.h"

namespace hewn::app {

void StartFaultExit::endFrame(Engine& engine) {
    const Gamemanager* gm = Gamemanager::instance;
    if (!gm || gm->contentFault().empty() || engine.quitRequested()) return;
    // The match manager has put the message on the log (stderr) already.
    engine.requestQuit(kContentErrorExit);
}

}  // namespace hewn::app
