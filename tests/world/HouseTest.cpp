// Houses: the match house's blocks and reveals, the storeyed house's counting, storeys,
// completion, next tile and weight, and filling a tile.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "WorldScene.h"
#include "match/Gamemanager.h"
#include "platform/content/Prefs.h"
#include "platform/core/EngineHost.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "world/Floor.h"
#include "world/House.h"
#include "world/Newhouse.h"

using namespace hewn;

namespace {

// Builds houses tile by tile in a bare world engine and calls their methods directly, with no
// characters walking about. A Newhouse gets one flat list of hidden tiles, a House gets storeys
// whose tiles each carry a Floor. After building, a test runs a frame so that the components start
// and find each other, then makes its calls and checks counters, scores, log lines and scales. The
// match is reached through the static Gamemanager::instance, which is cleared after each test.
class HouseTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    // The order of these members matters: the initializer uses dir for the prefs, and builder is
    // created in this engine's scene.
    std::unique_ptr<Engine> engine = makeEngineWithPrefs();
    GameObject& builder = engine->scene().createObject("Builder");

    std::unique_ptr<Engine> makeEngineWithPrefs() {
        auto e = test::makeWorldEngine();
        // Prefs live in the test's own directory, so nothing saved by one test is seen by another.
        EngineHost(*e).setPrefs(std::make_unique<Prefs>(dir.path / "prefs"));
        return e;
    }
    // The static pointer outlives the engine that holds the manager; left set, it would dangle
    // into the next test.
    void TearDown() override { Gamemanager::instance = nullptr; }

    Gamemanager& match(std::vector<GameObject*> competitors) {
        return test::quietMatch(*engine, competitors);
    }
    // Rows follow the order of the competitors given to match, so the builder, passed first, is
    // row 0.
    int points(const Gamemanager& gm, int row) const { return gm.scoreBoard.at(row); }

    Newhouse& newhouse(int tiles) {
        GameObject& o = engine->scene().createObject("Newhouse");
        auto& h = o.addComponent<Newhouse>();
        for (int i = 0; i < tiles; ++i) {
            GameObject& t =
                engine->scene().createObject("Tile" + std::to_string(i), &o.transform());
            // Tiles start hidden because being revealed is what the tests look for.
            t.setActive(false);
            h.floor.push_back(t.ref());
        }
        return h;
    }

    // A storeyed house; storey k has tiles[k] tiles, each with a Floor. Upper storeys start hidden.
    House& house(std::vector<int> tiles) {
        GameObject& o = engine->scene().createObject("House");
        auto& h = o.addComponent<House>();
        for (size_t k = 0; k < tiles.size(); ++k) {
            GameObject& storey = engine->scene().createObject("Storey", &o.transform());
            buildingparts part;
            // The height at which the storey comes to rest: 0 for the ground storey, 3 for the
            // next, 6 for the one above.
            part.initvalue = 3.0f * static_cast<float>(k);
            part.parts = storey.ref();
            for (int i = 0; i < tiles[k]; ++i) {
                GameObject& t = engine->scene().createObject("Tile", &storey.transform());
                t.addComponent<Floor>();
                part._chunks.push_back(t.ref());
            }
            if (k > 0) storey.setActive(false);
            h._Parts.push_back(std::move(part));
        }
        return h;
    }
    static Floor& tile(House& h, size_t storey, size_t i) {
        return *h._Parts[storey]._chunks[i]->getComponent<Floor>();
    }
    // Whole lines are compared, so looking for "5" does not count a line "15".
    int linesWith(const std::string& text) const {
        auto& h = engine->log().history();
        return static_cast<int>(std::count(h.begin(), h.end(), text));
    }
};

TEST_F(HouseTest, TwelveTilesInBlocksOfFiveGoOutAtZeroFiveAndTenThenNone) {
    Newhouse& h = newhouse(12);
    ASSERT_EQ(h.multiplie, 5);
    std::vector<int32_t> handed;
    auto note = [&](int32_t i) { handed.push_back(i); };
    struct Case {
        int32_t tile;  // -1: none
        int32_t indexAfter;
    };
    // The index moves on by a whole block at each call, even past the end: the third block starts
    // at 10 with only tiles 10 and 11 left, and the call that finds nothing still takes the index
    // from 15 to 20.
    const Case cases[] = {{0, 5}, {5, 10}, {10, 15}, {-1, 20}};
    for (const Case& c : cases) {
        Ref<Transform> t = h.getpart(note);
        EXPECT_EQ(h.index, c.indexAfter);
        if (c.tile < 0) {
            EXPECT_FALSE(t);
        } else {
            ASSERT_TRUE(t);
            EXPECT_EQ(t.get(), &h.floor[static_cast<size_t>(c.tile)]->transform());
        }
    }
    EXPECT_EQ(handed, (std::vector<int32_t>{0, 5, 10}));  // no call for the exhausted house
    EXPECT_FALSE(h.getpart(nullptr));
}

