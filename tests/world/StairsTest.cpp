// A flight of stairs built from one stair, and the navigation rebuild a level asks for.
#include <gtest/gtest.h>

#include "WorldScene.h"
#include "platform/content/Prefs.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/EngineHost.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/Navigation.h"
#include "platform/navigation/NavigationSetup.h"
#include "platform/physics/Collider.h"
#include "world/Attackorb.h"
#include "world/Stairs.h"
#include "world/buildnavemesh.h"

using namespace hewn;

namespace {

// Runs world components in small engines and checks what they leave in the scene after a frame.
// Stairs must place its copies of one stair at even steps, and build none for a count of zero or
// less. Cloning a tree must give a copy whose references stay within itself, and buildnavemesh
// must get a navigation mesh built for a level that arrives once the match is running. Each engine
// is made afresh, so no objects carry over between cases.
TEST(StairsTest, ThreeStairsRiseAndRunFromTheOriginal) {
    auto engine = test::makeWorldEngine();
    GameObject& flight = test::objectAt(*engine, "Flight", {1, 0, 0});
    GameObject& stair = test::objectAt(*engine, "Stair", {2, 1, 3}, &flight.transform());
    // The quarter turn tells the stair's own axes from the world's: the copies are still expected
    // to run along world z, while keeping this rotation.
    stair.transform().setRotation(Quat::euler({0, 90, 0}));
    auto& box = stair.addComponent<BoxCollider>();
    box.size = {1, 0.5f, 1};
    // The maker stays inactive while its fields are filled, so Stairs first runs with all of them
    // set.
    GameObject& maker = test::inactiveObject(*engine, "Stairs");
    auto& s = maker.addComponent<Stairs>();
    s.stair = stair.transformRef();
    s.noofstair = 3;
    s.yoffset = 0.5f;
    s.zoofset = 1;
    maker.setActive(true);
    test::frames(*engine, 1);

    std::vector<GameObject*> copies;
    // Copies are looked for beside the original, under the same parent, and the original is left
    // out by its address.
    for (Transform* c : flight.transform().children())
        if (&c->gameObject() != &stair) copies.push_back(&c->gameObject());
    // The count is of copies, not counting the original. The loop below indexes three of them, so
    // a wrong number has to stop the test here.
    ASSERT_EQ(copies.size(), 3u);
    // Copy i sits i times the two offsets away from the original: for i = 2 that is 2 x 0.5 = 1 up
    // and 2 x 1 = 2 along z. Copy 0 lands exactly on the original.
    const Vec3 offsets[] = {{0, 0, 0}, {0, 0.5f, 1}, {0, 1, 2}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(
            approx(copies[i]->transform().position(), stair.transform().position() + offsets[i]));
        EXPECT_LT(angleBetween(copies[i]->transform().rotation(), stair.transform().rotation()),
                  0.01f);
        auto* copyBox = copies[i]->getComponent<BoxCollider>();
        ASSERT_NE(copyBox, nullptr);
        EXPECT_TRUE(approx(copyBox->size, box.size));
    }
}

TEST(StairsTest, NoStairsAreBuiltForACountOfZeroOrLess) {
    for (int32_t n : {0, -2}) {
        auto engine = test::makeWorldEngine();
        GameObject& stair = test::objectAt(*engine, "Stair", {0, 0, 0});
        auto& s = engine->scene().createObject("Stairs").addComponent<Stairs>();
        s.stair = stair.transformRef();
        s.noofstair = n;
        // Counted once the stair and its maker exist, so only objects made during the frame can
        // change it, whatever their parent.
        const size_t before = engine->scene().objects().size();
        test::frames(*engine, 1);
        EXPECT_EQ(engine->scene().objects().size(), before);
    }
}

TEST(StairsTest, ACopiedTreePointsAtItsOwnBlocks) {
    auto engine = test::makeWorldEngine();
    GameObject& tree = engine->instantiate(*engine->resources().loadTemplate("templates/Tree5"));
    Pose at{{5, 0, 0}, Quat::identity()};
    // The source is a live tree, not the template, so its references already point at real
    // objects. Any that the clone failed to redirect would still lead into the first tree and fail
    // the isChildOf checks.
    GameObject& copy = SceneLoader::clone(*engine, tree, &at, nullptr);
    Attackorb* orb = copy.getComponentInChildren<Attackorb>();
    ASSERT_NE(orb, nullptr);
    ASSERT_EQ(orb->tree.size(), 5u);
    for (auto& b : orb->tree) EXPECT_TRUE(b->transform().isChildOf(copy.transform()));
    EXPECT_TRUE(orb->parent->isChildOf(copy.transform()));
    EXPECT_TRUE(orb->externalcollider->transform().isChildOf(copy.transform()));
    // The copy was posed at x = 5, so its top block must stand there too.
    EXPECT_FLOAT_EQ(orb->top->transform().position().x, 5.0f);
}

TEST(BuildnavemeshTest, ALevelPlacedAfterTheMatchStartsGetsItsMeshBuilt) {
    test::TempDir dir;
    auto engine = test::makeWorldEngine();
    // Prefs go to the test's own temporary folder, which is declared before the engine and so
    // outlives it.
    EngineHost(*engine).setPrefs(std::make_unique<Prefs>(dir.path / "prefs"));
    Navigation& nav = addNavigation(*engine);
    GameObject& player = engine->scene().createObject("Player");
    Gamemanager& gm = test::quietMatch(*engine, {&player});
    gm._surface = engine->scene()
                      .createObject("Surface")
                      .addComponent<NavMeshSurface>()
                      .ref<NavMeshSurface>();
    // A frame with nothing to walk on comes first, so the mesh found at the end can only come from
    // the level added later.
    test::frames(*engine, 1);
    ASSERT_FALSE(nav.hasNavMesh());  // nothing walkable yet

    GameObject& level = engine->scene().createObject("Level");
    auto& ground =
        engine->scene().createObject("Ground", &level.transform()).addComponent<BoxCollider>();
    ground.size = {20, 1, 20};
    // Added last, when the ground is already in place under the level for the build to find.
    level.addComponent<buildnavemesh>();
    test::frames(*engine, 1);
    EXPECT_TRUE(nav.hasNavMesh());
}

}  // namespace
