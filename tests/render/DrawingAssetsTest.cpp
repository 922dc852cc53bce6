// Materials and models as data: every shipped file reads cleanly, a bad one is reported by file
// and field and still leaves something to draw, and a renderer's own copy leaves the shared
// material alone. No GL here.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/GameObject.h"
#include "platform/render/MaterialLibrary.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSetup.h"
#include "platform/render/Renderer.h"
#include "support/TestEngine.h"

using namespace hewn;
using namespace hewn::test;

// The material and mesh libraries report problems to a Log and still return something usable, so
// these tests judge a read by the log as well as by the result. The shipped files share one log
// that must stay empty, while each broken file gets a log and libraries of its own. The last test
// goes through MeshRenderer to see when a material is shared and when it is a private copy.
TEST(DrawingAssets, EveryShippedMaterialAndModelReadsCleanly) {
    Log log;
    MaterialLibrary materials(sourceAssets(), log);
    MeshLibrary meshes(sourceAssets(), log);
    int files = 0;
    for (const char* dir : {"materials", "models"})
        for (const auto& e : std::filesystem::directory_iterator(sourceAssets() / dir)) {
            if (e.path().extension() != ".json") continue;
            // Libraries take names relative to the root and without extension, so
            // materials/Wall.json is asked for as materials/Wall.
            std::string name = std::string(dir) + "/" + e.path().stem().string();
            SCOPED_TRACE(name);
            // A broken model still comes back as a box with indices, so the index count alone
            // proves little; read errors of both kinds show up in the log check at the end.
            if (std::string(dir) == "materials")
                materials.get(name);
            else
                EXPECT_GT(meshes.get(name)->indices.size(), 0u);
            ++files;
        }
    // Without a minimum, empty folders would pass with nothing checked.
    EXPECT_GT(files, 10);
    // The message is only evaluated when the check fails, so front() is not called on an empty
    // history.
    EXPECT_TRUE(log.history().empty()) << log.history().front();
}

TEST(DrawingAssets, BadFilesNameTheFileAndTheField) {
    TempDir dir;
    dir.write("materials/Bad.json", R"({"color": "red"})");
    dir.write("materials/Queue.json", R"({"renderQueue": 2.5})");
    dir.write("models/Bad.json", R"({"parts": [{"mesh": "box", "scale": [1, 2]}]})");
    // A model that names itself as a part would be expanded without end if the library did not
    // notice the loop.
    dir.write("models/Loop.json", R"({"parts": [{"mesh": "models/Loop"}]})");
    struct Case {
        const char* name;
        const char* expect;
    };
    // Each text is only a fragment of the logged message. A list element is named with its index,
    // as in parts[0].scale, and the last name is refused although no such file was written.
    const Case cases[] = {{"materials/Bad", "Bad.json: field \"color\""},
                          {"materials/Queue", "Queue.json: field \"renderQueue\""},
                          {"materials/Missing", "Missing.json: material file not found"},
                          {"models/Bad", "Bad.json: field \"parts[0].scale\""},
                          {"models/Loop", "contains itself"},
                          {"models/../x", "mesh \"models/../x\""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new log for each case makes sure that the last entry belongs to this file.
        Log log;
        MaterialLibrary materials(dir.path, log);
        MeshLibrary meshes(dir.path, log);
        if (std::string(c.name).starts_with("materials/")) {
            MaterialPtr m = materials.get(c.name);
            ASSERT_TRUE(m);
            EXPECT_EQ(m->color(), (Color{1, 1, 1, 1}));  // drawn plain white
        } else {
            EXPECT_GT(meshes.get(c.name)->indices.size(), 0u);  // drawn as a box
        }
        // This has to stop the test, because back() on an empty history is undefined.
        ASSERT_FALSE(log.history().empty());
        EXPECT_NE(log.history().back().find(c.expect), std::string::npos) << log.history().back();
    }
}

TEST(DrawingAssets, ARenderersOwnMaterialIsACopyMadeOnce) {
    auto e = makeEngine(nullptr, sourceAssets());
    addRenderSystems(*e);
    GameObject& a = e->scene().createObject("A");
    GameObject& b = e->scene().createObject("B");
    auto& ra = a.addComponent<MeshRenderer>();
    auto& rb = b.addComponent<MeshRenderer>();
    ra.materials = rb.materials = {"materials/Wall"};
    // Asking for the same name twice must give the same object, not two equal ones.
    ASSERT_EQ(ra.sharedMaterial(), rb.sharedMaterial());
    MaterialPtr own = ra.material();
    EXPECT_EQ(ra.material(), own);
    own->setColor({1, 0, 0, 0.3f});
    EXPECT_NE(rb.sharedMaterial()->color(), own->color());
    // Assigning a shared material drops the copy; the next material() copies the new one.
    ra.setSharedMaterial(rb.sharedMaterial());
    // The variable own still holds the old copy, so the new one cannot reuse its address and the
    // comparison is meaningful.
    EXPECT_NE(ra.material(), own);
    EXPECT_EQ(ra.material()->color(), rb.sharedMaterial()->color());
}
