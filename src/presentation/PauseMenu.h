// The pause panel: while the game is paused during a match it offers Resume and the settings.
// Escape pauses a running match; before the start tap and after the end nothing runs that a
// player could miss, so a pause there (the window left) shows nothing.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "presentation/Setting.h"  // complete type for the field table

namespace hewn {

class PauseMenu : public Component {
  public:
    Ref<GameObject> panel;
    Ref<Setting> settings;  // its panel opens in place of ours

    static void reflect(FieldTable<PauseMenu>& t);

    void onEnable() override;
    void onDisable() override;
    void update() override;

    void Resume();
    void Opensettings();

  private:
    bool running() const;
    bool settingsOpen() const;
    void refresh();
    void whilePaused();
    int watch_ = 0;
    Ref<GameObject> hiddenTut_;
};

}  // namespace hewn