TEST_F(HouseTest, RevealingBlocksScoresATileEachAndTheLastTileEndsTheMatch) {
    Gamemanager& gm = match({&builder});
    Newhouse& h = newhouse(12);
    // The match and the house have to start before a reveal can score.
    test::frames(*engine, 1);
    struct Case {
        int32_t start;
        int total;  // builder's points afterwards
        bool ended;
    };
    // Points follow the tiles really shown, so the block at 10 adds 2 and not 5, giving 12. That
    // is also the whole list, which ends the match.
    const Case cases[] = {{0, 5, false}, {5, 10, false}, {10, 12, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("block at " + std::to_string(c.start));
        h.Changefloor(c.start, &builder, Color{1, 0, 0, 1});
        EXPECT_EQ(points(gm, 0), c.total);
        EXPECT_EQ(gm.stopped(), c.ended);
        EXPECT_EQ(linesWith(std::to_string(c.start)), 1);
    }
    // No frame has run since the reveals, so tiles of all three blocks are still at their starting
    // fifth of full size.
    for (auto& t : h.floor) {
        EXPECT_TRUE(t->activeSelf());
        EXPECT_TRUE(approx(t->transform().localScale(), Vec3::one() * 0.2f));
    }
    // Growth carries on to full size although the match has already ended.
    test::frames(*engine, 14);
    for (auto& t : h.floor) EXPECT_TRUE(approx(t->transform().localScale(), Vec3::one()));
}

TEST_F(HouseTest, AStoreyedHouseRegistersAndSumsItsTiles) {
    Gamemanager& gm = match({&builder});
    House& h = house({2, 3});
    // The house finds the manager, adds itself to its list, counts its 2 + 3 tiles and links each
    // Floor back during this first frame.
    test::frames(*engine, 1);
    ASSERT_EQ(gm._allhouses.size(), 1u);
    EXPECT_EQ(gm._allhouses[0].get(), &h);
    EXPECT_EQ(h._manager.get(), &gm);
    EXPECT_EQ(h.totalnoofbrick, 5);
    EXPECT_EQ(tile(h, 0, 1).house(), &h);
}

TEST_F(HouseTest, CheckchunksRaisesTheNextStoreyAndReportsCompletionOnce) {
    std::string tracePath = (dir.path / "trace.jsonl").string();
    // The trace is opened before the match is made, so it covers the whole of it.
    ASSERT_TRUE(engine->trace().open(tracePath));
    Gamemanager& gm = match({&builder});
    House& h = house({2, 3});
    GameObject& splash = engine->scene().createObject("Splash");
    // The splash is required here: without one a full house does not report its completion.
    h._splash = splash.addComponent<ParticleEffect>().ref<ParticleEffect>();
    test::frames(*engine, 1);
    GameObject& upper = *h._Parts[1].parts;

    // Each call counts one tile. increasetile counts within the current storey and index is that
    // storey: after the first call 1 of 2 is filled, and the second fills it, sets increasetile
    // back to 0 and moves index to 1.
    h.checkchunks(&builder);
    EXPECT_EQ(h.index, 0);
    EXPECT_EQ(h.increasetile, 1);
    h.checkchunks(&builder);
    EXPECT_EQ(h.index, 1);
    EXPECT_EQ(h.increasetile, 0);
    EXPECT_TRUE(upper.activeSelf());
    test::frames(*engine, 14);
    // The new storey is shown at once but takes some frames to rise to its initvalue of 3.
    EXPECT_FLOAT_EQ(upper.transform().localPosition().y, 3.0f);

    // Three more calls fill the upper storey, bringing the total to 2 + 3 = 5.
    for (int i = 0; i < 3; ++i) h.checkchunks(&builder);
    EXPECT_TRUE(h.complete());
    EXPECT_TRUE(h.completionReported());
    EXPECT_TRUE(h._splash->isPlaying());
    EXPECT_TRUE(gm.stopped());  // the player alone wins by finishing the house
    EXPECT_EQ(h.totaltilefilled, 5);

    // A complete house ignores further counting.
    h.checkchunks(&builder);
    EXPECT_EQ(h.Check(), nullptr);
    EXPECT_EQ(h.totaltilefilled, 5);
    // An index equal to the number of storeys stands for a finished house; the extra calls leave
    // it there.
    EXPECT_EQ(h.index, 2);
    // Closed before it is read back, so that everything written is in the file.
    engine->trace().close();
    std::ifstream in(tracePath);
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    size_t ends = 0;
    // Counts each quoted "ended" in the trace. Exactly one shows that the calls made after
    // completion did not end the match again.
    for (size_t at = text.find("\"ended\""); at != std::string::npos;
         at = text.find("\"ended\"", at + 1))
        ++ends;
    EXPECT_EQ(ends, 1u);
}

TEST_F(HouseTest, WithoutASplashAHouseNeverReportsCompletion) {
    Gamemanager& gm = match({&builder});
    House& h = house({1});
    test::frames(*engine, 1);
    // Its only tile is filled, so the house is complete, yet the report that would stop the match
    // is not sent.
    h.checkchunks(&builder);
    EXPECT_TRUE(h.complete());
    EXPECT_FALSE(h.completionReported());
    EXPECT_FALSE(gm.stopped());
}

TEST_F(HouseTest, CheckHandsOverTheNextStoreysFirstTileButNotAfterTheLast) {
    House& h = house({2, 2});
    test::frames(*engine, 1);
    GameObject& upper = *h._Parts[1].parts;
    // Check counts a tile just as checkchunks does, and returns a tile only when that count
    // finishes a storey with another above it. With storeys of 2 and 2 that is the second call
    // alone.
    EXPECT_EQ(h.Check(), nullptr);         // storey not yet full
    EXPECT_EQ(h.Check(), &tile(h, 1, 0));  // storey 0 done: first tile of storey 1
    EXPECT_FALSE(upper.activeSelf());      // Check neither shows nor raises it
    EXPECT_EQ(h.Check(), nullptr);
    EXPECT_EQ(h.Check(), nullptr);  // the last tile of the last storey
    EXPECT_TRUE(h.complete());
    EXPECT_FALSE(h.completionReported());
    EXPECT_EQ(h.Check(), nullptr);  // and a complete house stays put
    EXPECT_EQ(h.totaltilefilled, 4);
}

TEST_F(HouseTest, ReturnnextPrefersAFreeTileOfTheCurrentStoreyThenAnyoneElsesTile) {
    GameObject& other = engine->scene().createObject("Other");
    House& h = house({2, 2});
    test::frames(*engine, 1);
    // With the first tile taken, the next free one in the same storey is tile 1.
    tile(h, 0, 0).isused = true;
    EXPECT_EQ(h.returnnext(&builder).get(), &tile(h, 0, 1).transform());

    // Now no tile is free and the builder owns them all, so one tile changed to another owner is
    // the only possible answer.
    for (size_t s = 0; s < 2; ++s)
        for (size_t i = 0; i < 2; ++i) {
            tile(h, s, i).isused = true;
            tile(h, s, i).character = builder.ref();
        }
    tile(h, 1, 1).character = other.ref();
    // The house still stands at storey 0, so this shows that the search for someone else's tile
    // goes on into the upper storeys.
    EXPECT_EQ(h.returnnext(&builder).get(), &tile(h, 1, 1).transform());
    tile(h, 1, 1).character = builder.ref();
    EXPECT_FALSE(h.returnnext(&builder));
    // For the other character all four tiles are foreign, and the first in order is returned.
    EXPECT_EQ(h.returnnext(&other).get(), &tile(h, 0, 0).transform());
}

TEST_F(HouseTest, WeightFollowsShareAndEmptinessAndAnAllOwnedHouseScoresMinus200) {
    GameObject& other = engine->scene().createObject("Other");
    struct Case {
        const char* what;
        int filled;
        int owned;
        float weight;
        const char* log1;
        const char* log2;
    };
    // The weight is the builder's percentage of the filled tiles plus half the percentage of the
    // house still empty. With 4 of 10 filled out of 40 that is 40 + 75 / 2 = 77.5. Nothing filled
    // counts as a full share: 100 + 50 = 150. Owning all 40 logs 100 + 0 but returns -200. The log
    // strings are "weight1" or "weight2" followed directly by the number, so "weight1100" means
    // 100.
    const Case cases[] = {{"nothing filled", 0, 0, 150.0f, "weight1100", "weight2150"},
                          {"4 of 10 filled", 10, 4, 77.5f, "weight140", "weight277.5"},
                          {"all 40 owned", 40, 40, -200.0f, "weight1100", "weight2100"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case adds a house to the same engine; clearing the history keeps the line counts
        // to this case.
        engine->log().clearHistory();
        House& h = house({25, 15});
        test::frames(*engine, 1);
        ASSERT_EQ(h.totalnoofbrick, 40);
        // The counter is set directly, without going through checkchunks, so no storey is raised
        // and nothing completes.
        h.totaltilefilled = c.filled;
        int given = 0;
        for (auto& storey : h._Parts)
            for (auto& t : storey._chunks)
                if (given < c.owned) {
                    t->getComponent<Floor>()->character = builder.ref();
                    ++given;
                } else if (given < c.filled) {
                    t->getComponent<Floor>()->character = other.ref();
                }
        EXPECT_FLOAT_EQ(h.CalculateWeight(&builder), c.weight);
        // The result is also kept in _value.
        EXPECT_FLOAT_EQ(h._value, c.weight);
        EXPECT_EQ(linesWith(c.log1), 1);
        EXPECT_EQ(linesWith(c.log2), 1);
    }
    // A house without tiles has no share to work out and gets the same -200 as one the builder
    // owns entirely.
    House& empty = house({});
    test::frames(*engine, 1);
    EXPECT_FLOAT_EQ(empty.CalculateWeight(&builder), -200.0f);
}

TEST_F(HouseTest, FillingATileTakesTheBuildersMaterialUnlessCreative) {
    for (bool creative : {false, true}) {
        SCOPED_TRACE(creative ? "creative" : "builder's material");
        Gamemanager& gm = match({&builder});
        test::frames(*engine, 1);
        gm.creative = creative;

        GameObject& t = engine->scene().createObject("Tile");
        Floor& f = t.addComponent<Floor>();
        GameObject& panel = engine->scene().createObject("Panel", &t.transform());
        GameObject& solid = engine->scene().createObject("Solid", &t.transform());
        solid.setActive(false);
        auto& rend = solid.addComponent<MeshRenderer>();
        // A second renderer below the first checks that the new material reaches the children too,
        // not just _rend.
        auto& inner =
            engine->scene().createObject("Inner", &solid.transform()).addComponent<MeshRenderer>();
        auto original = std::make_shared<Material>("Wood");
        // Both renderers share one material, so comparing pointers later tells whether it was
        // replaced.
        rend.setSharedMaterial(original);
        inner.setSharedMaterial(original);
        f.transparentpanel = panel.ref();
        f.floor = solid.ref();
        f._rend = rend.ref<MeshRenderer>();
        auto red = std::make_shared<Material>("Red");
        red->setColor(Color{1, 0, 0, 1});
        // The score is checked as a difference from here, whatever the match started with.
        const int before = points(gm, 0);

        f.Changefloor(&builder, red);
        EXPECT_EQ(points(gm, 0), before + 1);
        EXPECT_FALSE(panel.activeSelf());
        EXPECT_TRUE(solid.activeSelf());
        EXPECT_TRUE(approx(solid.transform().localScale(), Vec3::one() * 0.2f));
        if (!creative) {
            // The fade runs on the renderer's own copy. Run on the shared material, it would turn
            // everything else using that material white as well.
            EXPECT_EQ(rend.material()->color(), (Color{1, 1, 1, 1}));  // fades in from white
            EXPECT_EQ(red->color(), (Color{1, 0, 0, 1}));              // the shared one untouched
        }
        // More frames than the block test needs, because the colour has to finish its fade as well
        // as the tile its growth.
        test::frames(*engine, 31);
        EXPECT_TRUE(approx(solid.transform().localScale(), Vec3::one()));
        for (MeshRenderer* r : {&rend, &inner}) {
            if (creative) {
                EXPECT_EQ(r->sharedMaterial(), original);
            } else {
                // The "(Instance)" suffix shows that each renderer holds a copy made from the
                // builder's material.
                EXPECT_EQ(r->material()->name(), "Red (Instance)");
                EXPECT_EQ(r->material()->color(), (Color{1, 0, 0, 1}));
            }
        }
        // Switched off so that this manager does not run beside the one the next pass creates.
        gm.gameObject().setActive(false);
    }
}

TEST_F(HouseTest, SpawncolliderShowsTheCollidersWhenThereAreAny) {
    GameObject& t = engine->scene().createObject("Tile");
    Floor& f = t.addComponent<Floor>();
    f.Spawncollider();  // none: nothing happens
    GameObject& blockers = engine->scene().createObject("Blockers");
    // Hidden first, so that being active afterwards can only come from the call.
    blockers.setActive(false);
    f.colliders = blockers.ref();
    f.Spawncollider();
    EXPECT_TRUE(blockers.activeSelf());
}

}  // namespace
