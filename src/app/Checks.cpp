// Content checks beyond the file format: what a match needs from the game scene, its levels and
// the data files beside them. Objects are placed inert (no callback runs) and read as the game
// reads them.
#include "app/Checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>  // the build list and a level file's top-level member
#include <set>

#include "app/UiTools.h"
#include "characters/AiPlayer.h"
#include "characters/Checknoofhit.h"
#include "characters/PlayerMovement.h"
#include "match/AiNames.h"
#include "match/Gamemanager.h"
#include "platform/animation/AnimationController.h"
#include "platform/animation/Animator.h"
#include "platform/ui/Canvas.h"
#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "platform/input/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/content/SceneLoader.h"
#include "platform/sdk/ServicesConfig.h"
#include "platform/render/TrailRenderer.h"
#include "platform/ui/UiSelectable.h"
#include "presentation/infinityTut.h"
#include "world/Newhouse.h"
#include "world/Treemanager.h"

namespace hewn::app {

namespace {

constexpr const char* kNamesList = "Texts/NamesList";
constexpr const char* kBuildList = "build";
constexpr const char* kStrikeEvent = "hitno";

std::string fileOf(const std::string& name) {
    return name + ".json";
}

std::string counted(size_t n, const std::string& one, const std::string& many = "") {
    return std::to_string(n) + " " + (n == 1 ? one : many.empty() ? one + "s" : many);
}

std::string seconds(float s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g s", static_cast<double>(s));
    return buf;
}

std::string indexed(const std::string& field, size_t i) {
    return field + "[" + std::to_string(i) + "]";
}

// "file: object 'path': component Type: field 'f': what", the shape of the loader's messages.
std::string problemAt(const std::string& file, const GameObject* obj, const std::string& type,
                      const std::string& field, const std::string& what) {
    std::string s = file;
    if (obj) s += ": object '" + pathOf(*obj) + "'";
    if (!type.empty()) s += ": component " + type;
    if (!field.empty()) s += ": field '" + field + "'";
    return s + ": " + what;
}

// A field the type keeps to itself but registers for data files, read through its table.
template <class M>
const M* registeredField(const Engine& engine, Component& c, std::string_view field) {
    const ComponentType* type = engine.registry().find(c.typeName());
    const FieldInfo* f = type ? type->field(field) : nullptr;
    return f ? static_cast<const M*>(f->member(type->self(&c))) : nullptr;
}

template <class T>
std::vector<T*> componentsUnder(const std::vector<GameObject*>& roots) {
    std::vector<T*> out;
    for (GameObject* root : roots)
        for (T* c : root->getComponentsInChildren<T>(true)) out.push_back(c);
    return out;
}

bool offersOperation(const Engine& engine, const GameObject& obj, std::string_view op) {
    for (auto& c : obj.components()) {
        const ComponentType* type = engine.registry().find(c->typeName());
        if (type && type->operation(op)) return true;
    }
    return false;
}

// What the character code sets on every character's animator.
struct RequiredParameter {
    const char* name;
    AnimatorParameterType type;
    const char* kind;
};
constexpr RequiredParameter kCharacterParameters[] = {
    {"Move", AnimatorParameterType::Bool, "bool"},
    {"Attack", AnimatorParameterType::Bool, "bool"},
    {"cutting", AnimatorParameterType::Float, "float"},
    {"hit", AnimatorParameterType::Trigger, "trigger"},
    {"victory", AnimatorParameterType::Trigger, "trigger"},
};

// The top-level member that tells a template file ("object") from a scene ("objects").
bool isTemplateFile(Engine& engine, const std::string& name) {
    auto doc = nlohmann::json::parse(engine.resources().loadText(name), nullptr, false);
    return doc.is_object() && doc.contains("object");
}

// One scene with a match manager: its lists, its characters, and each level it can place.
class MatchContentCheck {
  public:
    MatchContentCheck(Engine& engine, std::string sceneName, std::vector<std::string>& problems)
        : engine_(engine), sceneFile_(fileOf(sceneName)), problems_(problems) {}

    void run(Gamemanager& manager, const std::vector<GameObject*>& sceneRoots);

