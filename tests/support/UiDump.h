// The UI dump as an input file's "dump ui" writes it, read back in-process: what a layout test
// checks is what the tools see.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "harness/UiTools.h"
#include "platform/core/Engine.h"
#include "support/TestEngine.h"

namespace hewn::test {

// [x, y, w, h] in screen pixels from the top-left corner.
struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    float right() const { return x + w; }
    float bottom() const { return y + h; }
    float cx() const { return x + w / 2; }
    float cy() const { return y + h / 2; }
    bool overlaps(const Box& o) const {
        return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
    }
    bool inside(const Box& o, float slack = 0.5f) const {
        return x >= o.x - slack && y >= o.y - slack && right() <= o.right() + slack &&
               bottom() <= o.bottom() + slack;
    }
    static Box of(const nlohmann::json& r) {
        return {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
    }
};

inline std::ostream& operator<<(std::ostream& o, const Box& b) {
    return o << "[" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << "]";
}

class UiDump {
  public:
    explicit UiDump(Engine& engine) {
        TempDir dir;
        const auto file = (dir.path / "ui.jsonl").string();
        engine.trace().open(file);
        app::dumpUi(engine);
        engine.trace().close();
        std::ifstream in(file);
        std::string line, last;
        while (std::getline(in, line))
            if (!line.empty()) last = line;
        json = nlohmann::json::parse(last);
    }
    // The graphic at this path, if the dump lists it.
    const nlohmann::json* graphic(const std::string& path) const {
        for (const auto& g : json["graphics"])
            if (g["path"] == path) return &g;
        return nullptr;
    }
    bool drawn(const std::string& path) const {
        const nlohmann::json* g = graphic(path);
        return g && (*g)["drawn"].get<bool>();
    }
    std::optional<Box> rect(const std::string& path) const {
        const nlohmann::json* g = graphic(path);
        if (!g) return std::nullopt;
        return Box::of((*g)["rect"]);
    }
    // Whether anything drawn lies at or under this path.
    bool anyDrawnUnder(const std::string& prefix) const {
        for (const auto& g : json["graphics"])
            if (g["drawn"].get<bool>() && g["path"].get<std::string>().rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    std::optional<Box> banner() const {
        if (!json.contains("banner")) return std::nullopt;
        return Box::of(json["banner"]);
    }
    Box screen() const {
        return {0, 0, json["screen"][0].get<float>(), json["screen"][1].get<float>()};
    }
    nlohmann::json json;
};

}  // namespace hewn::test
