// The shipped game scene in-process, with the facilities a headless run has (no drawing), a
// scratch preference store set up beforehand, and a finger that presses, drags and lets go.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "characters/Movementparent.h"
#include "game/GameComponents.h"
#include "match/Gamemanager.h"
#include "platform/animation/AnimationSetup.h"
#include "platform/animation/AnimatorSystem.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSetup.h"
#include "platform/content/Prefs.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/core/GameObject.h"
#include "platform/input/Haptics.h"
#include "platform/input/Input.h"
#include "platform/input/InputSetup.h"
#include "platform/navigation/Navigation.h"
#include "platform/navigation/NavigationSetup.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSetup.h"
#include "platform/sdk/Services.h"
#include "platform/tween/TweenSetup.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSetup.h"
#include "platform/ui/UiSystem.h"
#include "support/TestEngine.h"
#include "world/Newhouse.h"

namespace hewn::test {

struct FieldOverride {
    std::string type, field, json;
};

struct GameSetup {
    int level = 0;  // the stored level the scene loads
    uint64_t seed = 1;
    std::map<std::string, int32_t> prefs;  // more stored keys
    std::vector<FieldOverride> overrides;  // values that win over the data files
    std::filesystem::path assets = sourceAssets();
    std::filesystem::path overlay;  // edited files read first, for content faults (EditedAssets)
    // The screen the scene loads on, as a window gives it before the first frame.
    int screenWidth = EngineConfig{}.screenWidth, screenHeight = EngineConfig{}.screenHeight;
    float dpi = EngineConfig{}.dpi;
    ScreenInsets safeInsets{};
};

// The shipped game on one level, fresh progress.
inline GameSetup onLevel(int n) {
    GameSetup setup;
    setup.level = n;
    return setup;
}

class GameOnAssets {
  public:
    explicit GameOnAssets(const GameSetup& setup = {}) {
        auto registry = std::make_shared<ComponentRegistry>();
        registerAllComponents(*registry);
        EngineConfig cfg;
        cfg.assets = setup.assets;
        cfg.assetsOverlay = setup.overlay;
        cfg.seed = setup.seed;
        cfg.screenWidth = setup.screenWidth;
        cfg.screenHeight = setup.screenHeight;
        cfg.dpi = setup.dpi;
        engine = std::make_unique<Engine>(cfg, registry);
        EngineHost(*engine).setSafeInsets(setup.safeInsets);
        engine->log().setEcho(false);
        const auto file = dir.path / "prefs.json";
        {
            Prefs store(file);
            store.setInt("level", setup.level);
            for (const auto& [key, value] : setup.prefs) store.setInt(key, value);
            store.flush();
        }
        EngineHost(*engine).setPrefs(std::make_unique<Prefs>(file));
        for (const FieldOverride& o : setup.overrides) {
            std::string why = engine->resources().setOverride(o.type, o.field, o.json);
            EXPECT_EQ(why, "") << o.type << "." << o.field;
        }
        addInput(*engine);
        addPhysics(*engine);
        addNavigation(*engine);
        addAnimation(*engine);
        addTweens(*engine);
        addUi(*engine);
        addHaptics(*engine);
        addAudio(*engine);
        addServices(*engine);
        EngineHost(*engine).loadSceneNow("scenes/Game");
        step();
    }

    Engine& operator*() { return *engine; }
    Engine* operator->() { return engine.get(); }
    Gamemanager& manager() { return *Gamemanager::instance; }
    Haptics& haptics() { return *engine->system<Haptics>(); }
    Audio& audio() { return *engine->system<Audio>(); }

    void step(int n = 1) { frames(*engine, n); }
    void seconds(double s) { step(static_cast<int>(s * 60 + 0.5)); }

    // Screen points here are pixels from the top-left, as in input files.
    Vec2 screen(Vec2 topLeft) const {
        return {topLeft.x, static_cast<float>(engine->screenHeight()) - topLeft.y};
    }
    void press(Vec2 p) { engine->system<Input>()->injectPointerDown(screen(p)); }
    void move(Vec2 p) { engine->system<Input>()->injectPointerMove(screen(p)); }
    void release(Vec2 p) { engine->system<Input>()->injectPointerUp(screen(p)); }

    // A tap: down in one frame, up in the next.
    void tap(Vec2 p) {
        press(p);
        step();
        release(p);
        step();
    }
    // Until taps are taken (the start-up routine), at most ten seconds.
    void untilTapsTaken() {
        for (int i = 0; i < 600 && !manager().acceptsStartTap(); ++i) step();
    }
    // The centre of a UI object, in the same top-left pixels.
    std::optional<Vec2> centreOf(const std::string& path) const {
        GameObject* obj = engine->scene().find(path);
        RectTransform* rect = obj ? obj->getComponent<RectTransform>() : nullptr;
        if (!rect) return std::nullopt;
        auto c = rect->screenCorners();
        Vec2 mid = (c[0] + c[2]) * 0.5f;
        return Vec2{mid.x, static_cast<float>(engine->screenHeight()) - mid.y};
    }

    // The start-up routine, then a tap on the open field above the cards starts the match.
    void startMatch() {
        untilTapsTaken();
        ASSERT_TRUE(manager().acceptsStartTap()) << "taps are never taken";
        const Vec2 spot{540, 700};
        for (const UiHit& hit : engine->system<UiSystem>()->raycastAll(screen(spot)))
            ASSERT_FALSE(hit.object && hit.object->getComponent<Button>())
                << "the start tap's spot lands on a button";
        press(spot);
        step();
        release(spot);
        step();
        ASSERT_TRUE(manager().started());
    }

    Movementparent* movementOf(size_t row) {
        auto& all = manager()._allcharcter;
        if (row >= all.size() || !all[row].character) return nullptr;
        return all[row].character->getComponent<Movementparent>();
    }

    // Tiles of a house that show.
    static int revealed(const Newhouse& house) {
        int n = 0;
        for (const Ref<GameObject>& tile : house.floor) n += tile && tile->activeSelf() ? 1 : 0;
        return n;
    }

    // Tiles handed out to logs that are still on their way: each delivery reserves its block
    // when the log leaves the stack and reveals it when the log lands.
    static int inFlight(const Newhouse& house) {
        const int reserved = std::min(house.index, static_cast<int32_t>(house.floor.size()));
        return reserved - revealed(house);
    }

    TempDir dir;
    std::unique_ptr<Engine> engine;
};

}  // namespace hewn::test
