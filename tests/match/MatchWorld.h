// A small match for the match manager's tests: an assets folder with three level templates, the
// names list and one generated scene (camera, UI, manager, player, rivals), a preference store,
// and a trace that can be read back.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>  // writing the scene, reading the trace back
#include <string>
#include <vector>

#include "characters/CharactersComponents.h"
#include "characters/Movementparent.h"
#include "match/AiNames.h"
#include "match/Gamemanager.h"
#include "match/MatchComponents.h"
#include "platform/content/Prefs.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineHost.h"
#include "platform/input/Haptics.h"
#include "platform/input/Input.h"
#include "platform/input/InputSetup.h"
#include "platform/navigation/Navigation.h"
#include "platform/navigation/NavigationSetup.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSetup.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/sdk/AdNetwork.h"
#include "platform/sdk/AnalyticsRecorder.h"
#include "platform/sdk/SdkSetup.h"
#include "platform/tween/TweenSetup.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSetup.h"
#include "platform/ui/UiSystem.h"
#include "presentation/ButtonManager.h"
#include "presentation/CameraMovement.h"
#include "presentation/PresentationComponents.h"
#include "services/ServicesComponents.h"
#include "support/TestEngine.h"

namespace hewn::test {

// A competitor that only records the match manager's calls on it.
class RivalProbe : public Movementparent {
  public:
    int stops = 0;
    // Replaces the base behaviour without calling it, so a stop leaves only a count and a log line
    // with the object's name.
    void gamestop() override {
        ++stops;
        engine().log().info("stopped " + gameObject().name());
    }
    static void reflect(FieldTable<RivalProbe>& t) { t.field("textcolor", &RivalProbe::textcolor); }
};

struct MatchOptions {
    int levelno = -1;
    bool creatives = false;
    // The player comes on top of these, so 2 rivals need at least 3 rows.
    int rivals = 2;
    int rows = 4;  // scoreboard rows laid out (at least one per competitor)
    // Seconds per level: the first, 90, is what the clock shows as 01:30 before the tap.
    std::vector<float> leveltime{90, 60, 45};
    // The constructor writes templates L0 to L2, so a number above 3 would name files that do not
    // exist.
    int levels = 3;
    int screenW = 1080, screenH = 1920;
    std::string names = R"({"names": ["Mary Ann", "Bob", "Kim Lee Park"]})";
    bool ads = false;         // the advertising controller on the threaded ad network stand-in
    bool analytics = false;   // the analytics controller on the game-analytics stand-in
    bool navigation = false;  // physics, navigation and a walkable floor for _surface
};

// Use goes in order: construct with the options, call start(), then the rest. The constructor only
// writes files; engine is null until start() builds it, and the accessors and stepping functions
// need it. Keep one world alive at a time, since the manager instance and the names cache are
// static.
class MatchWorld {
  public:
    using json = nlohmann::json;
    // Declared before engine, so it is destroyed after it: the trace and preference files live in
    // this folder while the engine still uses them.
    TempDir dir;
    MatchOptions opt;
    std::unique_ptr<Engine> engine;

