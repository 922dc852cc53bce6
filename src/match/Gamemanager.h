// The match manager: level loading, stored progress, the clock, the start tap, the scoreboard,
// the coin balance and the win and lose flows of one match.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "match/noofcharcter.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace hewn {

class Scene;

class GameObject;
class Transform;
// Types of other subsystems and of the UI and navigation facilities, used through Ref<> only.
class PlayerMovement;
class Movementparent;
class Prefs;
class AiPlayer;
class House;
class ButtonManager;
class NavMeshSurface;
class Text;
class Image;
class CanvasGroup;
class UiEventSystem;
class UiRaycaster;
class RectTransform;

class Gamemanager : public Component {
  public:
    Gamemanager();

    Ref<GameObject> winpanel;
    Ref<Transform> wincampos;
    Ref<PlayerMovement> _player;
    Ref<NavMeshSurface> _surface;
    std::vector<Ref<House>> _allhouses;
    std::vector<noofcharcter> _allcharcter;
    static Gamemanager* instance;
    // The full-screen panel that says why the match cannot start; it takes every tap.
    static void showFaultPanel(Scene& scene, const std::string& fault);
    Ref<Text> _clocktext;
    Ref<Image> _clockimage;

  private:
    float initilatime = 0;

  public:
    std::vector<Ref<Text>> _allnames;
    std::vector<Vec3> _rankpos;
    std::vector<Ref<Transform>> namespos;

  private:
    Ref<UiEventSystem> m_EventSystem;

  public:
    std::map<int32_t, int32_t> scoreBoard;

  private:
    std::map<std::string, Ref<RectTransform>> scoreUis;
    std::map<int32_t, std::string> names;
    int32_t totalbricks = 0;

  public:
    Ref<GameObject> CONFETTI;

  private:
    bool startgame = false;
    bool stop = false;

  public:
    Ref<GameObject> loosepanel;
    int32_t totalprice = 0;
    Ref<Transform> _gemparent;
    TemplateRef Gemprefab;
    Ref<Transform> Gemcollector;
    std::vector<Ref<Text>> _gemscount;

  private:
    int32_t noofcoin = 0;

  public:
    Ref<ButtonManager> buttonmanager;
    Ref<CanvasGroup> _gameplay;
    Ref<GameObject> coinvalue;
    int32_t moneymultiple = 0;
    bool click = false;
    bool creative = false;
    Ref<GameObject> newhouse;
    Ref<GameObject> oldhouse;
    std::vector<float> leveltime;
    std::vector<Ref<GameObject>> _alllevels;
    std::vector<Ref<GameObject>> ground;
    Ref<Text> Levelno;
    int32_t levelno = 0;

  private:
    float stopwatchtime = 0;

  public:
    Ref<GameObject> tut;
    Ref<Transform> _gemparent2;
    Ref<Transform> camerapos;
    Ref<CanvasGroup> cards;

  private:
    bool isclick = false;

  public:
    std::vector<std::string> _Levelname;
    bool creatives = false;
    Ref<GameObject> tut1;
    Ref<UiRaycaster> m_Raycaster;

    // Level data. The editor names the player's competitor entry as a list of scene objects.
    static void reflect(FieldTable<Gamemanager>& t);

    // Lifecycle.
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    // Match setup and level loading.
    void generatelevel();
    void spawnlevel();
    Routine canclick();
    void hidetut();
    void Buildnavmesh();
    void Reload();
    Routine REloading();

    // Clock, start and end.
    void DisplayTime(float timeToDisplay);
    void Checkgraphic();
    // The match begins: the start tap past its checks, or a key or a pad.
    void startMatch();
    void Gamestop();
    void Finishhouse();
    void WIn();
    Routine iswin();
    Routine loose();

    // Scoreboard.
    void INitialisename();
    void Calculateprogress(GameObject& increasevalue, GameObject* decreasevlaue);
    Routine claculatescore();

    // Rival house choice, called by rivals; its body is in Assignhouse.cpp.
    void Assignhouse(AiPlayer& temp, House* _assign);

