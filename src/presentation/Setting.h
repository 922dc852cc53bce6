// The settings panel: three process-wide display switches, and scene loading for the UI.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace hewn {

class Toggle;  // UI facility

class Setting : public Component {
  public:
    // Shared by every scene for the life of the process; never stored.
    static inline bool outline = false;
    Ref<GameObject> panel;
    static inline bool newhouses = false;
    static inline bool texture = false;
    Ref<Toggle> newhousetoggle;
    Ref<Toggle> texturetoggle;

    static void reflect(FieldTable<Setting>& t);

    void start() override;

    void Showpanel();
    void hidepanel();
    void Setoutline(bool _val);
    void _newhouse(bool val);
    void istexture(bool val);
    void Loadscene(std::string level);
    void reload();

  private:
    // The tutorial hint hidden while the panel is open, shown again when it closes.
    Ref<GameObject> hiddenTut_;
};

}  // namespace hewn