  private:
    struct Character {
        Movementparent* movement;
        std::string file;
    };
    using HouseOwners = std::map<const Newhouse*, const GameObject*>;
    void report(std::string line) { problems_.push_back(std::move(line)); }
    // Rivals come from shared templates: a fault of the template shows once, not once a level.
    void reportOnce(const std::string& key, std::string line) {
        if (reportedKeys_.insert(key).second) report(std::move(line));
    }
    void checkLevelLists(Gamemanager& manager);
    void collectEditorCharacters(Gamemanager& manager);
    void checkLevel(Gamemanager& manager, size_t index);
    void checkTrees(const std::string& file, const std::vector<GameObject*>& roots);
    void checkCharacters(const std::vector<Character>& characters, HouseOwners& owners);
    void checkCharacter(const Character& c, HouseOwners& owners);
    void checkHouse(const std::string& file, const Newhouse& house, bool rival);
    void checkAnimation(const Character& c);
    void checkController(const std::string& name);
    void checkScoreboardRows(Gamemanager& manager);
    void checkNamesList();

    Engine& engine_;
    std::string sceneFile_;
    std::vector<std::string>& problems_;
    std::vector<Character> sceneCharacters_;
    HouseOwners sceneHouses_;
    std::set<std::string> reportedKeys_;
    std::set<const Newhouse*> housesChecked_;
    std::set<std::string> controllersChecked_;
    std::set<std::string> levelsChecked_;
    // The level with the most competitors (1 + rivals), and the one with the most rivals.
    size_t mostCompetitors_ = 0, mostRivals_ = 0;
    std::string busiestLevel_;
};

void MatchContentCheck::run(Gamemanager& manager, const std::vector<GameObject*>& sceneRoots) {
    checkLevelLists(manager);
    collectEditorCharacters(manager);
    for (AiPlayer* rival : componentsUnder<AiPlayer>(sceneRoots))
        sceneCharacters_.push_back({rival, sceneFile_});
    checkCharacters(sceneCharacters_, sceneHouses_);
    mostCompetitors_ = sceneCharacters_.size();
    for (const Character& c : sceneCharacters_)
        if (dynamic_cast<AiPlayer*>(c.movement)) ++mostRivals_;
    for (size_t i = 0; i < manager._Levelname.size(); ++i) checkLevel(manager, i);
    checkScoreboardRows(manager);
    checkNamesList();
}

void MatchContentCheck::checkLevelLists(Gamemanager& manager) {
    const size_t levels = manager._Levelname.size();
    if (levels == 0)
        report(problemAt(sceneFile_, &manager.gameObject(), "Gamemanager", "_Levelname",
                         "lists no level"));
    auto sameLength = [&](const char* field, size_t n) {
        if (n != levels)
            report(problemAt(sceneFile_, &manager.gameObject(), "Gamemanager", field,
                             counted(n, "entry", "entries") + ", but '_Levelname' has " +
                                 std::to_string(levels)));
    };
    sameLength("leveltime", manager.leveltime.size());
    sameLength("ground", manager.ground.size());
    for (size_t i = 0; i < manager.leveltime.size(); ++i)
        if (!(manager.leveltime[i] > 0))
            report(problemAt(sceneFile_, &manager.gameObject(), "Gamemanager",
                             indexed("leveltime", i),
                             seconds(manager.leveltime[i]) + ": a match needs a time above 0"));
}

void MatchContentCheck::collectEditorCharacters(Gamemanager& manager) {
    // The editor's entries are the player's row (and any rows placed by hand), in row order.
    const auto* entries =
        registeredField<std::vector<Ref<GameObject>>>(engine_, manager, "_allcharcter");
    if (!entries || entries->empty()) {
        report(problemAt(sceneFile_, &manager.gameObject(), "Gamemanager", "_allcharcter",
                         "lists no player; row 0 of the scoreboard is the player's"));
        return;
    }
    for (size_t i = 0; i < entries->size(); ++i) {
        GameObject* obj = (*entries)[i].get();
        Movementparent* m = obj ? obj->getComponent<Movementparent>() : nullptr;
        if (!m) {
            report(problemAt(sceneFile_, &manager.gameObject(), "Gamemanager",
                             indexed("_allcharcter", i), "names no character"));
            continue;
        }
        if (i == 0 && !dynamic_cast<PlayerMovement*>(m))
            report(problemAt(sceneFile_, &manager.gameObject(), "Gamemanager",
                             indexed("_allcharcter", 0),
                             "'" + obj->name() + "' is not the player; row 0 is the player's"));
        // Rivals add their own entries when they are created; a rival listed here would be
        // counted twice.
        if (!dynamic_cast<AiPlayer*>(m)) sceneCharacters_.push_back({m, sceneFile_});
    }
}

void MatchContentCheck::checkLevel(Gamemanager& manager, size_t index) {
    const std::string& name = manager._Levelname[index];
    const std::string field = indexed("_Levelname", index);
    if (!engine_.resources().exists(name)) {
        report(problemAt(sceneFile_, &manager.gameObject(), "Gamemanager", field,
                         "no level template '" + name + "'"));
        return;
    }
    if (!isTemplateFile(engine_, name)) {
        report(problemAt(sceneFile_, &manager.gameObject(), "Gamemanager", field,
                         "'" + name + "' is not an object template"));
        return;
    }
    // A level listed twice is checked once.
    if (!levelsChecked_.insert(name).second) return;
    TemplateRef level;
    try {
        level = engine_.resources().loadTemplate(name);
    } catch (const LoadError&) {
        return;  // the file's own check reports why
    }
    std::vector<GameObject*> roots = SceneLoader::instantiateInert(engine_, *level);
    const std::string file = fileOf(name);
    checkTrees(file, roots);

    std::vector<Character> rivals;
    for (AiPlayer* rival : componentsUnder<AiPlayer>(roots)) rivals.push_back({rival, file});
    HouseOwners owners = sceneHouses_;
    checkCharacters(rivals, owners);
    const size_t competitors = sceneCharacters_.size() + rivals.size();
    // Every level counts the scene's characters, so the first one sets the bar.
    if (competitors > mostCompetitors_ || busiestLevel_.empty()) {
        mostCompetitors_ = competitors;
        busiestLevel_ = name;
    }
    size_t allRivals = rivals.size();
    for (const Character& c : sceneCharacters_)
        if (dynamic_cast<AiPlayer*>(c.movement)) ++allRivals;
    mostRivals_ = std::max(mostRivals_, allRivals);

    for (GameObject* root : roots) engine_.scene().destroy(*root);
    engine_.scene().destroyPending();
}

void MatchContentCheck::checkTrees(const std::string& file, const std::vector<GameObject*>& roots) {
    auto managers = componentsUnder<Treemanager>(roots);
    if (managers.empty())
        report(problemAt(file, nullptr, "", "", "no Treemanager, so no tree grows"));
    for (Treemanager* trees : managers)
        for (const std::string& p : Treemanager::plantingProblems(*trees))
            report(problemAt(file, &trees->gameObject(), "Treemanager", "", p));
}

void MatchContentCheck::checkCharacters(const std::vector<Character>& characters,
                                        HouseOwners& owners) {
    for (const Character& c : characters) {
        checkCharacter(c, owners);
        checkAnimation(c);
    }
}

void MatchContentCheck::checkCharacter(const Character& c, HouseOwners& owners) {
    GameObject& obj = c.movement->gameObject();
    const bool rival = dynamic_cast<AiPlayer*>(c.movement) != nullptr;
    const char* type = rival ? "AiPlayer" : "PlayerMovement";
    const Newhouse* house = c.movement->_newhouse.get();
    if (!house) {
        report(problemAt(c.file, &obj, type, "_newhouse", "names no house to build"));
        return;
    }
    // Pulses belong to the player's own strikes, knocks and deliveries.
    if (c.movement->ishaptic != !rival)
        report(problemAt(c.file, &obj, type, "ishaptic",
                         rival ? "is on for a rival; only the player's actions pulse"
                               : "is off for the player, so strikes, knocks and deliveries "
                                 "never pulse"));
    auto [it, fresh] = owners.emplace(house, &obj);
    if (!fresh)
        report(problemAt(
            c.file, &obj, type, "_newhouse",
            "the house of '" + it->second->name() + "' too; each character builds its own"));
    checkHouse(c.file, *house, rival);
}

void MatchContentCheck::checkHouse(const std::string& file, const Newhouse& house, bool rival) {
    // Reported once per house, however many levels place it.
    if (!housesChecked_.insert(&house).second) return;
    const bool anyTile = std::any_of(house.floor.begin(), house.floor.end(),
                                     [](const Ref<GameObject>& t) { return bool(t); });
    if (!anyTile)
        report(problemAt(file, &house.gameObject(), "Newhouse", "floor",
                         "holds no tiles, so deliveries score nothing"));
    if (rival && !house.Aipos)
        report(problemAt(file, &house.gameObject(), "Newhouse", "Aipos",
                         "names no delivery point; rivals walk there to deliver"));
}

void MatchContentCheck::checkAnimation(const Character& c) {
    GameObject& obj = c.movement->gameObject();
    Animator* animator = nullptr;
    const char* type = "PlayerMovement";
    const char* field = "_Anim";
    if (auto* rival = dynamic_cast<AiPlayer*>(c.movement)) {
        animator = rival->anim.get();
        type = "AiPlayer";
        field = "anim";
    } else if (auto* player = dynamic_cast<PlayerMovement*>(c.movement)) {
        animator = player->_Anim.get();
    } else {
        return;
    }
    auto fault = [&](const GameObject& at, const std::string& t, const std::string& f,
                     const std::string& what) {
        reportOnce(std::string(type) + "|" + t + "|" + f + "|" + what,
                   problemAt(c.file, &at, t, f, what));
    };
    if (!animator) {
        fault(obj, type, field, "names no animator, so the character never cuts");
        return;
    }
    GameObject& animated = animator->gameObject();
    if (!offersOperation(engine_, animated, kStrikeEvent))
        fault(animated, "", "",
              "nothing takes the strike event 'hitno' (a Checknoofhit), so the character never "
              "cuts");
    for (Checknoofhit* relay : animated.getComponents<Checknoofhit>())
        if (!relay->_player)
            fault(animated, "Checknoofhit", "_player", "names no character, so strikes are lost");
    if (animator->controller.empty()) {
        fault(animated, "Animator", "controller", "names no controller");
        return;
    }
    if (!engine_.resources().exists(animator->controller)) {
        fault(animated, "Animator", "controller", "no controller '" + animator->controller + "'");
        return;
    }
    checkController(animator->controller);
}

void MatchContentCheck::checkController(const std::string& name) {
    if (!controllersChecked_.insert(name).second) return;
    std::shared_ptr<const AnimationController> controller;
    try {
        controller = AnimationController::load(engine_.resources(), name);
    } catch (const LoadError&) {
        return;  // the file's own check reports why
    }
    const std::string file = fileOf(name);
    for (const RequiredParameter& p : kCharacterParameters) {
        int i = controller->parameterIndex(p.name);
        if (i < 0 || controller->parameters[static_cast<size_t>(i)].type != p.type)
            report(problemAt(file, nullptr, "", "parameters",
                             std::string("no ") + p.kind + " parameter '" + p.name +
                                 "'; the characters set it"));
    }
    const bool strikes =
        std::any_of(controller->clips.begin(), controller->clips.end(), [](auto& clip) {
            return std::any_of(clip.events.begin(), clip.events.end(),
                               [](auto& e) { return e.operation == kStrikeEvent; });
        });
    if (!strikes)
        report(problemAt(file, nullptr, "", "clips",
                         "no clip event calls 'hitno', so cutting never strikes"));
}

void MatchContentCheck::checkScoreboardRows(Gamemanager& manager) {
    if (mostCompetitors_ == 0) return;
    auto rows = [&](const char* field, size_t have, auto&& present) {
        if (have < mostCompetitors_) {
            report(problemAt(
                sceneFile_, &manager.gameObject(), "Gamemanager", field,
                counted(have, "scoreboard row") + ", but " +
                    (busiestLevel_.empty() ? std::string("the scene") : "'" + busiestLevel_ + "'") +
                    " has " + std::to_string(mostCompetitors_) + " competitors"));
            return;
        }
        for (size_t i = 0; i < mostCompetitors_; ++i)
            if (!present(i))
                report(problemAt(sceneFile_, &manager.gameObject(), "Gamemanager",
                                 indexed(field, i), "empty, but a competitor shows in that row"));
    };
    rows("_allnames", manager._allnames.size(),
         [&](size_t i) { return bool(manager._allnames[i]); });
    rows("namespos", manager.namespos.size(), [&](size_t i) { return bool(manager.namespos[i]); });
}

void MatchContentCheck::checkNamesList() {
    if (!engine_.resources().exists(kNamesList)) {
        report(fileOf(kNamesList) + ": missing; rivals take their names from it");
        return;
    }
    AINamesGenerator::AiNames::NamesList list;
    std::string error;
    // An unreadable or empty list is the file's own check.
    if (!readRecord(engine_.resources().loadText(kNamesList), list, error) || list.names.empty())
        return;
    if (list.names.size() < mostRivals_)
        report(problemAt(fileOf(kNamesList), nullptr, "", "names",
                         counted(list.names.size(), "name") + ", but a level has " +
                             counted(mostRivals_, "rival")));
}

void checkNamesFile(const std::string& name, const std::string& text,
                    std::vector<std::string>& problems) {
    AINamesGenerator::AiNames::NamesList list;
    std::string error;
    if (!readRecord(text, list, error)) {
        problems.push_back(fileOf(name) + ": " + error);
        return;
    }
    if (list.names.empty())
        problems.push_back(problemAt(fileOf(name), nullptr, "", "names", "holds no names"));
    for (size_t i = 0; i < list.names.size(); ++i)
        if (list.names[i].find_first_not_of(' ') == std::string::npos)
            problems.push_back(
                problemAt(fileOf(name), nullptr, "", indexed("names", i), "an empty name"));
}

void checkBuildList(Engine& engine, const std::string& name, const std::string& text,
                    std::vector<std::string>& problems) {
    auto doc = nlohmann::json::parse(text, nullptr, false);
    const auto* scenes = doc.is_object() && doc.contains("scenes") ? &doc["scenes"] : nullptr;
    if (!scenes || !scenes->is_array() || scenes->empty()) {
        problems.push_back(problemAt(fileOf(name), nullptr, "", "scenes", "lists no scene"));
        return;
    }
    for (size_t i = 0; i < scenes->size(); ++i) {
        const auto& s = (*scenes)[i];
        if (!s.is_string() || !Resources::validName(s.get<std::string>()) ||
            !engine.resources().exists(s.get<std::string>()))
            problems.push_back(
                problemAt(fileOf(name), nullptr, "", indexed("scenes", i), "no scene " + s.dump()));
    }
}

// The tutorial hand on a canvas: a figure big enough to see, and a trail that draws.
void checkTutorials(const std::string& file, const std::vector<GameObject*>& roots,
                    std::vector<std::string>& problems) {
    constexpr float kMinFigureSpan = 100;  // canvas units of the 1080 x 1920 reference
    for (infinityTut* hand : componentsUnder<infinityTut>(roots)) {
        GameObject& obj = hand->gameObject();
        auto problem = [&](const char* field, const std::string& what) {
            problems.push_back(problemAt(file, &obj, "infinityTut", field, what));
        };
        if (obj.getComponentInParent<Canvas>(true)) {
            // The figure lies in the hand's parent's units; scale them up to the canvas.
            Vec3 scale = Vec3::one();
            for (Transform* t = obj.transform().parent();
                 t && !t->gameObject().getComponent<Canvas>(); t = t->parent())
{
                const Vec3 s = t->localScale();
                scale = {scale.x * s.x, scale.y * s.y, scale.z * s.z};
            }
            const float wide = 2 * std::fabs(hand->xScale * scale.x);
            const float high = 2 * std::fabs(hand->yScale * scale.y);
            auto tooSmall = [&](const char* field, float span, const char* side) {
                if (span < kMinFigureSpan)
                    problem(field, "the figure is " + std::to_string(static_cast<int>(span)) +
                                       " canvas units " + side + "; at least " +
                                       std::to_string(static_cast<int>(kMinFigureSpan)) +
                                       " are needed to see it");
            };
            tooSmall("xScale", wide, "wide");
            tooSmall("yScale", high, "high");
        }
        const TrailRenderer* trail = hand->tr.get();
        if (!trail) {
            problem("tr", "names no trail");
            continue;
        }
        // The hand switches the trail component on; its own 'emitting' stays as the file says.
        if (!trail->emitting)
            problem("tr", "the trail's 'emitting' is off, so it never draws; switch the "
                          "component off ('enabled') to hide it until the hand starts");
        if (!(trail->time > 0))
            problem("tr", "the trail's 'time' is " + seconds(trail->time) +
                              ", so no point stays to be drawn");
        if (!(std::max(trail->startWidth, trail->endWidth) > 0))
            problem("tr", "the trail has no width");
    }
}

// The play area a finger steers in: a joystick on a canvas, over most of the screen, with a
// graphic that takes presses, and under every other control so that they keep their taps.
void checkPlayArea(const std::string& file, const std::vector<GameObject*>& roots,
                   std::vector<std::string>& problems) {
    // A match without any UI is a test scene; one with a screen needs a finger on it.
    if (componentsUnder<Gamemanager>(roots).empty() || componentsUnder<Canvas>(roots).empty()) return;
    std::vector<Joystick*> sticks = componentsUnder<Joystick>(roots);
    if (sticks.empty()) {
        problems.push_back(problemAt(file, nullptr, "", "", "no Joystick, so a finger cannot steer"));
        return;
    }
    for (Joystick* stick : sticks) {
        GameObject& obj = stick->gameObject();
        auto problem = [&](const char* field, const std::string& what) {
            problems.push_back(problemAt(file, &obj, "Joystick", field, what));
        };
        const Image* area = obj.getComponent<Image>();
        if (!area || !area->raycastTarget || !area->enabled())
            problem("", "has no Image with 'raycastTarget' on, so no press reaches it");
        const RectTransform* rect = obj.getComponent<RectTransform>();
        const Canvas* canvas = obj.getComponentInParent<Canvas>(true);
        if (rect && canvas) {
            const Vec2 ref = canvas->referenceResolution;
            const float wide = (rect->anchorMax.x - rect->anchorMin.x) * ref.x + rect->sizeDelta.x;
            const float high = (rect->anchorMax.y - rect->anchorMin.y) * ref.y + rect->sizeDelta.y;
            if (wide * high < 0.5f * ref.x * ref.y)
                problem("sizeDelta", "covers less than half the screen, so most presses never steer");
        }
        if (Transform* parent = obj.transform().parent())
            for (Transform* sibling : parent->children()) {
                if (sibling == &obj.transform()) break;
                if (!componentsUnder<UiSelectable>({&sibling->gameObject()}).empty()) {
                    problem("", "lies over '" + sibling->gameObject().name() +
                                    "', whose controls it would take the taps of; put it first");
                    break;
                }
            }
    }
}

}  // namespace

void checkScene(Engine& engine, const std::string& name, const Prototype& scene,
                std::vector<std::string>& problems) {
    std::vector<GameObject*> roots = SceneLoader::instantiateInert(engine, scene);
    for (Gamemanager* manager : componentsUnder<Gamemanager>(roots))
        MatchContentCheck(engine, name, problems).run(*manager, roots);
    checkTutorials(fileOf(name), roots, problems);
    checkPlayArea(fileOf(name), roots, problems);
    engine.scene().unloadAll();
}

void checkDataFile(Engine& engine, const std::string& name, const std::string& text,
                   std::vector<std::string>& problems) {
    if (name == kNamesList) checkNamesFile(name, text, problems);
    if (name == kBuildList) checkBuildList(engine, name, text, problems);
    if (name.starts_with("animators/")) {
        try {
            AnimationController::parse(text, fileOf(name));
        } catch (const LoadError& e) {
            problems.push_back(e.what());
        }
    }
    for (std::string& p : checkServicesDataFile(name, text)) problems.push_back(std::move(p));
}

}  // namespace hewn::app