    explicit MatchWorld(MatchOptions o = {}) : opt(std::move(o)) {
        // A names list cached by an earlier world would otherwise be used instead of opt.names.
        AINamesGenerator::AiNames::unload();
        for (int i = 0; i < 3; ++i)
            dir.write("assets/levels/L" + std::to_string(i) + ".json",
                      R"({"object": {"name": "Level)" + std::to_string(i) + R"("}})");
        // Both the manager and the magnet in the scene name this coin as their Gemprefab.
        dir.write("assets/coins/Coin.json",
                  R"({"object": {"name": "Coin", "components": [{"type": "RectTransform"}],
                      "children": [{"name": "Face"}]}})");
        dir.write("assets/Texts/NamesList.json", opt.names);
        dir.write("assets/build.json", R"({"scenes": ["scenes/Match"]})");
        dir.write("assets/config/ads.json", R"({
          "bannerId_ios": "hewn-local/banner/1", "interstitialId_ios": "hewn-local/interstitial/1",
          "rewardedId_ios": "hewn-local/rewarded/1", "bannerId_android": "hewn-local/banner/1",
          "interstitialId_android": "hewn-local/interstitial/1",
          "rewardedId_android": "hewn-local/rewarded/1",
          "rewardedIndex": 0, "timer": 0, "maxTimer": 0,
          "testDeviceId": "hewn-local/device/1"})");
    }
    ~MatchWorld() { AINamesGenerator::AiNames::unload(); }

    // Writes the scene, builds the engine with its facilities and loads the scene.
    Engine& start(const std::function<void(Engine&)>& beforeLoad = {}) {
        // The scene is written here and not in the constructor, so changes made to opt in between
        // still count for it. opt.names is the exception, as its file is already written by then.
        dir.write("assets/scenes/Match.json", scene().dump(1));
        auto reg = std::make_shared<ComponentRegistry>();
        registerRenderComponents(*reg);
        registerUiComponents(*reg);
        registerMatchComponents(*reg);
        registerCharactersComponents(*reg);
        registerPresentationComponents(*reg);
        registerServicesComponents(*reg);
        registerPhysicsComponents(*reg);
        registerNavigationComponents(*reg);
        // The scene's rivals are of this type, so it must be registered before the load.
        reg->add<RivalProbe>("RivalProbe");
        engine = makeEngine(reg, dir.path / "assets");
        EngineHost(*engine).setScreen(opt.screenW, opt.screenH, 401);
        EngineHost(*engine).setDevKeys(true);
        // Opened before the scene loads, so that trace() can also return lines written during the
        // load and the first frames.
        engine->trace().open((dir.path / "trace.jsonl").string());
        // The store lies in the world's own temporary folder, so progress saved by one test does
        // not reach another.
        EngineHost(*engine).setPrefs(
            std::make_unique<Prefs>(dir.path / "data" / "prefs.json", &engine->log()));
        // The facilities go in before the scene, so its components can find them from the load on.
        // The optional ones follow the options.
        addTweens(*engine);
        addInput(*engine);
        addHaptics(*engine);
        addUi(*engine);
        if (opt.ads) addAdNetwork(*engine);
        if (opt.analytics) addAnalyticsRecorder(*engine, dir.path / "analytics");
        if (opt.navigation) {
            addPhysics(*engine);
            addNavigation(*engine);
        }
        // The last chance to act before the scene's components exist: preferences set here are in
        // place when the manager loads, and settings made above, such as the developer keys, can
        // be overridden.
        if (beforeLoad) beforeLoad(*engine);
        EngineHost(*engine).loadSceneNow("scenes/Match");
        return *engine;
    }

    Gamemanager& gm() { return *Gamemanager::instance; }
    Prefs& prefs() { return engine->prefs(); }
    Input& input() { return *engine->system<Input>(); }
    Haptics& haptics() { return *engine->system<Haptics>(); }
    // By name, active or not.
    GameObject& object(const std::string& name) {
        // A linear search by name that takes the first match. Destroyed objects may still be in
        // the list and are skipped, so a test does not pick up a dead one.
        for (auto& o : engine->scene().objects())
            if (o->name() == name && !o->destroyed()) return *o;
        throw std::runtime_error("no object " + name);
    }
    std::string text(const std::string& path) { return object(path).getComponent<Text>()->text; }
    // Takes the parents into account: an active child of an inactive panel counts as not active.
    bool active(const std::string& name) { return object(name).activeInHierarchy(); }
    int count(const std::string& name) {
        int n = 0;
        for (auto& o : engine->scene().objects())
            if (o->name() == name && !o->destroyed()) ++n;
        return n;
    }
    Camera& camera() { return *Camera::main(engine->scene()); }
    // Asks for the base type, so it finds the player's component and the rivals' probes alike.
    Movementparent& competitor(const std::string& name) {
        return *object(name).getComponent<Movementparent>();
    }
    void step(int n = 1) { frames(*engine, n); }
    void run(double seconds) { runEngine(*engine, seconds, kFrame); }

    // Start-up (2 s) done, then a tap well away from every button starts the match.
    void startMatch() {
        // The extra step goes one frame past the two seconds, so rounding in the summed frame
        // times does not leave start-up just short of its end.
        run(2.0);
        step();
        // The card is 400 by 400 around the centre (540, 960), so on the default screen it covers
        // y 760 to 1160 and 200 is far outside it. With another screen size the point has to be
        // worked out again.
        tap({540, 200});
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(gm().started());
    }
    void tap(Vec2 at) {
        // Press and release each get a frame of their own, so the pointer is held for one whole
        // frame before it is let go.
        input().injectPointerDown(at);
        step();
        input().injectPointerUp(at);
        step();
    }
    void score(const std::string& who, int points) {
        for (int i = 0; i < points; ++i) gm().Calculateprogress(object(who), nullptr);
    }

    // Trace lines of one kind, in order.
    std::vector<json> trace(const std::string& ev) {
        // Buffered lines have to reach the file first, or the latest events could be absent from
        // what is read.
        engine->trace().flush();
        std::ifstream in(dir.path / "trace.jsonl");
        std::vector<json> out;
        for (std::string line; std::getline(in, line);) {
            auto j = json::parse(line);
            // A line without ev reads as an empty string and is left out instead of throwing.
            if (j.value("ev", "") == ev) out.push_back(j);
        }
        return out;
    }
    std::vector<std::string> matchStates() {
        std::vector<std::string> s;
        for (auto& j : trace("match")) s.push_back(j["state"]);
        return s;
    }

  private:
    // A reference gives the other object's id, not its name; the two differ for objects such as
    // player and Player.
    static json ref(const std::string& id) { return json{{"ref", id}}; }
    static json rect(float x, float y, float w, float h) {
        return json{{"type", "RectTransform"}, {"anchoredPosition", {x, y}}, {"sizeDelta", {w, h}}};
    }
    // The id and the name are the same, so one string serves both in ref() and in text().
    static json label(const std::string& id, float x, float y) {
        return json{
            {"id", id}, {"name", id}, {"components", {rect(x, y, 300, 60), {{"type", "Text"}}}}};
    }

    json scene() const {
        json objects = json::array();
        // CameraMovement is on the camera but disabled, so the scene starts with a camera it does
        // not move.
        objects.push_back(
            {{"name", "Camera"},
             {"position", {0, 10, -10}},
             {"components",
              {{{"type", "Camera"}}, {{"type", "CameraMovement"}, {"enabled", false}}}}});
        objects.push_back(
            {{"id", "cards"}, {"name", "Cards"}, {"components", {{{"type", "ButtonManager"}}}}});
        objects.push_back({{"id", "campos"},
                           {"name", "CamPos"},
                           {"position", {0, 6, -4}},
                           {"rotation", {35, 10, 0}}});

        json rows = json::array(), names = json::array(), anchors = json::array();
        // Rows go down 80 units at a time, at y 800, 720, 640 and 560 for four; at 70 high they
        // leave a gap of 10. Entry i of names is the label inside entry i of anchors, so the two
        // arrays must grow together.
        for (int i = 0; i < opt.rows; ++i) {
            std::string a = "row" + std::to_string(i);
            json anchor = {
                {"id", a},
                {"name", a},
                {"active", false},
                {"components", {rect(-300, 800 - 80.0f * i, 400, 70), {{"type", "Image"}}}},
                {"children", {label("label" + std::to_string(i), 0, 0)}}};
            rows.push_back(anchor);
            names.push_back(ref("label" + std::to_string(i)));
            anchors.push_back(ref(a));
        }
        // The card is the only Button on the canvas, which makes it the place where the start-tap
        // tests expect a press to be ignored. It sits at the centre, so its position and size are
        // tied to the points those tests press.
        json canvasChildren = {
            label("clock", 0, 900),
            {{"id", "dial"},
             {"name", "dial"},
             {"components", {rect(300, 900, 80, 80), {{"type", "Image"}}}}},
            label("caption", 0, 850),
            label("coins", 400, 900),
            label("coins2", 400, 850),
            label("cashlabel", -400, 900),
            {{"id", "counter"}, {"name", "counter"}, {"components", {rect(450, 900, 50, 50)}}},
            {{"id", "gemparent"}, {"name", "gemparent"}, {"components", {rect(0, 0, 1080, 1920)}}},
            {{"id", "gemparent2"},
             {"name", "gemparent2"},
             {"components", {rect(0, 0, 1080, 1920)}}},
            {{"name", "card"},
             {"components", {rect(0, 0, 400, 400), {{"type", "Image"}}, {{"type", "Button"}}}}},
            {{"id", "gameplay"},
             {"name", "gameplay"},
             {"components", {rect(0, 0, 10, 10), {{"type", "CanvasGroup"}, {"alpha", 0}}}}},
            {{"id", "coinvalue"},
             {"name", "coinvalue"},
             {"active", false},
             {"components", {rect(0, -200, 10, 10)}},
             {"children",
              {{{"name", "reward"}, {"components", {rect(0, 0, 200, 60), {{"type", "Text"}}}}}}}},
            {{"id", "winpanel"}, {"name", "winpanel"}, {"active", false}},
            {{"id", "losepanel"}, {"name", "losepanel"}, {"active", false}},
            {{"id", "tut"}, {"name", "tut"}, {"active", false}},
            {{"id", "tut1"}, {"name", "tut1"}},
        };
        for (auto& r : rows) canvasChildren.push_back(r);
        objects.push_back({{"id", "canvas"},
                           {"name", "Canvas"},
                           {"components", {{{"type", "Canvas"}}, {{"type", "UiRaycaster"}}}},
                           {"children", canvasChildren}});
        objects.push_back({{"id", "confetti"}, {"name", "confetti"}, {"active", false}});

        json grounds = json::array();
        for (int i = 0; i < 3; ++i) {
            std::string g = "ground" + std::to_string(i);
            objects.push_back({{"id", g}, {"name", g}, {"active", false}});
            grounds.push_back(ref(g));
        }
        json levelnames = json::array();
        for (int i = 0; i < opt.levels; ++i) levelnames.push_back("levels/L" + std::to_string(i));

        // The player comes first, then the rivals by number.
        json competitors = json::array({ref("player")});
        for (int i = 1; i <= opt.rivals; ++i)
            competitors.push_back(ref("rival" + std::to_string(i)));

        // The keys are the manager's field names, odd spellings included, so they have to stay as
        // the manager declares them.
        json manager = {{"type", "Gamemanager"},
                        {"winpanel", ref("winpanel")},
                        {"_allcharcter", competitors},
                        {"_clocktext", ref("clock")},
                        {"_clockimage", ref("dial")},
                        {"_allnames", names},
                        {"namespos", anchors},
                        {"CONFETTI", ref("confetti")},
                        {"loosepanel", ref("losepanel")},
                        {"_gemparent", ref("gemparent")},
                        {"Gemprefab", "coins/Coin"},
                        {"Gemcollector", ref("counter")},
                        {"_gemscount", {ref("coins"), ref("coins2")}},
                        {"_gameplay", ref("gameplay")},
                        {"buttonmanager", ref("cards")},
                        {"coinvalue", ref("coinvalue")},
                        {"leveltime", opt.leveltime},
                        {"ground", grounds},
                        {"Levelno", ref("caption")},
                        {"levelno", opt.levelno},
                        {"tut", ref("tut")},
                        {"_gemparent2", ref("gemparent2")},
                        {"camerapos", ref("campos")},
                        {"_Levelname", levelnames},
                        {"creatives", opt.creatives},
                        {"tut1", ref("tut1")},
                        {"m_Raycaster", ref("canvas")}};
        // Shares the coin, its parent and the counter with the manager, but has a label of its
        // own.
        objects.push_back({{"name", "Magnet"},
                           {"components",
                            {{{"type", "GemMagnetEffect"},
                              {"Gemprefab", "coins/Coin"},
                              {"_gemparent", ref("gemparent")},
                              {"Gemcollector", ref("counter")},
                              {"gemText", ref("cashlabel")}}}}});
        if (opt.navigation) {
            objects.push_back({{"id", "surface"},
                               {"name", "Surface"},
                               {"components", {{{"type", "NavMeshSurface"}}}}});
            // The box is 1 high and centred at y -0.5, so its top lies at 0; it reaches 10 units
            // each way in x and z.
            objects.push_back({{"name", "Floor"},
                               {"position", {0, -0.5f, 0}},
                               {"components", {{{"type", "BoxCollider"}, {"size", {20, 1, 20}}}}}});
            // Set only with navigation on, because an object with the id surface exists only then.
            manager["_surface"] = ref("surface");
        }
        // With neither option set the array stays empty and no Services object is made.
        json services = json::array();
        if (opt.ads) services.push_back({{"type", "advert"}});
        if (opt.analytics) services.push_back({{"type", "analytics"}});
        if (!services.empty()) objects.push_back({{"name", "Services"}, {"components", services}});
        objects.push_back(
            {{"name", "Manager"}, {"components", {manager, {{"type", "UiEventSystem"}}}}});
        objects.push_back(
            {{"id", "player"},
             {"name", "Player"},
             {"components", {{{"type", "PlayerMovement"}, {"textcolor", {0, 0, 1, 1}}}}}});
        // Counting starts at 1 to match the ids listed in competitors. The names Rival1, Rival2
        // and so on are what tests pass to competitor().
        for (int i = 1; i <= opt.rivals; ++i) {
            std::string r = "rival" + std::to_string(i);
            objects.push_back(
                {{"id", r},
                 {"name", "Rival" + std::to_string(i)},
                 {"components", {{{"type", "RivalProbe"}, {"textcolor", {1, 0, 0, 1}}}}}});
        }
        return json{{"objects", objects}};
    }
};

}  // namespace hewn::test
