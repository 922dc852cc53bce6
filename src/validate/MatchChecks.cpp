// Checks of what a match needs: level lists, characters, houses, animation, names.
#include "validate/MatchChecks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>  // the build list and a level file's top-level member
#include <optional>
#include <set>

#include "characters/AiPlayer.h"
#include "characters/Checknoofhit.h"
#include "characters/PlayerMovement.h"
#include "match/AiNames.h"
#include "match/Gamemanager.h"
#include "platform/animation/AnimationController.h"
#include "platform/animation/Animator.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Engine.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderGeometry.h"
#include "validate/CheckKit.h"
#include "validate/FieldChecks.h"
#include "world/Newhouse.h"
#include "world/Treemanager.h"
#include "world/playerstuck.h"

namespace hewn::app {

using namespace checks;

namespace {

// ---- the stuck rescue

// Why a character is never freed from a stuck zone, or "": the rescue runs on trigger contact.
std::string stuckRescueFault(const GameObject& character) {
    // Searches the whole character, inactive children included; switchedOn then decides which
    // rescues count. One working rescue is enough.
    for (playerstuck* rescue : character.getComponentsInChildren<playerstuck>(true)) {
        if (!switchedOn(*rescue)) continue;
        // The trigger must sit on the rescue's own object; one on a parent or child does not
        // count.
        for (Collider* c : rescue->gameObject().getComponents<Collider>())
            if (switchedOn(*c) && c->isTrigger()) return "";
    }
    return "carries no playerstuck beside a trigger collider, so no stuck zone ever frees it";
}

// A rival's skill, set per level: what is out of its range, as (component, field, why).
std::vector<std::array<std::string, 3>> rivalSkillFaults(const AiPlayer& rival) {
    // Gathers every fault instead of stopping at the first, so a rival with several bad settings
    // gets a line for each.
    std::vector<std::array<std::string, 3>> out;
    auto within = [&](const char* type, const char* field, float v, float lo, float hi,
                      const char* unit) {
        // Written as a negated range test so that NaN, which fails every comparison, is reported
        // too. Both ends are allowed: a cutting of 0.25 or 4 passes.
        if (!(v >= lo && v <= hi))
            out.push_back(
                {type, field, number(v) + ": expected " + number(lo) + " to " + number(hi) + unit});
    };
    // A rival without an agent gets no line about speed here.
    if (const auto* agent = rival.gameObject().getComponent<NavMeshAgent>())
        within("NavMeshAgent", "speed", agent->speed, 0.5f, 8.0f, " m/s");
    within("AiPlayer", "cutting", rival.cutting, 0.25f, 4.0f, " times the chop clip's speed");
    within("AiPlayer", "neartree", rival.neartree, 0.0f, 1.0f, " (a share of tree choices)");
    // The upper bound is excluded, so it must be larger than the lower: 3 and 4 always mean 3
    // logs, while 3 and 3 would leave no number to choose.
    if (rival.minlog < 1 || rival.maxlog <= rival.minlog || rival.maxlog > 60)
        out.push_back({"AiPlayer", "maxlog",
                       "delivers after " + std::to_string(rival.minlog) + " up to " +
                           std::to_string(rival.maxlog) +
                           " (excluded) logs: expected 1 <= minlog < maxlog <= 60"});
    return out;
}

// One scene with a match manager: its lists, its characters, and each level it can place.
class MatchContentCheck {
  public:
    // Keeps references to the engine and the problem list, so both must outlive the checker.
    MatchContentCheck(Engine& engine, std::string sceneName, std::vector<std::string>& problems)
        : engine_(engine), sceneFile_(fileOf(sceneName)), problems_(problems) {}

    // Meant for one call per object: the totals and the sets of things already checked start empty
    // and are not reset.
    void run(Gamemanager& manager, const std::vector<GameObject*>& sceneRoots);

