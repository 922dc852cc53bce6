// The match manager: level loading, stored progress, the clock, the start tap, the scoreboard,
// the coin balance and the win and lose flows of one match.
#include "match/Gamemanager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "characters/Movementparent.h"
#include "characters/PlayerMovement.h"
#include "match/AiNames.h"
#include "platform/audio/Audio.h"
#include "platform/content/Prefs.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/debug/Trace.h"
#include "platform/input/Haptics.h"
#include "platform/input/Input.h"
#include "platform/input/Joystick.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiSystem.h"
#include "presentation/ButtonManager.h"
#include "presentation/CameraMovement.h"
#include "presentation/HouseSigns.h"
#include "presentation/Setting.h"
#include "services/advert.h"
#include "services/analytics.h"
#include "world/House.h"

namespace hewn {

// Set in start() and cleared in onDestroy() only while it still points to the object being
// destroyed, so an older manager going away does not wipe out a newer one.
Gamemanager* Gamemanager::instance = nullptr;

namespace {

// Plain decimal, onto the end of a kept string.
void appendNumber(std::string& out, int64_t v) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, end);
}

// Whole number with at least two digits, "{0:00}".
std::string twoDigits(int v) {
    // Sixteen bytes hold the longest int, ten digits with a minus sign and the ending zero.
    char buf[16];
    // The sign is written apart from the digits so that it does not use up the padding: -5 gives
    // "-05", where "%02d" alone would give "-5".
    std::snprintf(buf, sizeof buf, v < 0 ? "-%02d" : "%02d", v < 0 ? -v : v);
    return buf;
}

// The balance format "F0": a whole number, no separators, a minus sign when negative.
std::string formatF0(int32_t v) {
    return std::to_string(v);
}

// Balances stop at the 32-bit limits: an edited or long-played store must not wrap the player's
// coins into a debt.
int32_t saturated(int64_t v) {
    // The sum must be widened to 64 bits by the caller, before the addition; by the time a 32-bit
    // sum got here it would have overflowed. 2147483647 plus 10 then stays at 2147483647.
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The income price saturates near level 180; a higher stored level comes from an edited store,
// and each reward coin is an object in flight.
constexpr int32_t kMaxIncomeLevel = 1000;
// A purchase shows one flying coin per 10 spent, up to this many.
constexpr int32_t kMaxSpentCoins = 500;

// The result feeds moneymultiple, and through it the number of coins loose() awards, so the limits
// here also bound how many coin objects spawnDiamond() creates.
int32_t storedIncomeLevel(const Prefs& prefs) {
    // A negative level from a damaged store counts as the first one.
    return std::clamp(prefs.getInt("pricelevel"), 0, kMaxIncomeLevel);
}

// The text travels as an exception to failStart(), which logs it and shows it on screen, so the
// field is named as it appears in the level data.
std::string contentError(const std::string& field, const std::string& what) {
    return "Gamemanager: field '" + field + "' " + what;
}

}  // namespace

Gamemanager::Gamemanager() = default;

// The strings are the keys of the level data and must stay as they are even if a member is
// renamed. "_allcharcter" binds to editorCharacters, not to the member of that name; awake() turns
// those objects into scored entries.
void Gamemanager::reflect(FieldTable<Gamemanager>& t) {
    t.field("winpanel", &Gamemanager::winpanel)
        .field("wincampos", &Gamemanager::wincampos)
        .field("_player", &Gamemanager::_player)
        .field("_surface", &Gamemanager::_surface)
        .field("_allhouses", &Gamemanager::_allhouses)
        .field("_allcharcter", &Gamemanager::editorCharacters)
        .field("_clocktext", &Gamemanager::_clocktext)
        .field("_clockimage", &Gamemanager::_clockimage)
        .field("_allnames", &Gamemanager::_allnames)
        .field("namespos", &Gamemanager::namespos)
        .field("CONFETTI", &Gamemanager::CONFETTI)
        .field("loosepanel", &Gamemanager::loosepanel)
        .field("_gemparent", &Gamemanager::_gemparent)
        .field("Gemprefab", &Gamemanager::Gemprefab)
        .field("Gemcollector", &Gamemanager::Gemcollector)
        .field("_gemscount", &Gamemanager::_gemscount)
        .field("buttonmanager", &Gamemanager::buttonmanager)
        .field("_gameplay", &Gamemanager::_gameplay)
        .field("coinvalue", &Gamemanager::coinvalue)
        .field("newhouse", &Gamemanager::newhouse)
        .field("oldhouse", &Gamemanager::oldhouse)
        .field("leveltime", &Gamemanager::leveltime)
        .field("_alllevels", &Gamemanager::_alllevels)
        .field("ground", &Gamemanager::ground)
        .field("Levelno", &Gamemanager::Levelno)
        .field("levelno", &Gamemanager::levelno)
        .field("tut", &Gamemanager::tut)
        .field("_gemparent2", &Gamemanager::_gemparent2)
        .field("camerapos", &Gamemanager::camerapos)
        .field("cards", &Gamemanager::cards)
        .resource("_Levelname", &Gamemanager::_Levelname)
        .field("creatives", &Gamemanager::creatives)
        .field("tut1", &Gamemanager::tut1)
        .field("m_Raycaster", &Gamemanager::m_Raycaster)
        .operation("Reload", &Gamemanager::Reload)
        .operation("spawnDiamond", &Gamemanager::spawnDiamond)
        .operation("WIn", &Gamemanager::WIn)
        .operation("Buildnavmesh", &Gamemanager::Buildnavmesh);
}

