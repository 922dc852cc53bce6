// Settings panel: the player's switches, the process-wide display switches and scene loading
// for the UI.
#include "presentation/Setting.h"

#include "match/Gamemanager.h"
#include "platform/audio/Audio.h"
#include "platform/content/Prefs.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Haptics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Strings.h"
#include "platform/ui/Toggle.h"

namespace hewn {

void Setting::reflect(FieldTable<Setting>& t) {
    t.field("panel", &Setting::panel)
        .field("dim", &Setting::dim)
        .field("newhousetoggle", &Setting::newhousetoggle)
        .field("texturetoggle", &Setting::texturetoggle)
        .field("outlinetoggle", &Setting::outlinetoggle)
        .field("devgroup", &Setting::devgroup)
        .field("soundtoggle", &Setting::soundtoggle)
        .field("musictoggle", &Setting::musictoggle)
        .field("vibrationtoggle", &Setting::vibrationtoggle)
        .field("shaketoggle", &Setting::shaketoggle)
        .operation("Showpanel", &Setting::Showpanel)
        .operation("hidepanel", &Setting::hidepanel)
        .operation("Setoutline", &Setting::Setoutline)
        .operation("_newhouse", &Setting::_newhouse)
        .operation("istexture", &Setting::istexture)
        .operation("Setsound", &Setting::Setsound)
        .operation("Setmusic", &Setting::Setmusic)
        .operation("Setvibration", &Setting::Setvibration)
        .operation("Setshake", &Setting::Setshake)
        .operation("Nextlanguage", &Setting::Nextlanguage)
        .operation("Loadscene", &Setting::Loadscene)
        .operation("reload", &Setting::reload);
}

bool Setting::stored(const char* key) const {
    return !engine().hasPrefs() || engine().prefs().getInt(key, 1) != 0;
}

bool Setting::cameraShakeOn(Engine& engine) {
    return !engine.hasPrefs() || engine.prefs().getInt(kShakeKey, 1) != 0;
}

void Setting::store(const char* key, bool on) {
    if (engine().hasPrefs()) engine().prefs().setInt(key, on ? 1 : 0);
}

void Setting::Nextlanguage() {
    Strings* strings = engine().system<Strings>();
    if (!strings) return;
    const Language& next = strings->next();
    strings->choose(next.code);
    if (engine().hasPrefs()) engine().prefs().setInt(Strings::kPrefKey, next.number);
}

void Setting::awake() {
    // Before any start: the scene's first music and pulses already follow the stored switches.
    if (Audio* a = engine().system<Audio>()) {
        a->setSoundOn(stored(kSoundKey));
        a->setMusicOn(stored(kMusicKey));
    }
    if (Haptics* h = engine().system<Haptics>()) h->setEnabled(stored(kVibrationKey));
}

void Setting::start() {
    if (newhousetoggle) newhousetoggle->setIsOn(newhouses);
    if (texturetoggle) texturetoggle->setIsOn(texture);
    // Shown as it is; setting it must not reload the scene again.
    if (outlinetoggle) outlinetoggle->setIsOnWithoutNotify(outline);
    if (devgroup) devgroup->setActive(engine().devKeys());
    if (soundtoggle) soundtoggle->setIsOnWithoutNotify(stored(kSoundKey));
    if (musictoggle) musictoggle->setIsOnWithoutNotify(stored(kMusicKey));
    if (vibrationtoggle) vibrationtoggle->setIsOnWithoutNotify(stored(kVibrationKey));
    if (shaketoggle) shaketoggle->setIsOnWithoutNotify(stored(kShakeKey));
    // Every control of the scene clicks when pressed; the panels are still closed here.
    Engine* e = &engine();
    for (Button* b : scene().findObjectsOfType<Button>(true))
        b->onClick.addListener([e] { playSound(*e, "button"); });
    for (Toggle* t : scene().findObjectsOfType<Toggle>(true))
        t->onValueChanged.addListener([e] { playSound(*e, "button"); });
}

void Setting::Showpanel() {
    if (dim) dim->setActive(true);
    if (panel) panel->setActive(true);
    // A phone has no Escape key: the open panel is its pause, and the clock waits for it.
    const Gamemanager* g = Gamemanager::instance;
    if (!pausedMatch_ && g && g->started() && !g->stopped() &&
        !engine().pausedBy(Engine::PauseCause::Player)) {
        pausedMatch_ = true;
        engine().setPaused(Engine::PauseCause::Player, true);
    }
    // The open panel owns the screen: the hint under it would point at nothing to do.
    if (Gamemanager* m = Gamemanager::instance; m && m->tut && m->tut->activeSelf()) {
        hiddenTut_ = m->tut;
        m->tut->setActive(false);
    }
}

void Setting::hidepanel() {
    if (panel) panel->setActive(false);
    if (dim) dim->setActive(false);
    if (hiddenTut_) hiddenTut_->setActive(true);
    hiddenTut_.reset();
    if (pausedMatch_) {
        pausedMatch_ = false;
        engine().setPaused(Engine::PauseCause::Player, false);
    }
}

void Setting::Setoutline(bool _val) {
    // Stored first, so that the characters of the reloaded scene pick it up.
    outline = _val;
    reload();
}

void Setting::_newhouse(bool val) {
    newhouses = val;
}

void Setting::istexture(bool val) {
    texture = val;
}

void Setting::Setsound(bool on) {
    store(kSoundKey, on);
    if (Audio* a = engine().system<Audio>()) a->setSoundOn(on);
}

void Setting::Setmusic(bool on) {
    store(kMusicKey, on);
    if (Audio* a = engine().system<Audio>()) a->setMusicOn(on);
}

void Setting::Setvibration(bool on) {
    store(kVibrationKey, on);
    if (Haptics* h = engine().system<Haptics>()) h->setEnabled(on);
}

void Setting::Setshake(bool on) {
    store(kShakeKey, on);
}

void Setting::Loadscene(std::string level) {
    // A resource name: the engine refuses one that leaves assets/ or names no scene, and the
    // current scene goes on.
    engine().loadScene(level);
}

void Setting::reload() {
    const Scene& s = scene();
    if (s.buildIndex() >= 0)
        engine().loadScene(s.buildIndex());
    else
        engine().loadScene(s.name());  // a scene outside the build list reloads by name
}

}  // namespace hewn
