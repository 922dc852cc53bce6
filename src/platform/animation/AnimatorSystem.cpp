// The animation system: animators by registration, controllers by name.
#include "platform/animation/AnimatorSystem.h"

#include <algorithm>

#include "platform/animation/AnimationSetup.h"
#include "platform/animation/Animator.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/core/Scene.h"

namespace hewn {

void AnimatorSystem::add(Animator& a) {
    for (auto& r : animators_)
        if (r.get() == &a) return;
    animators_.push_back(a.ref<Animator>());
}

void AnimatorSystem::remove(Animator& a) {
    for (auto& r : animators_)
        if (r.get() == &a) r.reset();  // swept after the pass
}

std::shared_ptr<const AnimationController> AnimatorSystem::controller(Engine& engine,
                                                                      std::string_view name) {
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    auto c = AnimationController::load(engine.resources(), name);
    cache_.emplace(std::string(name), c);
    return c;
}

void AnimatorSystem::afterRoutines(Engine& engine) {
    double dt = engine.time().deltaTime;
    // Animators enabled by an event during this pass start next frame.
    for (size_t i = 0, n = animators_.size(); i < n; ++i) {
        Animator* a = animators_[i].get();
        if (a && a->isActiveAndEnabled()) a->advance(dt);
    }
    std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
}

AnimatorSystem& addAnimation(Engine& engine) {
    if (AnimatorSystem* existing = engine.system<AnimatorSystem>()) return *existing;
    AnimatorSystem& s = EngineHost(engine).addSystem(std::make_unique<AnimatorSystem>());
    // Animators enabled before the system existed have not joined it.
    for (Animator* a : engine.scene().findObjectsOfType<Animator>()) s.add(*a);
    return s;
}

void registerAnimationComponents(ComponentRegistry& registry) {
    registry.add<Animator>("Animator");
}

}  // namespace hewn