// ---------------------------------------------------------------- lifecycle

void Gamemanager::awake() {
    // The editor's entries go first, whatever rivals were created before this manager.
    std::vector<noofcharcter> editorEntries;
    for (auto& c : editorCharacters) editorEntries.push_back(noofcharcter{c, 0});
    // Inserting at the front keeps the player at index 0. Gamestop(), INitialisename() and
    // player() all take row 0 to be the player, so a rival placed there would be named "You" and
    // decide the win.
    _allcharcter.insert(_allcharcter.begin(), editorEntries.begin(), editorEntries.end());
    // Content errors are caught here and kept in contentFault_, which start() and update() test
    // before they touch a level that may be half set up.
    try {
        generatelevel();
        spawnlevel();
    } catch (const std::exception& e) {
        failStart(e.what());
    }
}

void Gamemanager::start() {
    engine().setTargetFrameRate(60);
    widenViewOnTallScreens();
    takeEventSystem();
    instance = this;
    // The steps above run even after a fault; those below need a loaded level.
    if (!contentFault_.empty()) return;
    try {
        // Naming waits for start() so that rivals which registered while the level was being
        // created are counted. It must also come before claculatescore(), which moves rows to the
        // places recorded here.
        INitialisename();
    } catch (const std::exception& e) {
        failStart(e.what());
        return;
    }
    moneymultiple = storedIncomeLevel(prefs());
    startRoutine(claculatescore());
    creative = Setting::texture;
    // The mesh is built after spawnlevel() has put the level into the scene, so that it covers the
    // level's geometry.
    Buildnavmesh();
    startRoutine(canclick());
    playMusic(engine(), "music_calm");
}

void Gamemanager::update() {
    if (!contentFault_.empty()) return;
    developerKeys();
    // While the player steers, the arrows and the d-pad are the player's, not the menus'.
    if (auto* ui = engine().system<UiSystem>()) ui->focus().setPlayerSteers(startgame && !stop);
    if (stop) return;
    float t = initilatime;
    if (startgame) {
        t -= static_cast<float>(engine().time().deltaTime);
        // The last ten seconds tick as each whole second goes.
        if (t > 0 && t < 10 && std::ceil(t) < std::ceil(initilatime)) playSound(engine(), "tick");
        initilatime = t;
    }
    DisplayTime(t);
    if (initilatime < 0) {
        Gamestop();
        setClockText("00:00");
    }
    if (isclick && !startgame && pointerHeld()) Checkgraphic();
    if (isclick && !startgame && keysOrPadStart()) startMatch();
}

bool Gamemanager::keysOrPadStart() const {
    // A move, a key that asks for nothing else, or A that no control took, starts the match
    // as a tap does.
    Input* in = engine().system<Input>();
    return in && (in->moveIntent().length() > 0 || in->plainKeyPressed() ||
                  in->padButtonPressed(PadButton::A));
}

void Gamemanager::onDestroy() {
    if (instance == this) instance = nullptr;
    creditCoinsInFlight();
}

void Gamemanager::creditCoinsInFlight() {
    // Leaving the panel while reward coins still fly must not lose them.
    if (rewardInFlight <= 0 || !engine().hasPrefs()) return;
    const int32_t before = totalprice;
    totalprice = saturated(int64_t{totalprice} + int64_t{10} * rewardInFlight);
    rewardInFlight = 0;
    storeCoins(before);
}

// ---------------------------------------------------------------- level loading

void Gamemanager::generatelevel() {
    // Only the stored balance is loaded here; the level itself comes from spawnlevel().
    totalprice = prefs().getInt("price");
    showBalance(true);
}

