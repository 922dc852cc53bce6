// A fault found before any scene loads (no build list, no font, a damaged animator) in a window:
// the full-screen panel shows it, once, and the run goes on showing it.
#include <gtest/gtest.h>

#include <memory>

#include "app/StartFault.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "support/TestEngine.h"

namespace {

TEST(StartFault, AWindowShowsAFaultFoundBeforeAnyScene) {
    auto engine = hewn::test::makeEngine(nullptr, hewn::test::sourceAssets());
    hewn::EngineHost(*engine).addSystem(
        std::make_unique<hewn::app::StartFaultExit>(false, "build.json: missing"));
    for (int frame = 0; frame < 3; ++frame) stepEngine(*engine, 1.0 / 60);
    EXPECT_FALSE(engine->quitRequested());
    hewn::GameObject* message = engine->scene().find("ContentError/Panel/Message");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getComponent<hewn::Text>()->text,
              "The match cannot start:\nbuild.json: missing");
    EXPECT_EQ(engine->scene().findObjectsOfType<hewn::Canvas>().size(), 1u);  // shown once
}

}  // namespace