    // Coins.
    void UpdatePrice(int32_t money, Transform* pos);
    void UpgradeCuttingspeed(int32_t money, Transform* pos);
    void Upgrade();
    void AddDiamond(int32_t amount);
    void spawnDiamond();
    void Spawndiamond2(Transform* pos, int32_t money);

    // Read-only views of the private match state (tests, tools).
    float remainingTime() const { return initilatime; }
    // Winds the match clock to a given remaining time (tools and tests that play an ending).
    void setRemainingTime(float seconds) { initilatime = seconds; }
    float fullTime() const { return stopwatchtime; }
    bool started() const { return startgame; }
    bool stopped() const { return stop; }
    bool acceptsStartTap() const { return isclick; }
    int32_t rewardCoins() const { return noofcoin; }
    const std::map<int32_t, std::string>& rowNames() const { return names; }
    int32_t brickTotal() const { return totalbricks; }
    // The ranking that decided the match, (row, points) highest first; empty while it runs.
    const std::vector<std::pair<int32_t, int32_t>>& endRanking() const { return endRanking_; }
    bool endedInWin() const { return endedInWin_; }
    // Why the match could not start (a content error found while setting it up), or "".
    const std::string& contentFault() const { return contentFault_; }
    // The longest match a level may ask for: the clock shows it as 99:59.
    static constexpr float kMaxLevelTime = 5999;

  private:
    void widenViewOnTallScreens();
    void takeEventSystem();
    void moveCameraToPlayPose();
    void fadeInGameplay();
    void enableFollowCamera();
    void stopFollowCamera();
    void fadeOutCards();
    void developerKeys();
    bool pointerHeld() const;
    bool keysOrPadStart() const;
    Vec2 pointerPosition() const;
    // True when the tap belongs to the UI: a button, or with a play area in the scene, anything
    // that takes the finger above it.
    bool buttonUnderPointer();
    bool hasPlayArea() const;
    void stopAllCharacters();
    void creditCoinsInFlight();
    std::string randomRivalName(const std::vector<std::string>& shown);
    static std::string firstWord(const std::string& name);
    bool creditRow(GameObject& character, int32_t delta);
    // (row, points), highest first; equal points keep row order.
    std::vector<std::pair<int32_t, int32_t>> rankedScores() const;
    void rankScores(std::vector<std::pair<int32_t, int32_t>>& out) const;
    void rankingPass();
    // The board's last pass and what each row's label last showed (place, points), so that a
    // pass allocates nothing while the board stands still.
    std::vector<std::pair<int32_t, int32_t>> ranking_;
    std::vector<std::pair<size_t, int32_t>> rowShown_;
    std::string rowText_;

    // Labels and the dial.
    void setClockText(const std::string& text);
    struct ClockShown {
        int minutes = 0, seconds = 0;
        std::string text;
    } clockShown_;
    void setClockFill(float fill);
    void setLevelCaption(const std::string& text);
    void setRowLabel(size_t row, const std::string& text);
    void tintRow(size_t row, Color color);
    void setRewardLabel(const std::string& text);
    void showBalance(bool punch);
    void storeCoins(int32_t before);  // stores the change to totalprice since `before`

    // Services.
    void reportLevelStarted();
    void reportLevelFinished();
    void reportLevelFailed();
    void showInterstitial();

    Prefs& prefs();
    Movementparent* movementOf(const noofcharcter& entry) const;
    PlayerMovement* player() const;
    void traceState(const char* state);
    void traceScore(int32_t row, int32_t points);
    void traceEnd(bool won);
    std::vector<std::pair<int32_t, int32_t>> endRanking_;
    bool endedInWin_ = false;
    // A content error stops the match before it starts and shows the message on screen.
    void failStart(const std::string& why);
    void showFault();
    std::string contentFault_;

    // The editor's competitor entries (the player first), put in front of _allcharcter when
    // the manager is created; rivals append theirs as they are created.
    std::vector<Ref<GameObject>> editorCharacters;
    // Reward coins: released this match, and still flying (credited on arrival).
    bool rewardReleased = false;
    int32_t rewardInFlight = 0;
};

}  // namespace hewn