void Gamemanager::spawnlevel() {
    int32_t a = levelno;
    if (a < 0) {
        // A damaged store may hold a negative level; it plays as the first one.
        a = std::max(0, prefs().getInt("level"));
        levelno = a;
    }
    const int32_t count = static_cast<int32_t>(_Levelname.size());
    if (count == 0) throw std::runtime_error(contentError("_Levelname", "holds no level"));
    if (a >= count) a = engine().random().range(0, count);
    TemplateRef level = engine().resources().loadTemplate(_Levelname[static_cast<size_t>(a)]);
    if (!creatives) {
        engine().instantiate(*level);
        if (static_cast<size_t>(a) >= ground.size())
            throw std::runtime_error(
                contentError("ground", "has no entry for level index " + std::to_string(a)));
        if (ground[static_cast<size_t>(a)]) ground[static_cast<size_t>(a)]->setActive(true);
    }
    if (static_cast<size_t>(a) >= leveltime.size())
        throw std::runtime_error(
            contentError("leveltime", "has no entry for level index " + std::to_string(a)));
    // A time the clock cannot show (1e38 s overflows its minutes) plays as the longest match.
    const float time = leveltime[static_cast<size_t>(a)];
    initilatime = stopwatchtime = std::isnan(time) ? 0.0f : std::min(time, kMaxLevelTime);
    setLevelCaption(std::to_string(int64_t{levelno} + 1));
}

void Gamemanager::widenViewOnTallScreens() {
    // Both sides are cast before dividing, since integer division would drop the fraction. A 1080
    // by 2400 screen gives 2.22 and gets the wider view; 1080 by 1920 gives 1.78 and keeps the
    // scene's own.
    const float ratio =
        static_cast<float>(engine().screenHeight()) / static_cast<float>(engine().screenWidth());
    if (ratio > 1.9f)
        if (Camera* cam = Camera::main(scene())) cam->fieldOfView += 10;
}

// Runs the two seconds before play: a pause, the camera move, then the hand-over to the follow
// camera. isclick is set last, so a tap during this time cannot start the match.
Routine Gamemanager::canclick() {
    traceState("startup");
    co_await wait(1.0);
    moveCameraToPlayPose();
    // Longer than the 0.7 s camera tweens, so they have finished before the follow camera takes
    // over; otherwise both would be moving the same transform.
    co_await wait(1.0);
    enableFollowCamera();
    if (tut) tut->setActive(true);
    fadeInGameplay();
    isclick = true;
    traceState("waiting");
}

void Gamemanager::moveCameraToPlayPose() {
    Camera* cam = Camera::main(scene());
    if (!cam || !camerapos) return;
    Tweens& tw = Tweens::of(engine());
    Transform& c = cam->transform();
    tw.move(c, camerapos->position(), 0.7f, false).setEase(Ease::Linear);
    tw.rotate(c, camerapos->eulerAngles(), 0.7f).setEase(Ease::Linear);
}

// Also the point where the level start is reported to analytics, whether or not a tutorial object
// is set.
void Gamemanager::hidetut() {
    reportLevelStarted();
    if (tut) tut->setActive(false);
}

void Gamemanager::Reload() {
    // click is not reset in this class, so repeated taps start one reload and request one ad per
    // manager.
    if (click) return;
    startRoutine(REloading());
    click = true;
}

Routine Gamemanager::REloading() {
    co_await next_frame();
    showInterstitial();
    engine().loadScene(scene().buildIndex());
}

void Gamemanager::failStart(const std::string& why) {
    // The first fault is kept. A second call would replace its message and put another panel on
    // top.
    if (!contentFault_.empty()) return;
    contentFault_ = why;
    // Besides halting update(), this makes Gamestop(), Finishhouse() and Calculateprogress()
    // return at once, so no ending can run over the error panel.
    stop = true;
    engine().log().error("the match cannot start: " + why);
    showFault();
}

void Gamemanager::showFault() {
    showFaultPanel(scene(), contentFault_);
}

void Gamemanager::showFaultPanel(Scene& scene, const std::string& fault) {
    // Over everything, and it takes every tap: the match under it never starts.
    GameObject& root = scene.createObject("ContentError");
    root.addComponent<Canvas>().sortingOrder = 1000;
    auto element = [&](const char* name, Transform& parent, Vec2 inset) -> GameObject& {
        GameObject& o = scene.createObject(name, &parent);
        auto& rect = o.addComponent<RectTransform>();
        rect.anchorMin = {0, 0};
        rect.anchorMax = {1, 1};
        rect.sizeDelta = {-2 * inset.x, -2 * inset.y};
        return o;
    };
    GameObject& panel = element("Panel", root.transform(), {0, 0});
    panel.addComponent<Image>().color = {0.08f, 0.08f, 0.12f, 0.94f};
    GameObject& label = element("Message", panel.transform(), {60, 300});
    auto& text = label.addComponent<Text>();
    text.say("fault.title", "The match cannot start:\n{n}", fault);
    text.fontSize = 40;
    text.raycastTarget = false;
}

