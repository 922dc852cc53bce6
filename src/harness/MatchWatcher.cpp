// Match results from outside the game: the board and leaving end panels.
#include "harness/MatchWatcher.h"

#include <cstdlib>
#include <cstring>

#include "harness/UiTools.h"
#include "match/Gamemanager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

namespace hewn::app {

namespace {
// A player reads the panel before tapping.
constexpr double kReadSeconds = 0.5;
// Continue appears once the claimed coins have landed; a player waits for it.
constexpr double kClaimWaitSeconds = 6.0;
// Between two presses of Enter or A on a panel, as a player's thumb would.
constexpr double kConfirmGapSeconds = 0.5;

GameObject* activePanel(const Gamemanager& gm, bool& win) {
    if (gm.winpanel && gm.winpanel->activeInHierarchy()) {
        win = true;
        return gm.winpanel.get();
    }
    if (gm.loosepanel && gm.loosepanel->activeInHierarchy()) {
        win = false;
        return gm.loosepanel.get();
    }
    return nullptr;
}

Button* buttonNamed(GameObject& panel, const std::string& name) {
    for (auto* b : panel.getComponentsInChildren<Button>())
        if (b->gameObject().name() == name) return b;
    return nullptr;
}

long statusKb(const char* field) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            kb = std::strtol(line + n + 1, nullptr, 10);
            break;
        }
    std::fclose(f);
    return kb;
}
}  // namespace

long residentKb() {
    return statusKb("VmRSS");
}
long peakResidentKb() {
    return statusKb("VmHWM");
}

MatchWatcher::MatchWatcher(int matches, bool leavePanels, std::FILE* out)
    : matches_(matches), leavePanels_(leavePanels), out_(out) {
    const char* e = std::getenv("HEWN_MATCH_RSS");
    logMemory_ = e && *e && std::strcmp(e, "0") != 0;
}

std::vector<BoardRow> finalBoard() {
    std::vector<BoardRow> rows;
    Gamemanager* gm = Gamemanager::instance;
    if (!gm) return rows;
    // The ranking the result was decided on; logs still in flight may add points afterwards.
    for (auto& [row, points] : gm->endRanking()) {
        auto it = gm->rowNames().find(row);
        rows.push_back({row, it == gm->rowNames().end() ? "?" : it->second, points});
    }
    return rows;
}

void MatchWatcher::reset() {
    reported_ = false;
    panelSince_ = -1;
    claimed_ = false;
}

void MatchWatcher::endFrame(Engine& engine) {
    Gamemanager* gm = Gamemanager::instance;
    if (lastManager_) {
        // The reward is paid as the panel is left; the run ends when the next scene is up.
        constexpr double kLeaveSeconds = 15;
        if (gm != lastManager_ || engine.time().time - lastSince_ > kLeaveSeconds) {
            engine.requestQuit(0);
            return;
        }
    }
    if (!gm || !gm->stopped()) return;
    bool win = false;
    GameObject* panel = activePanel(*gm, win);
    if (!panel) return;
    if (!reported_) {
        reported_ = true;
        panelSince_ = engine.time().time;
        ++finished_;
        report(engine, win);
        if (logMemory_) reportMemory();
        if (done()) {
            dumpUi(engine);
            if (!leavePanels_) {
                engine.requestQuit(0);
                return;
            }
            lastManager_ = gm;
            lastSince_ = engine.time().time;
        }
    }
    if (leavePanels_) leavePanel(engine, win);
}

void MatchWatcher::report(Engine& engine, bool win) {
    (void)engine;
    if (!out_) return;
    std::fprintf(out_, "match %d: %s\n", finished_, win ? "win" : "lose");
    int rank = 1;
    for (auto& r : finalBoard())
        std::fprintf(out_, "%d. %s - %d pts\n", rank++, r.name.c_str(), r.points);
    std::fflush(out_);
}

void MatchWatcher::reportMemory() const {
    std::fprintf(stderr, "hewn: match %d resident %ld kB peak %ld kB\n", finished_, residentKb(),
                 peakResidentKb());
    std::fflush(stderr);
}

void MatchWatcher::leavePanel(Engine& engine, bool win) {
    Gamemanager* gm = Gamemanager::instance;
    bool w = false;
    GameObject* panel = activePanel(*gm, w);
    double waited = engine.time().time - panelSince_;
    if (!panel || waited < kReadSeconds) return;
    if (device_ != BotDevice::Touch) {
        confirmFocused(engine, *panel);
        return;
    }
    if (win) {
        if (Button* next = buttonNamed(*panel, "Next")) next->click();
        return;
    }
    Button* claim = buttonNamed(*panel, "Claim");
    if (!claimed_ && claim && claim->isActiveAndEnabled() && claim->interactable) {
        claim->click();
        claimed_ = true;
        return;
    }
    Button* cont = buttonNamed(*panel, "Continue");
    bool ready = cont && cont->isActiveAndEnabled() && cont->interactable;
    if (ready || waited > kReadSeconds + kClaimWaitSeconds) {
        if (cont) cont->click();
    }
}

void MatchWatcher::confirmFocused(Engine& engine, GameObject& panel) {
    // The panel puts its focus on its main control (Claim, then Continue once it shows, or
    // Next): Enter or A alone leaves it. Nothing is pressed while the focus is elsewhere.
    double now = engine.time().unscaledTime;
    if (now - lastConfirm_ < kConfirmGapSeconds) return;
    auto* ui = engine.system<UiSystem>();
    UiSelectable* focused = ui ? ui->focus().focused() : nullptr;
    if (!focused) return;
    bool inPanel = false;
    for (Transform* t = &focused->transform(); t; t = t->parent())
        inPanel = inPanel || &t->gameObject() == &panel;
    if (!inPanel) return;
    Input* input = engine.system<Input>();
    if (!input) return;
    if (device_ == BotDevice::Pad) {
        input->injectPadButton(PadButton::A, true);
        input->injectPadButton(PadButton::A, false);
    } else {
        input->injectKey(Key::Return, true);
        input->injectKey(Key::Return, false);
    }
    lastConfirm_ = now;
}

}  // namespace hewn::app
