// Settings panel: the process-wide display switches and scene loading for the UI.
#include "presentation/Setting.h"

#include "match/Gamemanager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Toggle.h"

namespace hewn {

void Setting::reflect(FieldTable<Setting>& t) {
    t.field("panel", &Setting::panel)
        .field("newhousetoggle", &Setting::newhousetoggle)
        .field("texturetoggle", &Setting::texturetoggle)
        .operation("Showpanel", &Setting::Showpanel)
        .operation("hidepanel", &Setting::hidepanel)
        .operation("Setoutline", &Setting::Setoutline)
        .operation("_newhouse", &Setting::_newhouse)
        .operation("istexture", &Setting::istexture)
        .operation("Loadscene", &Setting::Loadscene)
        .operation("reload", &Setting::reload);
}

void Setting::start() {
    if (newhousetoggle) newhousetoggle->setIsOn(newhouses);
    if (texturetoggle) texturetoggle->setIsOn(texture);
}

void Setting::Showpanel() {
    if (panel) panel->setActive(true);
    // The open panel owns the screen: the hint under it would point at nothing to do.
    if (Gamemanager* m = Gamemanager::instance; m && m->tut && m->tut->activeSelf()) {
        hiddenTut_ = m->tut;
        m->tut->setActive(false);
    }
}

void Setting::hidepanel() {
    if (panel) panel->setActive(false);
    if (hiddenTut_) hiddenTut_->setActive(true);
    hiddenTut_.reset();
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