// ---------------------------------------------------------------- clock, start and end

void Gamemanager::DisplayTime(float timeToDisplay) {
    // 125.7 s gives 2 minutes and 5 seconds, shown as "02:05". The cast to int relies on
    // spawnlevel() having capped the time. The empty-text test below makes the very first call
    // format even when the time is 0, which equals the cached defaults.
    const int minutes = static_cast<int>(std::floor(timeToDisplay / 60.0f));
    const int seconds = static_cast<int>(std::floor(std::fmod(timeToDisplay, 60.0f)));
    // Formatted again only when the shown second changes: this runs every frame.
    if (minutes != clockShown_.minutes || seconds != clockShown_.seconds ||
        clockShown_.text.empty())
        clockShown_ = {minutes, seconds, twoDigits(minutes) + ":" + twoDigits(seconds)};
    setClockText(clockShown_.text);
    // A level time of 0 would divide by zero; the dial is then empty.
    setClockFill(stopwatchtime > 0 ? timeToDisplay / stopwatchtime : 0.0f);
}

void Gamemanager::Checkgraphic() {
    if (buttonUnderPointer()) return;
    startMatch();
}

void Gamemanager::startMatch() {
    startgame = true;
    playSound(engine(), "start");
    playMusic(engine(), "music_match");
    traceState("running");
    fadeOutCards();
    for (auto& entry : _allcharcter)
        if (Movementparent* m = movementOf(entry)) m->isfall = false;
    fadeInGameplay();
}

void Gamemanager::Gamestop() {
    // A second end (a late log completing a house after time-out) would run both routines.
    if (stop) return;
    const auto ranking = rankedScores();
    if (ranking.empty()) return;
    // Equal points keep row order, so the player wins a tie at the top: 3 to 3 puts row 0 first.
    // At 0 to 0 row 0 also leads, but the one-point minimum below makes it a loss.
    const auto [leaderRow, leaderPoints] = ranking.front();
    // Set before the trace and the end routines, so the points can no longer change once the
    // result is recorded.
    stop = true;
    const bool won = leaderRow == 0 && leaderPoints >= 1;
    traceEnd(won);
    if (won) {
        if (tut1) tut1->setActive(false);
        startRoutine(iswin());
    } else {
        startRoutine(loose());
    }
    stopAllCharacters();
}

// Ends a match that has a single competitor, as a win whatever the points. With rivals present the
// call does nothing and the ranking at Gamestop() decides.
void Gamemanager::Finishhouse() {
    if (stop || _allcharcter.size() != 1) return;
    if (Movementparent* m = movementOf(_allcharcter.front())) m->gamestop();
    stop = true;
    traceEnd(true);
    startRoutine(iswin());
}

// Plays the win sequence directly, without the ranking check, the stop flag or the end trace of
// Gamestop().
void Gamemanager::WIn() {
    startRoutine(iswin());
}

Routine Gamemanager::iswin() {
    playMusic(engine(), "");
    reportLevelFinished();
    stopFollowCamera();
    if (auto* player = scene().findObjectOfType<PlayerMovement>()) player->Win();
    co_await wait(0.5);
    if (CONFETTI) CONFETTI->setActive(true);
    co_await wait(0.5);
    if (winpanel) winpanel->setActive(true);
    playSound(engine(), "win");
    if (auto* h = engine().system<Haptics>()) h->success();
    // levelno keeps the level just played and only the store moves on; the next load picks it up
    // in spawnlevel() when levelno is negative there.
    prefs().setInt("level", saturated(int64_t{levelno} + 1));
}

Routine Gamemanager::loose() {
    reportLevelFailed();
    playMusic(engine(), "");
    co_await wait(0.5);
    playSound(engine(), "lose");
    if (auto* h = engine().system<Haptics>()) h->failure();
    // The upper bound is excluded, so 3 or 4 coins come on top of the income level. At level 2
    // that is 5 or 6 coins, shown as "+50" or "+60". A count above 0 is also what lets
    // spawnDiamond() pay out.
    noofcoin = moneymultiple + engine().random().range(3, 5);
    if (coinvalue) {
        coinvalue->setActive(true);
        setRewardLabel("+" + std::to_string(noofcoin * 10));
    }
    // Switched on last, so the count and its label are ready before the panel can be tapped.
    if (loosepanel) loosepanel->setActive(true);
}

