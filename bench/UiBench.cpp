// Cost of the UI hit test under a point on a screen-sized canvas full of controls, as the start
// tap runs it every frame the finger is held.
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSetup.h"
#include "platform/ui/UiSystem.h"

namespace {

// Fills a canvas with cards, each an image with a button and a text label as its child, and times
// raycastAll at one fixed point. The engine runs one untimed frame after the cards are made and
// before the first query. Nothing changes between queries, so each searches the same layout.
void BM_UiHitTest(benchmark::State& state) {
    auto reg = std::make_shared<hewn::ComponentRegistry>();
    hewn::registerUiComponents(*reg);
    hewn::EngineConfig cfg;
    cfg.assets = HEWN_SOURCE_ASSETS;
    hewn::Engine engine(cfg, reg);
    hewn::UiSystem& ui = hewn::addUi(engine);
    hewn::GameObject& canvas = engine.scene().createObject("Canvas");
    canvas.addComponent<hewn::Canvas>();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        hewn::GameObject& card = engine.scene().createObject("card", &canvas.transform());
        auto& r = card.addComponent<hewn::RectTransform>();
        r.sizeDelta = {120, 80};
        // Eight columns 130 apart and rows 90 apart: i = 19 is column 3, row 2, at (-60, -720).
        // Cards of 120 x 80 thus keep a gap of 10. Rows wrap after 20, so 160 cards fill the grid
        // exactly and more would stack on earlier ones.
        r.setAnchoredPosition(
            {static_cast<float>((i % 8) * 130 - 450), static_cast<float>((i / 8) % 20 * 90 - 900)});
        card.addComponent<hewn::Image>();
        card.addComponent<hewn::Button>();
        hewn::GameObject& label = engine.scene().createObject("label", &card.transform());
        label.addComponent<hewn::RectTransform>().sizeDelta = {100, 40};
        label.addComponent<hewn::Text>().text = "LVL 1";
    }
    stepEngine(engine, 1.0 / 60);
    // Summing the hits and handing the total to DoNotOptimize keeps the compiler from dropping the
    // queries.
    size_t hits = 0;
    for (auto _ : state) hits += ui.raycastAll({540, 960}).size();
    benchmark::DoNotOptimize(hits);
    // Each card counts twice, for its Image and its label's Text: 40 cards give 80.
    state.counters["graphics"] = 2.0 * n;
}
BENCHMARK(BM_UiHitTest)->Arg(40)->Arg(160)->Unit(benchmark::kMicrosecond);

}  // namespace
