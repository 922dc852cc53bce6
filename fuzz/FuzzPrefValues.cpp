// libFuzzer target: a well-formed preference file holding any values, read by the shipped game.
// The bytes pick the stored level, balance and upgrade levels (any 32-bit values); the game
// scene loads on them and plays a few seconds. No sum may overflow (UBSan), no price or balance
// caption may show a wrapped value, and nothing may hang.
#include <unistd.h>  // getpid for a private scratch folder

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>

#include "game/GameComponents.h"
#include "match/Gamemanager.h"
#include "platform/animation/AnimationSetup.h"
#include "platform/animation/AnimatorSystem.h"
#include "platform/content/Prefs.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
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
#include "platform/ui/Text.h"
#include "platform/ui/UiSetup.h"
#include "platform/ui/UiSystem.h"
#include "presentation/ButtonManager.h"

namespace {
const char* const kKeys[] = {"level", "price", "pricelevel", "fastcuttinglevel", "cash", "idfa"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto dir = std::filesystem::temp_directory_path() /
                            ("hewn-fuzz-prefvalues-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = dir / "prefs.json";
    {
        hewn::Prefs store(file);
        for (size_t k = 0; k < sizeof kKeys / sizeof kKeys[0] && (k + 1) * 4 <= size; ++k) {
            int32_t v = 0;
            std::memcpy(&v, data + k * 4, 4);
            store.setInt(kKeys[k], v);
        }
        store.flush();
    }
    auto registry = std::make_shared<hewn::ComponentRegistry>();
    hewn::registerAllComponents(*registry);
    hewn::EngineConfig cfg;
    cfg.assets = HEWN_SOURCE_ASSETS;
    hewn::Engine engine(cfg, registry);
    hewn::EngineHost(engine).setPrefs(std::make_unique<hewn::Prefs>(file, &engine.log()));
    hewn::addInput(engine);
    hewn::addPhysics(engine);
    hewn::addNavigation(engine);
    hewn::addAnimation(engine);
    hewn::addTweens(engine);
    hewn::addUi(engine);
    hewn::addHaptics(engine);
    hewn::addServices(engine);
    hewn::EngineHost(engine).loadSceneNow("scenes/Game");
    for (int i = 0; i < 150; ++i) stepEngine(engine, 1.0 / 60.0);
    if (auto* cards = engine.scene().findObjectOfType<hewn::ButtonManager>())
        if (cards->pricecost < 0 || cards->cuttingcost < 0) __builtin_trap();
    if (auto* m = hewn::Gamemanager::instance)
        if (m->Levelno && m->Levelno->text.find('-') != std::string::npos) __builtin_trap();
    return 0;
}