void Gamemanager::stopAllCharacters() {
    for (auto& entry : _allcharcter)
        if (Movementparent* m = movementOf(entry)) m->gamestop();
}

void Gamemanager::developerKeys() {
    if (!engine().devKeys()) return;
    Input* in = engine().system<Input>();
    if (!in || !in->keyPressed(Key::F)) return;
    prefs().deleteAll();
    // Written after the wipe, which would otherwise remove it too. Only the store changes here;
    // totalprice follows when generatelevel() next reads it.
    prefs().setInt("price", 1000);
}

// ---------------------------------------------------------------- scoreboard

void Gamemanager::INitialisename() {
    const size_t n = _allcharcter.size();
    if (namespos.size() < n || _allnames.size() < n)
        throw std::runtime_error(
            contentError(namespos.size() < n ? "namespos" : "_allnames",
                         "needs one entry per competitor (" + std::to_string(n) + ")"));
    rowShown_.clear();
    rowText_.reserve(64);
    std::vector<std::string> shown;
    for (size_t i = 0; i < n; ++i) {
        const int32_t row = static_cast<int32_t>(i);
        if (namespos[i]) namespos[i]->gameObject().setActive(true);
        const std::string name = row == 0 ? "You" : firstWord(randomRivalName(shown));
        shown.push_back(name);
        setRowLabel(i, name);
        // Room for the longest row the board shows, "12. Name - 1234 pts": none grows in play.
        if (_allnames[i]) _allnames[i]->text.reserve(64);
        names[row] = name;
        if (Movementparent* m = movementOf(_allcharcter[i])) tintRow(i, m->textcolor);
        scoreBoard[row] = 0;
        traceScore(row, 0);
        // In the rows' own parent: screen positions go stale when the window is resized.
        _rankpos.push_back(namespos[i] ? namespos[i]->localPosition() : Vec3{});
    }
}

// Two rivals under one name cannot be told apart on the board: no name repeats while the list
// has others.
std::string Gamemanager::randomRivalName(const std::vector<std::string>& shown) {
    return AINamesGenerator::AiNames::GetRandomNameExcept(shown, &Gamemanager::firstWord,
                                                          engine().resources(), engine().random());
}

std::string Gamemanager::firstWord(const std::string& name) {
    // A name without a space is returned whole, since find() then gives npos and substr() runs to
    // the end.
    return name.substr(0, name.find(' '));
}

void Gamemanager::Calculateprogress(GameObject& increasevalue, GameObject* decreasevlaue) {
    // Logs still flying when the match ends would otherwise reorder the final board under the
    // end panel (a rival shown above "You" under the win headline).
    if (stop) return;
    // The gain is booked first. If the gaining character is not registered nothing is taken from
    // the other one, so a failed lookup leaves the board unchanged.
    if (!creditRow(increasevalue, +1)) return;
    if (decreasevlaue) creditRow(*decreasevlaue, -1);
}

bool Gamemanager::creditRow(GameObject& character, int32_t delta) {
    for (size_t i = 0; i < _allcharcter.size(); ++i) {
        noofcharcter& entry = _allcharcter[i];
        // Matched by object identity, not by name, so two rivals with the same name cannot take
        // each other's points.
        if (entry.character.get() != &character) continue;
        entry.count += delta;
        const int32_t row = static_cast<int32_t>(i);
        // The entry's count and scoreBoard hold the same number and must change together: the
        // first is what gets added to, the second is what the ranking reads.
        scoreBoard[row] = entry.count;
        traceScore(row, entry.count);
        return true;
    }
    engine().log().error("Calculateprogress: '" + character.name() +
                         "' is not a registered competitor");
    return false;
}

std::vector<std::pair<int32_t, int32_t>> Gamemanager::rankedScores() const {
    std::vector<std::pair<int32_t, int32_t>> ranking;
    rankScores(ranking);
    return ranking;
}

void Gamemanager::rankScores(std::vector<std::pair<int32_t, int32_t>>& out) const {
    out.assign(scoreBoard.begin(), scoreBoard.end());
    // Rows come in row order: ties on points keep it (a stable sort, without its buffer).
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
}

Routine Gamemanager::claculatescore() {
    co_await wait(0.2);
    // One house per frame spreads the work out, and the ranking below starts only after the last
    // one.
    for (size_t i = 0; i < _allhouses.size(); ++i) {
        if (_allhouses[i]) totalbricks += _allhouses[i]->totalnoofbrick;
        co_await next_frame();
    }
    // Runs on after the match has ended, so rows still gliding reach their final places; the
    // points no longer change by then.
    for (;;) {
        rankingPass();
        co_await wait(0.05);
    }
}

