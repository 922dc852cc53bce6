// Cost of one tween update pass: many moves, punches and coin-style sequences at once, and a
// frame of animators with clip events.
#include <benchmark/benchmark.h>

#include "platform/animation/AnimationController.h"
#include "platform/animation/AnimationSetup.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/tween/TweenSetup.h"
#include "platform/tween/Tweens.h"

namespace {

// Times the tween and animator systems alone by calling their afterRoutines directly, leaving the
// rest of the frame out of the measurement. Both benchmarks add their system to a fresh engine,
// fill the scene and run one full untimed frame before the loop. The tween benchmark then stops
// the clock, whereas the animator one leaves it as it is.
void BM_TweenPass(benchmark::State& state) {
    hewn::EngineConfig cfg;
    cfg.assets = HEWN_SOURCE_ASSETS;
    hewn::Engine engine(cfg, nullptr);
    hewn::Tweens& tw = hewn::addTweens(engine);
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        hewn::GameObject& o = engine.scene().createObject("t" + std::to_string(i));
        float f = static_cast<float>(i);
        // The kinds take equal shares: 300 objects give 100 moves, 100 punches and 100 sequences
        // of three tweens each.
        switch (i % 3) {
            case 0:
                tw.move(o.transform(), {f, 1, 2}, 1.0f);
                break;
            case 1:
                tw.punchScale(o.transform(), {0.2f, 0.2f, 0.2f}, 1.0f, 10, 1);
                break;
            default:
                tw.sequence()
                    .append(
                        tw.moveLocal(o.transform(), {f, 100, 0}, 1.0f).setEase(hewn::Ease::OutBack))
                    .append(tw.move(o.transform(), {0, 0, 0}, 1.0f))
                    .join(tw.scale(o.transform(), 0.5f, 1.0f));
        }
    }
    // One frame of 1/60 s leaves the one-second tweens partway through before time is stopped.
    stepEngine(engine, 1.0 / 60);
    engine.time().deltaTime = 0;  // every pass evaluates them all, none ever ends
    for (auto _ : state) tw.afterRoutines(engine);
    state.counters["tweens"] = static_cast<double>(tw.activeCount());
}
BENCHMARK(BM_TweenPass)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

// Sits beside each Animator to receive its clip events and count them.
class Relay : public hewn::Component {
  public:
    int strikes = 0;
    void hitno() { ++strikes; }
    // Makes the method callable by name; the string is what callers look up, so it must stay the
    // same if the method is renamed.
    static void reflect(hewn::FieldTable<Relay>& t) { t.operation("hitno", &Relay::hitno); }
};

void BM_AnimatorPass(benchmark::State& state) {
    // The registry is filled before the engine is built, because the engine takes it in its
    // constructor.
    auto reg = std::make_shared<hewn::ComponentRegistry>();
    hewn::registerAnimationComponents(*reg);
    reg->add<Relay>("Relay");
    hewn::EngineConfig cfg;
    cfg.assets = HEWN_SOURCE_ASSETS;
    hewn::Engine engine(cfg, reg);
    hewn::AnimatorSystem& sys = hewn::addAnimation(engine);
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        hewn::GameObject& o = engine.scene().createObject("figure" + std::to_string(i));
        o.addComponent<Relay>();
        auto& a = o.addComponent<hewn::Animator>();
        a.controller = "animators/Character";
        // The two flags together repeat every six figures: 0 has both, 2 and 4 only Attack, 3 only
        // Move, 1 and 5 neither. The pass thus covers a mix of states.
        a.setBool("Attack", i % 2 == 0);
        a.setBool("Move", i % 3 == 0);
    }
    stepEngine(engine, 1.0 / 60);
    for (auto _ : state) sys.afterRoutines(engine);  // strikes keep firing: the clips loop
    state.counters["animators"] = n;
}
BENCHMARK(BM_AnimatorPass)->Arg(30)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace
