// libFuzzer target: scene and template text through the loader, with every game component type.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/GameComponents.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"

namespace {
hewn::Engine& engine() {
    static auto reg = [] {
        auto r = std::make_shared<hewn::ComponentRegistry>();
        hewn::registerAllComponents(*r);
        return r;
    }();
    static hewn::Engine e(hewn::EngineConfig{.assets = HEWN_SOURCE_ASSETS,
                                             .seed = 1,
                                             .screenWidth = 1080,
                                             .screenHeight = 1920,
                                             .dpi = 401},
                          reg);
    return e;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto& e = engine();
    for (bool scene : {true, false}) {
        try {
            auto proto = e.resources().parse("fuzz/Input", text, scene);
            // A file that passes the checks must also place without trouble.
            if (scene)
                hewn::EngineHost(e).instantiateScene(*proto);
            else
                e.instantiate(*proto);
            e.scene().unloadAll();
        } catch (const hewn::LoadError&) {
        }
    }
    return 0;
}