void Gamemanager::rankingPass() {
    rankScores(ranking_);
    const auto& ranking = ranking_;
    const float f = std::min(1.0f, 30.0f * static_cast<float>(engine().time().deltaTime));
    for (size_t j = 0; j < ranking.size(); ++j) {
        const auto [row, points] = ranking[j];
        const size_t k = static_cast<size_t>(row);
        if (k < namespos.size() && namespos[k] && j < _rankpos.size()) {
            Transform& anchor = *namespos[k];
            const Vec3 current = anchor.localPosition();
            anchor.setLocalPosition(current + (_rankpos[j] - current) * f);
        }
        if (k >= rowShown_.size()) rowShown_.resize(k + 1, {~size_t{0}, 0});
        if (rowShown_[k] == std::pair<size_t, int32_t>{j, points}) continue;
        rowShown_[k] = {j, points};
        // Built in a kept string: the board changes a row every few frames.
        rowText_.clear();
        appendNumber(rowText_, static_cast<int64_t>(j + 1));
        rowText_ += ". ";
        rowText_ += names[row];
        rowText_ += " - ";
        appendNumber(rowText_, points);
        rowText_ += " pts";
        setRowLabel(k, rowText_);
    }
}

// ---------------------------------------------------------------- coins

void Gamemanager::UpdatePrice(int32_t money, Transform* pos) {
    // A purchase never adds coins.
    const int32_t before = totalprice;
    totalprice = saturated(int64_t{totalprice} - std::max(0, money));
    storeCoins(before);
    showBalance(false);
    moneymultiple = storedIncomeLevel(prefs());
    Spawndiamond2(pos, money);
}

void Gamemanager::UpgradeCuttingspeed(int32_t money, Transform* pos) {
    const int32_t before = totalprice;
    totalprice = saturated(int64_t{totalprice} - std::max(0, money));
    if (PlayerMovement* p = player()) p->SetCutting();
    storeCoins(before);
    showBalance(false);
    Spawndiamond2(pos, money);
}

void Gamemanager::storeCoins(int32_t before) {
    // Stored as a change, not a total: another copy of the game on the same store keeps what it
    // earned or spent meanwhile.
    prefs().addInt("price", int64_t{totalprice} - before);
}

// Covers the effects and the player's own upgrade; the balance is not touched here.
void Gamemanager::Upgrade() {
    if (Camera* cam = Camera::main(scene()))
        Tweens::of(engine()).shakePosition(cam->transform(), 0.2f, 0.2f, 10, 90, false, true);
    if (PlayerMovement* p = player()) p->Upgrade();
    playSound(engine(), "upgrade");
}

void Gamemanager::AddDiamond(int32_t amount) {
    const int32_t before = totalprice;
    totalprice = saturated(int64_t{totalprice} + amount);
    playSound(engine(), "coin");
    if (auto* h = engine().system<Haptics>()) h->medium();
    storeCoins(before);
    showBalance(true);
}

void Gamemanager::spawnDiamond() {
    // The reward is paid once a match, however often the panel's control is tapped.
    if (rewardReleased || noofcoin <= 0) return;
    // Tested before rewardReleased is set, so a missing reference does not use up the reward.
    if (!Gemprefab || !_gemparent || !Gemcollector) return;
    rewardReleased = true;
    Tweens& tw = Tweens::of(engine());
    Random& rnd = engine().random();
    for (int32_t i = 0; i < noofcoin; ++i) {
        GameObject& coin = engine().instantiate(*Gemprefab, _gemparent.get());
        Transform& t = coin.transform();
        t.setLocalPosition({0, 100, 0});
        t.setLocalScale({1, 1, 1});
        t.setLocalRotation(Quat::identity());
        // The burst point is local to _gemparent, while the second leg goes to the collector's
        // world position. The random durations let the coins land one after another.
        const Vec3 burst{rnd.range(-100.0f, 100.0f), rnd.range(0.0f, 200.0f), 0};
        const float out = rnd.range(0.3f, 0.6f);
        const float in = rnd.range(0.25f, 0.5f);
        Ref<GameObject> coinRef = coin.ref();
        // Counted before the flight begins and taken off in onComplete, so onDestroy() knows how
        // many coins are still owed.
        ++rewardInFlight;
        tw.sequence()
            .append(tw.moveLocal(t, burst, out).setEase(Ease::OutBack))
            .append(tw.move(t, Gemcollector->position(), in).setEase(Ease::Linear))
            .link(*this)
            .onComplete([this, coinRef] {
                // Taken off as the coin is paid, so that onDestroy() does not credit it a second
                // time.
                --rewardInFlight;
                AddDiamond(10);
                if (coinRef) scene().destroy(*coinRef);
            });
    }
}

