// The follow camera on the shipped game sees the player through what stands in the way: a tree's
// crown, the tiles of a house; each comes back solid once the player has moved on.
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "presentation/CameraMovement.h"
#include "support/GameOnAssets.h"
#include "world/Attackorb.h"
#include "world/Newhouse.h"

using namespace hewn;

namespace {

bool faded(MeshRenderer& r) {
    MaterialPtr m = r.material();
    return m && m->renderQueue() == kQueueTransparent;
}

struct Occluder {
    const char* name;
    const char* what;
    // The renderer that hides the player and where the player stands behind it.
    MeshRenderer* (*pick)(test::GameOnAssets&);
};

MeshRenderer* crown(test::GameOnAssets& game) {
    auto orbs = game->scene().findObjectsOfType<Attackorb>();
    return orbs.empty() || !orbs.front()->top ? nullptr
                                              : orbs.front()->top->getComponent<MeshRenderer>();
}

MeshRenderer* roofTile(test::GameOnAssets& game) {
    Newhouse* house = game.movementOf(0)->_newhouse.get();
    if (!house) return nullptr;
    GameObject& eave = *house->floor.back();  // shown, as if the house were built
    eave.setActive(true);
    return eave.getComponentInChildren<MeshRenderer>();
}

class CameraFade : public ::testing::TestWithParam<Occluder> {};

TEST_P(CameraFade, WhatHidesThePlayerFadesAndComesBack) {
    test::GameOnAssets game;
    game.startMatch();
    MeshRenderer* occluder = GetParam().pick(game);
    ASSERT_TRUE(occluder);
    auto* follow = game->scene().findObjectOfType<CameraMovement>();
    ASSERT_TRUE(follow && follow->enabled());
    Transform& player = game.movementOf(0)->transform();

    // Just beyond the occluder, seen from the camera.
    Vec3 away = follow->offset();
    away.y = 0;
    const Vec3 at = occluder->transform().position();
    const Vec3 behind = Vec3{at.x, 0, at.z} + away.normalized() * 1.5f;
    auto standAt = [&](Vec3 p) {
        for (int i = 0; i < 90; ++i) {  // the camera eases after it
            player.setPosition(p);
            game.step();
        }
    };
    standAt(behind);
    EXPECT_TRUE(faded(*occluder)) << GetParam().what << " hides the player and is not faded";

    standAt(behind + Vec3{8, 0, 0});
    EXPECT_FALSE(faded(*occluder)) << GetParam().what << " stays faded";
}

INSTANTIATE_TEST_SUITE_P(Occluders, CameraFade,
                         ::testing::Values(Occluder{"Crown", "a tree crown", crown},
                                           Occluder{"House", "the house's eaves", roofTile}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
