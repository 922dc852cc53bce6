// What is wrong with the drawn labels of a UI dump: letters out of their own box, or over a
// control they are not part of.
#pragma once

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/UiDump.h"

namespace hewn::test {

// A drawn, full-screen image: a panel's dimming, which takes every press under it.
inline bool dims(const nlohmann::json& g, const Box& screen) {
    return g["kind"] == "image" && g["drawn"].get<bool>() && screen.inside(Box::of(g["rect"]));
}

// What is wrong with the drawn labels: letters out of their own box, or over a control they are
// not part of. A control under a dimming that the label lies over (or the other way round) is
// out of the player's reach while the panel is open, and does not count.
// The drawing order of a dump's graphics and where the dimmings lie in it: two graphics with a
// dimming between them are never both in the player's reach.
struct DimmedOrder {
    explicit DimmedOrder(const UiDump& d) {
        const Box screen = d.screen();
        for (const auto& g : d.json["graphics"]) {
            if (!g.contains("order")) continue;
            order[g["path"].get<std::string>()] = g["order"].get<int>();
            if (dims(g, screen)) dimmings.push_back(g["order"].get<int>());
        }
    }
    bool apart(int a, int b) const {
        return std::any_of(dimmings.begin(), dimmings.end(),
                           [&](int dim) { return std::min(a, b) < dim && dim <= std::max(a, b); });
    }
    bool apart(const std::string& a, const std::string& b) const {
        const auto i = order.find(a), j = order.find(b);
        return i != order.end() && j != order.end() && apart(i->second, j->second);
    }
    std::vector<int> dimmings;
    std::map<std::string, int> order;
};

inline std::vector<std::string> misfits(const UiDump& d) {
    const DimmedOrder layers(d);
    const auto& order = layers.order;
    auto apart = [&](int a, int b) { return layers.apart(a, b); };
    struct Control {
        std::string path;
        Box rect;
        int order;
    };
    std::vector<Control> controls;
    for (const auto& b : d.json["buttons"]) {
        const std::string path = b["path"].get<std::string>();
        if (d.drawn(path)) controls.push_back({path, *d.rect(path), order.at(path)});
    }
    std::vector<std::string> out;
    auto say = [&](const std::string& path, const Box& letters, const std::string& what,
                   const Box& r) {
        std::ostringstream o;
        o << path << " " << letters << " " << what << " " << r;
        out.push_back(o.str());
    };
    for (const auto& g : d.json["graphics"]) {
        if (g["kind"] != "text" || !g["drawn"].get<bool>()) continue;
        const std::string path = g["path"].get<std::string>();
        if (!g.contains("textRect")) {
            out.push_back(path + " laid out without the faces' metrics");
            continue;
        }
        const Box box = Box::of(g["rect"]), letters = Box::of(g["textRect"]);
        if (!letters.inside(box, 1.0f)) say(path, letters, "overflows its box", box);
        for (const Control& c : controls)
            if (path.rfind(c.path + "/", 0) != 0 && !apart(c.order, g["order"].get<int>()) &&
                letters.overlaps(c.rect))
                say(path, letters, "runs over " + c.path, c.rect);
    }
    return out;
}

}  // namespace hewn::test
