// Material set-ups really change the picture: an opaque wall hides what stands behind it, the
// same wall switched to the transparent set-up lets it show, switched back it hides it again.
#include "render/RenderFixture.h"

using namespace hewn;
using namespace hewn::test;

namespace {
// The two set-ups the follow camera switches between.
void setTransparent(Material& m) {
    m.setInt("_SrcBlend", 1);
    m.setInt("_DstBlend", 10);
    m.setInt("_ZWrite", 0);
    m.disableKeyword("_ALPHATEST_ON");
    m.disableKeyword("_ALPHABLEND_ON");
    m.enableKeyword("_ALPHAPREMULTIPLY_ON");
    m.setRenderQueue(3000);
}
void setOpaque(Material& m) {
    m.setInt("_SrcBlend", 1);
    m.setInt("_DstBlend", 0);
    m.setInt("_ZWrite", 1);
    m.disableKeyword("_ALPHATEST_ON");
    m.disableKeyword("_ALPHABLEND_ON");
    m.disableKeyword("_ALPHAPREMULTIPLY_ON");
    m.setRenderQueue(-1);
}
}  // namespace

using BlendSetup = RenderFixture;

TEST_F(BlendSetup, WallHidesThenShowsThenHidesWhatIsBehind) {
    box({0, 0, 4}, {1.5f, 1.5f, 1.5f}, {1, 0.1f, 0.1f, 1});  // red, behind
    MeshRenderer& wall = box({0, 0, 0}, {3, 3, 0.3f}, {0.1f, 0.2f, 1, 1});
    // The wall fades through its own copy; the shared material stays as it was.
    MaterialPtr shared = wall.sharedMaterial();
    MaterialPtr own = wall.material();
    ASSERT_NE(own, shared);
    Color c = own->color();
    c.a = 0.3f;
    own->setColor(c);

    struct Step {
        const char* name;
        void (*apply)(Material&);
        bool redShows;
    };
    const Step steps[] = {{"opaque", setOpaque, false},
                          {"transparent", setTransparent, true},
                          {"opaque again", setOpaque, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.apply(*own);
        Rgb p = atWorld(draw(), {0, 0, 0});
        if (s.redShows) {
            EXPECT_GT(p.r, p.b + 40);
        } else {
            EXPECT_GT(p.b, p.r + 40);
        }
    }
    EXPECT_EQ(shared->renderQueue(), kQueueGeometry);
    EXPECT_FALSE(shared->isKeywordEnabled("_ALPHAPREMULTIPLY_ON"));
}

TEST_F(BlendSetup, TransparentObjectsBlendFarthestFirst) {
    // Added nearest first: drawing order must come from the distance, not the scene order.
    auto fade = [](MeshRenderer& r) {
        Material& m = *r.material();
        m.setInt("_SrcBlend", 5);
        m.setInt("_DstBlend", 10);
        m.setInt("_ZWrite", 0);
        m.enableKeyword("_ALPHABLEND_ON");
        m.setRenderQueue(3000);
    };
    fade(box({0, 0, 0}, {2, 2, 0.1f}, {1, 0, 0, 0.5f}, true));
    fade(box({0, 0, 2}, {2, 2, 0.1f}, {0, 1, 0, 0.5f}, true));
    Rgb p = atWorld(draw(), {0, 0, 0});
    // Red over (green over black): red 0.5, green 0.25.
    EXPECT_NEAR(p.r, 128, 12);
    EXPECT_NEAR(p.g, 64, 12);
}
