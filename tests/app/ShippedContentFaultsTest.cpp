// hewn validate on the shipped content with one fault laid over a copy: each switches off
// something a player relies on, and each gives its line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "support/EditedAssets.h"
#include "support/HewnRun.h"
#include "support/TestEngine.h"

namespace {

using nlohmann::json;

// The first object named `name` anywhere under `objects`.
json* findObject(json& objects, const std::string& name) {
    // Searches depth first, looking at an object before its children, so an outer match wins over
    // a nested one. The result points into the caller's tree and must not be used once the array
    // holding it has grown or shrunk. Null means that no object has the name.
    for (json& o : objects) {
        if (o.value("name", "") == name) return &o;
        if (o.contains("children"))
            if (json* found = findObject(o["children"], name)) return found;
    }
    return nullptr;
}

struct Fault {
    const char* what;
    // Edits the parsed scene in place. The edits use what findObject returns without a null check,
    // so they rely on the shipped scene keeping these object names.
    std::function<void(json& scene)> apply;
    const char* line;  // a part of the line validate must print
};

TEST(ShippedContentFaults, EachFaultInTheGameSceneFailsValidate) {
    const Fault faults[] = {
        {"the play area takes no press",
         [](json& scene) {
             json* stick = findObject(scene["objects"], "Joystick");
             for (json& c : (*stick)["components"])
                 if (c["type"] == "Image") c["raycastTarget"] = false;
         },
         "object 'Canvas/Joystick': component Joystick: has no Image with 'raycastTarget' on"},
        {"the play area lies over the controls",
         [](json& scene) {
             json* canvas = findObject(scene["objects"], "Canvas");
             json& children = (*canvas)["children"];
             // The play area is expected to be the canvas's first child. It is copied before the
             // erase, which would otherwise destroy it, and then goes back in as the last child.
             json stick = children[0];
             children.erase(children.begin());
             children.push_back(stick);
         },
         "whose controls it would take the taps of"},
        {"the knob stands beside its ring",
         [](json& scene) {
             json* stick = findObject(scene["objects"], "Joystick");
             json& ring = (*stick)["children"][0];
             // The knob is copied out first because erasing the ring's children destroys it. The
             // push_back comes last, since it may reallocate the array that ring refers into.
             json knob = ring["children"][0];
             ring.erase("children");
             (*stick)["children"].push_back(knob);
         },
         "component Joystick: field 'handle': is not inside the ring"},
        {"the owner signs keep clear of nothing",
         [](json& scene) {
             json* signs = findObject(scene["objects"], "Signs");
             // The field stays but its list becomes empty, so the fault is a list that names
             // nothing and not a missing key.
             for (json& c : (*signs)["components"])
                 if (c["type"] == "HouseSigns") c["keepClear"] = json::array();
         },
         "component HouseSigns: field 'keepClear': names no HUD to keep clear of"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        // Each fault is applied to the game scene in a call of its own, so the rows do not add up.
        hewn::test::HewnRun r = hewn::test::validateEdited("scenes/Game.json", f.apply);
        EXPECT_NE(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(f.line), std::string::npos) << r.out;
    }
}

}  // namespace
