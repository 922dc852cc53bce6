// Small helpers for tests: an engine on a fixtures folder, stepped with a fixed frame time.
#pragma once

#include <unistd.h>  // getpid for scratch folder names

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"

namespace hewn::test {

constexpr double kFrame = 1.0 / 60.0;

inline std::filesystem::path fixtures() {
    return HEWN_TEST_FIXTURES;
}
inline std::filesystem::path sourceAssets() {
    return HEWN_SOURCE_ASSETS;
}

inline std::unique_ptr<Engine> makeEngine(std::shared_ptr<ComponentRegistry> reg = nullptr,
                                          std::filesystem::path assets = fixtures()) {
    EngineConfig cfg;
    cfg.assets = std::move(assets);
    cfg.seed = 7;
    return std::make_unique<Engine>(cfg, reg ? reg : std::make_shared<ComponentRegistry>());
}

inline void frames(Engine& e, int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) stepEngine(e, dt);
}

// A scratch folder removed at the end of the test.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        path = std::filesystem::temp_directory_path() /
               ("hewn-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    void write(const std::string& rel, const std::string& text) const {
        auto p = path / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    static int& counter() {
        static int c = 0;
        return c;
    }
};

}  // namespace hewn::test
