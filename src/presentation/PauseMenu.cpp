// Pause panel.
#include "presentation/PauseMenu.h"

#include "match/Gamemanager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"

namespace hewn {

void PauseMenu::reflect(FieldTable<PauseMenu>& t) {
    t.field("panel", &PauseMenu::panel)
        .field("settings", &PauseMenu::settings)
        .operation("Resume", &PauseMenu::Resume)
        .operation("Opensettings", &PauseMenu::Opensettings);
}

void PauseMenu::onEnable() {
    // Paused frames run no ticks: the panel follows the engine through its watcher.
    watch_ = engine().watchPause([this](bool) { refresh(); }, [this] { whilePaused(); });
    refresh();
}

void PauseMenu::onDisable() {
    engine().unwatchPause(watch_);
    watch_ = 0;
}

bool PauseMenu::running() const {
    const Gamemanager* m = Gamemanager::instance;
    return m && m->started() && !m->stopped();
}

bool PauseMenu::settingsOpen() const {
    return settings && settings->panel && settings->panel->activeSelf();
}

void PauseMenu::refresh() {
    // Leaving the window mid-match is the player's pause too: coming back shows the panel until
    // Resume is pressed, so nobody is thrown back into a running match unawares.
    if (engine().pausedBy(Engine::PauseCause::Focus) && running())
        engine().setPaused(Engine::PauseCause::Player, true);
    if (!panel) return;
    const bool show = engine().paused() && running() && !settingsOpen();
    if (panel->activeSelf() == show) return;
    panel->setActive(show);
    // The hint lies over the panel; it comes back with the game.
    Gamemanager* m = Gamemanager::instance;
    if (show && m && m->tut && m->tut->activeSelf()) {
        hiddenTut_ = m->tut;
        m->tut->setActive(false);
    } else if (!show && hiddenTut_ && !settingsOpen()) {
        hiddenTut_->setActive(true);
        hiddenTut_.reset();
    }
}

namespace {
// Escape or the pad's Start pause the match; while paused, B also goes back.
bool pauseAsked(const Input& in) {
    return in.keyPressed(Key::Escape) || in.padButtonPressed(PadButton::Start);
}
}  // namespace

void PauseMenu::update() {
    Input* input = engine().system<Input>();
    if (!input || !pauseAsked(*input) || !running() || engine().paused()) return;
    // Let go of the finger first: the frame before the pause sees the release and stops the
    // player, so the match resumes standing rather than sliding.
    input->injectReleaseAll();
    engine().setPaused(Engine::PauseCause::Player, true);
}

void PauseMenu::whilePaused() {
    if (Input* input = engine().system<Input>();
        input && (pauseAsked(*input) || input->padButtonPressed(PadButton::B))) {
        if (settingsOpen())
            settings->hidepanel();
        else
            Resume();
    }
    refresh();
}

void PauseMenu::Resume() {
    // A click here means the window has the player's attention again.
    engine().setPaused(Engine::PauseCause::Player, false);
    engine().setFocused(true);
}

void PauseMenu::Opensettings() {
    if (settings) settings->Showpanel();
    refresh();
}

}  // namespace hewn