  private:
    struct Character {
        Movementparent* movement;
        // The file that faults of this character are reported against: the scene's, or that of the
        // level that places it.
        std::string file;
    };
    using HouseOwners = std::map<const Newhouse*, const GameObject*>;
    void report(std::string line) { problems_.push_back(std::move(line)); }
    // Rivals come from shared templates: a fault of the template shows once, not once a level.
    void reportOnce(const std::string& key, std::string line) {
        // insert() tells whether the key is new, so the key decides what counts as the same fault;
        // the line itself may differ between calls.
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
    std::vector<GameObject*> sceneRoots_;
    // Characters present in every level: those the manager's list names, apart from rivals, and
    // then the rivals placed in the scene.
    std::vector<Character> sceneCharacters_;
    // Filled once from the scene's characters; each level then works on a copy.
    HouseOwners sceneHouses_;
    std::set<std::string> reportedKeys_;
    std::set<const Newhouse*> housesChecked_;
    std::set<std::string> controllersChecked_;
    std::set<std::string> levelsChecked_;
    // The level with the most competitors (1 + rivals), and the one with the most rivals.
    size_t mostCompetitors_ = 0, mostRivals_ = 0;
    // Stays empty until a level has been checked, which marks the first one and tells
    // checkScoreboardRows to blame the scene instead.
    std::string busiestLevel_;
};

// The order matters: scene characters are gathered and their houses claimed before any level is
// looked at, and the scoreboard and the names list come last because they need the largest counts
// over all levels.
void MatchContentCheck::run(Gamemanager& manager, const std::vector<GameObject*>& sceneRoots) {
    sceneRoots_ = sceneRoots;
    checkLevelLists(manager);
    collectEditorCharacters(manager);
    // collectEditorCharacters leaves rivals out, so this search adds each scene rival once,
    // whether or not the manager's list names it.
    for (AiPlayer* rival : componentsUnder<AiPlayer>(sceneRoots))
        sceneCharacters_.push_back({rival, sceneFile_});
    checkCharacters(sceneCharacters_, sceneHouses_);
    // The scene alone sets the starting counts, so the rows and names are still checked when no
    // level can be loaded.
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
    // The lists run parallel to '_Levelname' by index, so a list that is too long is reported as
    // well as one too short.
    auto sameLength = [&](const char* field, size_t n) {
        if (n != levels)
            report(problemAt(sceneFile_, &manager.gameObject(), "Gamemanager", field,
                             counted(n, "entry", "entries") + ", but '_Levelname' has " +
                                 std::to_string(levels)));
    };
    sameLength("leveltime", manager.leveltime.size());
    sameLength("ground", manager.ground.size());
    // Walks this list's own length, which may differ from the number of levels. The negated test
    // catches NaN as well, and the longest time is 99 * 60 + 59 = 5999 s.
    for (size_t i = 0; i < manager.leveltime.size(); ++i)
        if (!(manager.leveltime[i] > 0 && manager.leveltime[i] <= Gamemanager::kMaxLevelTime))
            report(problemAt(
                sceneFile_, &manager.gameObject(), "Gamemanager", indexed("leveltime", i),
                seconds(manager.leveltime[i]) +
                    (manager.leveltime[i] > 0 ? ": longer than the clock shows (99:59, 5999 s)"
                                              : ": a match needs a time above 0")));
}

void MatchContentCheck::collectEditorCharacters(Gamemanager& manager) {
    // The editor's entries are the player's row (and any rows placed by hand), in row order.
    const auto* entries =
        registeredField<std::vector<Ref<GameObject>>>(engine_, manager, "_allcharcter");
    // A field that is not found and an empty list are treated alike: either way there is no player
    // to check.
    if (!entries || entries->empty()) {
        report(problemAt(sceneFile_, &manager.gameObject(), "Gamemanager", "_allcharcter",
                         "lists no player; row 0 of the scoreboard is the player's"));
        return;
    }
    for (size_t i = 0; i < entries->size(); ++i) {
        GameObject* obj = (*entries)[i].get();
        // An empty entry and an object without a Movementparent end in the same line, and the
        // remaining entries are still read.
        Movementparent* m = obj ? obj->getComponent<Movementparent>() : nullptr;
        if (!m) {
            report(problemAt(sceneFile_, &manager.gameObject(), "Gamemanager",
                             indexed("_allcharcter", i), "names no character"));
            continue;
        }
        // Row 0 is only reported when it holds someone else; the character is still collected
        // below unless it is a rival.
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
    // The two name tests come before the duplicate test, so a bad name listed twice is reported at
    // both of its indexes.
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
    // These copies belong to this call, which must destroy them at its end; a return added in
    // between would leave them in the scene for later levels.
    std::vector<GameObject*> roots = SceneLoader::instantiateInert(engine_, *level);
    const std::string file = fileOf(name);
    checkTrees(file, roots);
    // When the ground list is too short the ground is passed as null, which the field check takes
    // as nothing to measure. checkLevelLists has already reported the difference in length.
    checkFieldAndStairs(file, roots,
                        index < manager.ground.size() ? manager.ground[index].get() : nullptr,
                        problems_);
    checkStuckZones(file, roots,
                    index < manager.ground.size() ? manager.ground[index].get() : nullptr,
                    problems_);
    // Gets the scene's objects as well as the level's, because houses and the navigation surface
    // are looked for in both.
    checkPlantingReach(engine_, file, sceneRoots_, roots,
                       index < manager.ground.size() ? manager.ground[index].get() : nullptr,
                       problems_);

    std::vector<Character> rivals;
    for (AiPlayer* rival : componentsUnder<AiPlayer>(roots)) rivals.push_back({rival, file});
    // Levels are played one at a time, so each starts from the scene's claims alone. Rivals of two
    // levels may share a house, but a rival may not share one with a scene character or with
    // another rival of its own level.
    HouseOwners owners = sceneHouses_;
    checkCharacters(rivals, owners);
    // With a player and one rival in the scene, a level that places two rivals has 2 + 2 = 4
    // competitors.
    const size_t competitors = sceneCharacters_.size() + rivals.size();
    // Every level counts the scene's characters, so the first one sets the bar.
    if (competitors > mostCompetitors_ || busiestLevel_.empty()) {
        mostCompetitors_ = competitors;
        busiestLevel_ = name;
    }
    // Counted apart from the competitors because only rivals draw a name: in a match of one player
    // and three rivals this is 3, not 4.
    size_t allRivals = rivals.size();
    for (const Character& c : sceneCharacters_)
        if (dynamic_cast<AiPlayer*>(c.movement)) ++allRivals;
    mostRivals_ = std::max(mostRivals_, allRivals);

    // Comes last because `rivals` and `owners` point into these objects. Clearing them here keeps
    // one level's objects out of the next level's checks.
    for (GameObject* root : roots) engine_.scene().destroy(*root);
    engine_.scene().destroyPending();
}

void MatchContentCheck::checkTrees(const std::string& file, const std::vector<GameObject*>& roots) {
    auto managers = componentsUnder<Treemanager>(roots);
    if (managers.empty())
        report(problemAt(file, nullptr, "", "", "no Treemanager, so no tree grows"));
    // A level without a manager gets only the line above, as this loop then has nothing to visit.
    for (Treemanager* trees : managers)
        for (const std::string& p : Treemanager::plantingProblems(*trees))
            report(problemAt(file, &trees->gameObject(), "Treemanager", "", p));
}

void MatchContentCheck::checkCharacters(const std::vector<Character>& characters,
                                        HouseOwners& owners) {
    // The two checks are independent: a character without a house leaves the first early but still
    // has its animation looked at.
    for (const Character& c : characters) {
        checkCharacter(c, owners);
        checkAnimation(c);
    }
}

void MatchContentCheck::checkCharacter(const Character& c, HouseOwners& owners) {
    GameObject& obj = c.movement->gameObject();
    // Also decides the pulse test below: ishaptic must be the opposite of `rival`, so a rival with
    // it on and a player with it off are both faults.
    const bool rival = dynamic_cast<AiPlayer*>(c.movement) != nullptr;
    const char* type = rival ? "AiPlayer" : "PlayerMovement";
    const Newhouse* house = c.movement->_newhouse.get();
    // The return also skips the pulse, rescue and skill checks, so further faults may show once a
    // house is named.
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
    // The key holds the type but neither file nor object, so rivals without a rescue give one line
    // over all levels, apart from the player's.
    if (std::string why = stuckRescueFault(obj); !why.empty())
        reportOnce(std::string(type) + "|playerstuck|" + why,
                   problemAt(c.file, &obj, type, "", why));
    // Skill is set per level, so these go through report() and repeat for every level that has the
    // fault.
    if (auto* ai = dynamic_cast<AiPlayer*>(c.movement))
        for (const auto& [component, field, why] : rivalSkillFaults(*ai))
            report(problemAt(c.file, &obj, component, field, why));
    // emplace() keeps the first owner and changes nothing when the house is taken, so a second and
    // a third claimant are both reported against the first.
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
    // An empty list and a list of empty references both count as no tiles; a single set entry is
    // enough.
    const bool anyTile = std::any_of(house.floor.begin(), house.floor.end(),
                                     [](const Ref<GameObject>& t) { return bool(t); });
    if (!anyTile)
        report(problemAt(file, &house.gameObject(), "Newhouse", "floor",
                         "holds no tiles, so deliveries score nothing"));
    if (house.multiplie < 1)
        report(problemAt(file, &house.gameObject(), "Newhouse", "multiplie",
                         std::to_string(house.multiplie) +
                             ": a delivered log reveals no tile, so the house never scores; "
                             "expected at least 1"));
    // Only rivals need this point. checkPlantingReach uses the house's own position when it is
    // empty, so its result gives no hint that the point is missing.
    if (rival && !house.Aipos)
        report(problemAt(file, &house.gameObject(), "Newhouse", "Aipos",
                         "names no delivery point; rivals walk there to deliver"));
}

void MatchContentCheck::checkAnimation(const Character& c) {
    GameObject& obj = c.movement->gameObject();
    // The names start out as the player's and are replaced for a rival, so that each fault names
    // the field its component really has.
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
        // A character of neither kind has no animator field known here, so there is nothing to
        // follow.
        return;
    }
    // The key leaves out the file and the object's name, so the same fault on rivals of several
    // levels shows once. The character's type is part of it, which keeps a player's fault apart
    // from a rival's.
    auto fault = [&](const GameObject& at, const std::string& t, const std::string& f,
                     const std::string& what) {
        reportOnce(std::string(type) + "|" + t + "|" + f + "|" + what,
                   problemAt(c.file, &at, t, f, what));
    };
    if (!animator) {
        fault(obj, type, field, "names no animator, so the character never cuts");
        return;
    }
    // From here faults are placed on the animator's object, which need not be the character
    // itself.
    GameObject& animated = animator->gameObject();
    // The negated form also reports a speed of NaN, which a plain test for below or above the
    // range would let pass.
    if (!(animator->speed >= 0 && animator->speed <= kMaxAnimatorSpeed))
        fault(animated, "Animator", "speed",
              number(animator->speed) + " is out of range: from 0 to 100");
    if (!offersOperation(engine_, animated, kStrikeEvent))
        fault(animated, "", "",
              "nothing takes the strike event 'hitno' (a Checknoofhit), so the character never "
              "cuts");
    // Each relay is looked at, so one that names no character is reported even when another beside
    // it is complete.
    for (Checknoofhit* relay : animated.getComponents<Checknoofhit>())
        if (!relay->_player)
            fault(animated, "Checknoofhit", "_player", "names no character, so strikes are lost");
    if (animator->controller.empty()) {
        fault(animated, "Animator", "controller", "names no controller");
        return;
    }
    // An empty name and a name without a file get different lines, and both end the check because
    // there is no controller to open.
    if (!engine_.resources().exists(animator->controller)) {
        fault(animated, "Animator", "controller", "no controller '" + animator->controller + "'");
        return;
    }
    checkController(animator->controller);
}

void MatchContentCheck::checkController(const std::string& name) {
    // Characters often share a controller, so it is opened for the first one that names it and
    // skipped for the rest.
    if (!controllersChecked_.insert(name).second) return;
    std::shared_ptr<const AnimationController> controller;
    try {
        controller = AnimationController::load(engine_.resources(), name);
    } catch (const LoadError&) {
        return;  // the file's own check reports why
    }
    const std::string file = fileOf(name);
    for (const RequiredParameter& p : kCharacterParameters) {
        // A negative index means there is no such parameter, and it must be ruled out before the
        // cast to an array index. A parameter of the wrong type gets the same line as a missing
        // one.
        int i = controller->parameterIndex(p.name);
        if (i < 0 || controller->parameters[static_cast<size_t>(i)].type != p.type)
            report(problemAt(file, nullptr, "", "parameters",
                             std::string("no ") + p.kind + " parameter '" + p.name +
                                 "'; the characters set it"));
    }
    // One event in any clip is enough; which clip carries it is not checked.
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
    // With no competitors found no row is needed, and the missing characters have been reported
    // already.
    if (mostCompetitors_ == 0) return;
    // Takes the element test as a function because the two lists are separate members. It is
    // called only below the list's length, since a list that is too short returns first.
    auto rows = [&](const char* field, size_t have, auto&& present) {
        if (have < mostCompetitors_) {
            report(problemAt(
                sceneFile_, &manager.gameObject(), "Gamemanager", field,
                counted(have, "scoreboard row") + ", but " +
                    (busiestLevel_.empty() ? std::string("the scene") : "'" + busiestLevel_ + "'") +
                    " has " + std::to_string(mostCompetitors_) + " competitors"));
            return;
        }
        // Only the rows the fullest match fills must be set: with 4 competitors and 6 rows, rows 0
        // to 3 are tested and the last two may be empty.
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
    // Read into a local record just to count the names: 3 names for 4 rivals give a warning, 4
    // names for 4 rivals do not. The error text is dropped because the file is reported on
    // elsewhere.
    AINamesGenerator::AiNames::NamesList list;
    std::string error;
    // An unreadable or empty list is the file's own check.
    if (!readRecord(engine_.resources().loadText(kNamesList), list, error) || list.names.empty())
        return;
    // Rivals draw their names independently, so a short list only repeats names.
    if (list.names.size() < mostRivals_)
        report("warning: " + problemAt(fileOf(kNamesList), nullptr, "", "names",
                                       counted(list.names.size(), "name") + ", but a level has " +
                                           counted(mostRivals_, "rival") + "; names repeat"));
}

}  // namespace

void checkMatch(Engine& engine, const std::string& sceneName, Gamemanager& manager,
                const std::vector<GameObject*>& sceneRoots, std::vector<std::string>& problems) {
    // A fresh checker for each call, so nothing is remembered between scenes: a level or
    // controller used by two scenes is checked for both.
    MatchContentCheck(engine, sceneName, problems).run(manager, sceneRoots);
}

}  // namespace hewn::app
