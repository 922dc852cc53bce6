// Finding the objects of a type: creation order across concrete types (and for components added
// later to older objects), base-type queries, and what the filters leave out.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Scene.h"
#include "support/TestEngine.h"

namespace {

using hewn::Component;
using hewn::GameObject;
using hewn::test::frames;

struct Base : Component {
    int id = 0;
};
struct Left : Base {};
struct Right : Base {};
struct Other : Component {};

std::vector<int> ids(const std::vector<Base*>& found) {
    std::vector<int> out;
    for (const Base* b : found) out.push_back(b->id);
    return out;
}

TEST(SceneQuery, BaseTypesComeInCreationOrderAcrossConcreteTypesAndLateAdditions) {
    auto engine = hewn::test::makeEngine();
    hewn::Scene& scene = engine->scene();
    GameObject& a = scene.createObject("a");
    GameObject& b = scene.createObject("b");
    GameObject& c = scene.createObject("c");
    b.addComponent<Right>().id = 2;
    a.addComponent<Left>().id = 1;
    c.addComponent<Left>().id = 4;
    b.addComponent<Other>();
    a.addComponent<Right>().id = 10;  // later, on the oldest object: still first in order
    frames(*engine, 1);

    EXPECT_EQ(ids(scene.findObjectsOfType<Base>()), (std::vector<int>{1, 10, 2, 4}));
    const std::vector<Left*> lefts = scene.findObjectsOfType<Left>();
    EXPECT_EQ(ids({lefts.begin(), lefts.end()}), (std::vector<int>{1, 4}));
    EXPECT_EQ(scene.findObjectOfType<Base>()->id, 1);
    EXPECT_EQ(scene.findObjectsOfType<Other>().size(), 1u);

    // A caller's buffer is refilled, not appended to.
    std::vector<Base*> buffer{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    scene.findObjectsOfType(buffer);
    EXPECT_EQ(ids(buffer), (std::vector<int>{1, 10, 2, 4}));
}

TEST(SceneQuery, InactiveDisabledAndDestroyedAreLeftOutUnlessAsked) {
    auto engine = hewn::test::makeEngine();
    hewn::Scene& scene = engine->scene();
    GameObject& off = scene.createObject("off");
    GameObject& on = scene.createObject("on");
    GameObject& gone = scene.createObject("gone");
    off.addComponent<Left>().id = 1;
    Left& disabled = on.addComponent<Left>();
    disabled.id = 2;
    on.addComponent<Right>().id = 3;
    gone.addComponent<Left>().id = 4;
    frames(*engine, 1);
    off.setActive(false);
    disabled.setEnabled(false);
    scene.destroy(gone);

    EXPECT_EQ(ids(scene.findObjectsOfType<Base>()), (std::vector<int>{3}));
    EXPECT_EQ(ids(scene.findObjectsOfType<Base>(true)), (std::vector<int>{1, 2, 3}));
    // The object's first Base is the disabled one, so the object does not count.
    EXPECT_EQ(scene.findObjectOfType<Base>(), nullptr);
    frames(*engine, 1);  // the destroyed object is freed; the index must not hold it
    EXPECT_EQ(ids(scene.findObjectsOfType<Base>(true)), (std::vector<int>{1, 2, 3}));
    GameObject& fresh = scene.createObject("fresh");
    fresh.addComponent<Left>().id = 5;
    EXPECT_EQ(ids(scene.findObjectsOfType<Base>()), (std::vector<int>{3, 5}));
}

}  // namespace
