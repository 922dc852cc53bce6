// A coin burst: coins fly from a world point to this effect's counter and add to "cash".
#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace hewn {

class GameObject;
class Transform;
class Text;
class Gamemanager;

class GemMagnetEffect : public Component {
  public:
    TemplateRef Gemprefab;
    Ref<GameObject> _gemparent;
    Ref<Transform> Gemcollector;
    Ref<Text> gemText;

  private:
    Ref<Gamemanager> gManager;

  public:
    int32_t gemCount = 0;

    static void reflect(FieldTable<GemMagnetEffect>& t);

    void start() override;
    void spawnDiamond(Vec3 pos, int32_t coinAmount);

  private:
    void spinFirstChild(GameObject& coin, float duration);
    // A screen point (pixels) as a local point of _gemparent's rectangle.
    Vec2 screenToParentPoint(Vec2 screen);
    void arrive(GameObject& coin);
    void showCash();
};

}  // namespace hewn