void Gamemanager::Spawndiamond2(Transform* pos, int32_t money) {
    // Less than 10 spent shows no coin. These coins are for show: the price has already been taken
    // off by the caller.
    if (money < 10) return;
    if (!Gemprefab || !_gemparent2 || !Gemcollector || !pos) return;
    Tweens& tw = Tweens::of(engine());
    Random& rnd = engine().random();
    // Read once, so the coins keep their goal even if pos moves or goes away during the flight.
    const Vec3 target = pos->position();
    // Whole tens count: 45 spent shows 4 coins, while 9000 would show 900 and is held at 500.
    for (int32_t i = 0; i < std::min(money / 10, kMaxSpentCoins); ++i) {
        GameObject& coin = engine().instantiate(*Gemprefab, _gemparent2.get());
        Transform& t = coin.transform();
        t.setPosition(Gemcollector->position());
        t.setLocalScale({1, 1, 1});
        t.setLocalRotation(Quat::identity());
        // Read after setPosition(), so it is the collector's place in the parent's coordinates and
        // the burst spreads around it.
        const Vec3 local = t.localPosition();
        const Vec3 burst{local.x + rnd.range(-100.0f, 100.0f), local.y + rnd.range(-100.0f, 100.0f),
                         0};
        // The move and the shrink share this duration, so the coin reaches half size just as it
        // arrives.
        const float d = rnd.range(0.25f, 0.5f);
        const float out = rnd.range(0.3f, 0.6f);
        Ref<GameObject> coinRef = coin.ref();
        tw.sequence()
            .append(tw.moveLocal(t, burst, out).setEase(Ease::OutBack))
            .append(tw.move(t, target, d).setEase(Ease::Linear))
            .join(tw.scale(t, Vec3{0.5f, 0.5f, 0.5f}, d).setEase(Ease::Linear))
            .link(*this)
            .onComplete([this, coinRef] {
                if (coinRef) scene().destroy(*coinRef);
            });
    }
}

// ---------------------------------------------------------------- helpers

Prefs& Gamemanager::prefs() {
    return engine().prefs();
}

Movementparent* Gamemanager::movementOf(const noofcharcter& entry) const {
    return entry.character ? entry.character->getComponent<Movementparent>() : nullptr;
}

// Null when there is no entry, the object is gone or it has no PlayerMovement, so callers must
// test the result.
PlayerMovement* Gamemanager::player() const {
    if (_allcharcter.empty() || !_allcharcter.front().character) return nullptr;
    return _allcharcter.front().character->getComponent<PlayerMovement>();
}

bool Gamemanager::pointerHeld() const {
    Input* in = engine().system<Input>();
    return in && in->pointerHeld();
}

Vec2 Gamemanager::pointerPosition() const {
    Input* in = engine().system<Input>();
    return in ? in->pointerPosition() : Vec2{};
}

void Gamemanager::traceState(const char* state) {
    engine().trace().event("match", {{"state", state}});
}

void Gamemanager::traceScore(int32_t row, int32_t points) {
    engine().trace().event("score", {{"row", row}, {"points", points}});
}

void Gamemanager::traceEnd(bool won) {
    // A snapshot for endRanking(). Gamestop() and Finishhouse() set stop before calling, so it
    // matches the board that stays on screen.
    endRanking_ = rankedScores();
    endedInWin_ = won;
    std::string board = "[";
    for (const auto& [row, points] : endRanking_) {
        // More than the opening bracket means an entry is already there, so commas appear between
        // entries only.
        if (board.size() > 1) board += ",";
        board += "{\"row\":" + std::to_string(row) + ",\"name\":" + jsonQuote(names[row]) +
                 ",\"points\":" + std::to_string(points) + "}";
    }
    board += "]";
    // The reason comes from the clock alone: at zero or below it is "clock", while an end with 12
    // s left is "house".
    engine().trace().event("match", {{"state", "ended"},
                                     {"result", won ? "win" : "lose"},
                                     {"reason", initilatime <= 0 ? "clock" : "house"},
                                     {"board", RawJson{board}}});
}

// ---------------------------------------------------------------- UI, services, navigation

void Gamemanager::takeEventSystem() {
    // Without this component on the manager's object m_EventSystem stays empty and
    // buttonUnderPointer() asks m_Raycaster alone.
    if (auto* es = gameObject().getComponent<UiEventSystem>())
        m_EventSystem = es->ref<UiEventSystem>();
}

