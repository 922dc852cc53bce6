// Advances every active animator once a frame (after the tweens, before the late ticks) and
// keeps each controller file parsed once.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationController.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Ref.h"

namespace hewn {

class Animator;
class ComponentRegistry;
class Engine;

class AnimatorSystem : public EngineSystem {
  public:
    void add(Animator& a);
    void remove(Animator& a);
    // Parsed once per name. Throws LoadError.
    std::shared_ptr<const AnimationController> controller(Engine& engine, std::string_view name);

    void afterRoutines(Engine& engine) override;
    int order() const override { return 10; }  // after the tweens

  private:
    std::vector<Ref<Animator>> animators_;
    std::map<std::string, std::shared_ptr<const AnimationController>, std::less<>> cache_;
};

// Animator.
void registerAnimationComponents(ComponentRegistry& registry);

}  // namespace hewn
