// The settings panel: the player's Sound, Music, Vibration and Camera shake switches and the
// language (stored, applied at once), the three process-wide display switches (shown with the
// developer keys only), and scene loading for the UI. Opened during a match, the panel pauses it
// until closed.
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
    Ref<GameObject> dim;  // the dimming behind the open panel
    static inline bool newhouses = false;
    static inline bool texture = false;
    Ref<Toggle> newhousetoggle;
    Ref<Toggle> texturetoggle;
    Ref<Toggle> outlinetoggle;
    // The display switches' group: a player would not know what they mean.
    Ref<GameObject> devgroup;
    Ref<Toggle> soundtoggle;
    Ref<Toggle> musictoggle;
    Ref<Toggle> vibrationtoggle;
    Ref<Toggle> shaketoggle;

    // Preference keys of the player's switches: 1 on (the default), 0 off.
    static constexpr const char* kSoundKey = "sound";
    static constexpr const char* kMusicKey = "music";
    static constexpr const char* kVibrationKey = "vibration";
    static constexpr const char* kShakeKey = "camerashake";
    // Whether the stored switch lets the camera shake.
    static bool cameraShakeOn(Engine& engine);

    static void reflect(FieldTable<Setting>& t);

    void awake() override;
    void start() override;

    void Showpanel();
    void hidepanel();
    void Setoutline(bool _val);
    void _newhouse(bool val);
    void istexture(bool val);
    void Setsound(bool on);
    void Setmusic(bool on);
    void Setvibration(bool on);
    void Setshake(bool on);
    // The language switch: on to the next language, stored with the switches.
    void Nextlanguage();
    void Loadscene(std::string level);
    void reload();

  private:
    bool stored(const char* key) const;
    void store(const char* key, bool on);
    // The tutorial hint hidden while the panel is open, shown again when it closes.
    Ref<GameObject> hiddenTut_;
    bool pausedMatch_ = false;  // the panel paused the match and resumes it on closing
};

}  // namespace hewn