bool Gamemanager::buttonUnderPointer() {
    // With no raycaster set the UI is not consulted, and any held pointer starts the match.
    if (!m_Raycaster) return false;
    // Every canvas, not only the game's: an ad or a panel over the game owns the tap.
    const std::vector<UiHit> hits = m_EventSystem
                                        ? m_EventSystem->raycastAll(m_EventSystem->pointerEvent())
                                        : m_Raycaster->raycast(pointerPosition());
    // With a Joystick in the scene the first hit that has an object decides. Without one the loop
    // goes on through the hits looking for a Button, so a plain panel in front does not keep the
    // tap.
    for (const UiHit& hit : hits) {
        if (!hit.object) continue;
        // The play area under everything is where a start tap belongs.
        if (hit.object->getComponentInParent<Joystick>()) return false;
        if (hit.object->getComponent<Button>()) return true;
        // Anything else that takes the finger above the play area (a panel, an ad) keeps it.
        if (hasPlayArea()) return true;
    }
    return false;
}

bool Gamemanager::hasPlayArea() const {
    return scene().findObjectOfType<Joystick>() != nullptr;
}

// The target is a fixed opacity of 1, so the second call, from Checkgraphic() after canclick(),
// has nothing left to change once the first fade is done.
void Gamemanager::fadeInGameplay() {
    if (_gameplay) Tweens::of(engine()).fade(*_gameplay, 1, 0.3f).setEase(Ease::Linear);
}

void Gamemanager::setClockText(const std::string& text) {
    if (_clocktext) _clocktext->text = text;
}

void Gamemanager::setClockFill(float fill) {
    if (_clockimage) _clockimage->setFillAmount(fill);
}

void Gamemanager::setLevelCaption(const std::string& text) {
    // The level's number, in the player's language's caption.
    if (Levelno) Levelno->say("hud.level", "LEVEL {n}", text);
}

void Gamemanager::setRowLabel(size_t row, const std::string& text) {
    // The bounds test belongs here because rankingPass() passes row numbers straight from the
    // scoreboard.
    if (row < _allnames.size() && _allnames[row]) _allnames[row]->text = text;
}

void Gamemanager::tintRow(size_t row, Color color) {
    if (row >= _allnames.size() || !_allnames[row]) return;
    // The competitor's colour, with a label colour that reads on it (as on the house signs).
    const PlateLook look = plateLook(color);
    if (auto* image = _allnames[row]->gameObject().getComponentInParent<Image>())
        image->color = look.plate;
    _allnames[row]->color = look.text;
}

// coinvalue must be set; loose() tests it before calling.
void Gamemanager::setRewardLabel(const std::string& text) {
    // The panel around the label is still switched off when the reward is set.
    if (auto* label = coinvalue->getComponentInChildren<Text>(true)) label->text = text;
}

void Gamemanager::showBalance(bool punch) {
    for (auto& label : _gemscount) {
        if (!label) continue;
        label->text = formatF0(totalprice);
        if (!punch) continue;
        Tweens& tw = Tweens::of(engine());
        // Returns the label to its normal size at once. Coins land in quick succession, and a
        // punch begun while the last one was still stretching the label would take that size as
        // its base.
        tw.scale(label->transform(), 1.0f, 0);
        tw.punchScale(label->transform(), Vec3{0.2f, 0.2f, 0.2f}, 0.5f, 10, 1);
    }
}

void Gamemanager::enableFollowCamera() {
    if (Camera* cam = Camera::main(scene()))
        if (auto* follow = cam->gameObject().getComponent<CameraMovement>())
            follow->setEnabled(true);
}

void Gamemanager::stopFollowCamera() {
    if (auto* follow = scene().findObjectOfType<CameraMovement>()) follow->isstop();
}

void Gamemanager::fadeOutCards() {
    if (buttonmanager) buttonmanager->Fadecanvas();
}

void Gamemanager::reportLevelStarted() {
    if (analytics::instance) analytics::instance->levelStarted(levelno);
}

void Gamemanager::reportLevelFinished() {
    if (analytics::instance) analytics::instance->levelFinished(levelno);
}

void Gamemanager::reportLevelFailed() {
    // The failure event carries no progression; the share of the clock used is passed along.
    const float used = stopwatchtime > 0 ? 1.0f - initilatime / stopwatchtime : 0.0f;
    if (analytics::instance) analytics::instance->levelFailed(levelno, used);
}

void Gamemanager::showInterstitial() {
    if (advert::instance) advert::instance->ShowInterstitialAd();
}

// Called by start() once the level is in place, and also offered as an operation so that the mesh
// can be rebuilt on request.
void Gamemanager::Buildnavmesh() {
    if (_surface) _surface->buildNavMesh();
}

}  // namespace hewn
