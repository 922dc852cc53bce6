// Tree blocks stack on the shipped game: a strike takes the lowest block and the blocks above
// drop onto what remains, and a tree revived by the tree manager stands as a neat column and
// stays so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/physics/Collider.h"
#include "support/GameOnAssets.h"
#include "world/Attackorb.h"
#include "world/Treemanager.h"

namespace {

using namespace hewn;
using hewn::test::GameOnAssets;
using hewn::test::GameSetup;

constexpr float kTolerance = 0.05f;

// What is wrong with the tree's standing blocks as a column on its stump, or "".
std::string columnFault(const Attackorb& orb) {
    const Vec3 root = orb.transform().parent()->position();
    struct Block {
        Vec3 centre;
        float height;
    };
    std::vector<Block> blocks;
    for (size_t i = static_cast<size_t>(orb.removedBlocks()); i < orb.tree.size(); ++i) {
        GameObject* b = orb.tree[i].get();
        if (!b || !b->activeInHierarchy()) return "block " + std::to_string(i) + " is missing";
        // The block's first child is its physical piece.
        Transform& piece = b->transform().child(0);
        auto* box = piece.gameObject().getComponent<BoxCollider>();
        if (!box) return "block " + std::to_string(i) + " has no box";
        blocks.push_back({piece.transformPoint(box->center), box->size.y * piece.lossyScale().y});
    }
    std::sort(blocks.begin(), blocks.end(),
              [](const Block& a, const Block& b) { return a.centre.y < b.centre.y; });
    float floor = root.y;  // the bottom block stands on the ground
    for (size_t k = 0; k < blocks.size(); ++k) {
        const Block& b = blocks[k];
        const std::string which = "block " + std::to_string(k) + " from the bottom";
        if (std::fabs(b.centre.x - root.x) > kTolerance ||
            std::fabs(b.centre.z - root.z) > kTolerance)
            return which + " is off the trunk by (" + std::to_string(b.centre.x - root.x) + ", " +
                   std::to_string(b.centre.z - root.z) + ")";
        const float bottom = b.centre.y - b.height / 2;
        if (std::fabs(bottom - floor) > kTolerance)
            return which + " has its bottom " + std::to_string(bottom - floor) +
                   " m off what it should stand on";
        floor = bottom + b.height;
    }
    return "";
}

TEST(TreeColumn, CutBlocksDropOntoWhatRemainsAndARevivedTreeStaysAColumn) {
    // Before the start tap nobody moves, while the tree manager keeps its cycle.
    GameOnAssets g(GameSetup{.level = 0, .seed = 1, .prefs = {}, .overrides = {}});
    g.seconds(1);
    auto* trees = g->scene().findObjectOfType<Treemanager>();
    ASSERT_TRUE(trees && !trees->treespawn.empty());
    // The tree with the most blocks.
    Attackorb* orb = nullptr;
    for (const Ref<GameObject>& root : trees->treespawn) {
        auto* o = root ? root->getComponentInChildren<Attackorb>() : nullptr;
        if (o && (!orb || o->tree.size() > orb->tree.size())) orb = o;
    }
    ASSERT_TRUE(orb && orb->tree.size() >= 3);
    EXPECT_EQ(columnFault(*orb), "") << "as planted";

    // Strike after strike, each a moment after the last.
    const size_t blocks = orb->tree.size();
    for (size_t hit = 1; hit < blocks; ++hit) {
        orb->deletetree();
        g.seconds(0.5);
        EXPECT_EQ(columnFault(*orb), "") << "after strike " << hit;
    }
    orb->deletetree();
    ASSERT_FALSE(orb->canhit) << "the last strike did not fell it";

    // With no position left to plant at, the manager's next round revives the felled tree.
    trees->treepos.clear();
    for (int f = 0; f < 6 * 60 && !orb->canhit; ++f) g.step();
    ASSERT_TRUE(orb->canhit) << "the felled tree was not revived";
    for (int quarter = 1; quarter <= 30 * 4; ++quarter) {
        g.seconds(0.25);
        ASSERT_EQ(columnFault(*orb), "") << quarter / 4.0 << " s after the revival";
    }
}

}  // namespace
