// Content checks beyond the file format: what a match needs from the game scene, its levels and
// the data files beside them. Objects are placed inert (no callback runs) and read as the game
// reads them.
#include "app/Checks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>  // the build list and a level file's top-level member
#include <optional>
#include <set>

#include "app/UiTools.h"
#include "characters/AiPlayer.h"
#include "characters/Checknoofhit.h"
#include "characters/PlayerMovement.h"
#include "match/AiNames.h"
#include "match/Gamemanager.h"
#include "platform/animation/AnimationController.h"
#include "platform/animation/Animator.h"
#include "platform/content/JsonReader.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Engine.h"
#include "platform/input/Joystick.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderGeometry.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/TrailRenderer.h"
#include "platform/sdk/ServicesConfig.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSelectable.h"
#include "platform/navigation/NavigationSetup.h"
#include "presentation/HouseSigns.h"
#include "presentation/infinityTut.h"
#include "world/Attackorb.h"
#include "world/Fieldguard.h"
#include "world/Newhouse.h"
#include "world/Stairs.h"
#include "world/Treemanager.h"
#include "world/playerstuck.h"
#include "world/stuckcollider.h"

namespace hewn::app {

namespace {

// Places a scene's objects in the engine, reads their components back and appends one line of text
// per problem to the caller's list. checkScene runs the match check for each match manager; that
// check places each level the manager lists, judges it together with the scene's own characters
// and destroys it before the next. Counts gathered along the way, such as the largest field of
// competitors, are held against the scoreboard only after the last level. The tutorial, play area
// and sign checks read the same scene objects before everything is unloaded. checkDataFile works
// from a file's name and text instead.
constexpr const char* kNamesList = "Texts/NamesList";
constexpr const char* kBuildList = "build";
// The name ties two sides together: the animator's object must offer an operation called this, and
// a clip event of its controller must call it. checkAnimation tests the first and checkController
// the second.
constexpr const char* kStrikeEvent = "hitno";

std::string fileOf(const std::string& name) {
    return name + ".json";
}

// Zero takes the plural. Without a third argument an "s" is added, so 1 gives "1 rival" and 3
// gives "3 rivals"; irregular words pass their own plural, as in "3 entries".
std::string counted(size_t n, const std::string& one, const std::string& many = "") {
    return std::to_string(n) + " " + (n == 1 ? one : many.empty() ? one + "s" : many);
}

// The %g format drops trailing zeros, so 90 reads "90 s" and 0.5 reads "0.5 s".
std::string seconds(float s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g s", static_cast<double>(s));
    return buf;
}

std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

std::string indexed(const std::string& field, size_t i) {
    return field + "[" + std::to_string(i) + "]";
}

// "file: object 'path': component Type: field 'f': what", the shape of the loader's messages.
std::string problemAt(const std::string& file, const GameObject* obj, const std::string& type,
                      const std::string& field, const std::string& what) {
    // A part that was not given is left out: a null object and empty strings leave just "file:
    // what". With no object and no type, the field "scenes" of build.json gives "build.json: field
    // 'scenes': lists no scene".
    std::string s = file;
    if (obj) s += ": object '" + pathOf(*obj) + "'";
    if (!type.empty()) s += ": component " + type;
    if (!field.empty()) s += ": field '" + field + "'";
    return s + ": " + what;
}

// A field the type keeps to itself but registers for data files, read through its table.
template <class M>
const M* registeredField(const Engine& engine, Component& c, std::string_view field) {
    // Yields null when the component's type is not registered or has no field of that name, so
    // callers must test the result. The static_cast checks nothing at run time: M has to be
    // exactly the type of the registered member.
    const ComponentType* type = engine.registry().find(c.typeName());
    const FieldInfo* f = type ? type->field(field) : nullptr;
    return f ? static_cast<const M*>(f->member(type->self(&c))) : nullptr;
}

template <class T>
std::vector<T*> componentsUnder(const std::vector<GameObject*>& roots) {
    // The pointers belong to the engine's scene and die when the roots are destroyed, so no result
    // may be kept past that. Switched-off components may be among them; callers that care filter
    // with switchedOn.
    std::vector<T*> out;
    for (GameObject* root : roots)
        for (T* c : root->getComponentsInChildren<T>(true)) out.push_back(c);
    return out;
}

bool offersOperation(const Engine& engine, const GameObject& obj, std::string_view op) {
    // Looks at this object's own components only, not at its children, and passes over components
    // whose type the registry does not know.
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
    // The word printed in the message. It is not derived from the type beside it, so the two must
    // be kept in step by hand.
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
    // Asked before loadTemplate, so that a scene listed as a level gets a message saying so
    // instead of a general load error. A document whose top level is not an object counts as no
    // template.
    auto doc = readJson(engine.resources().loadText(name));
    return doc.is_object() && doc.contains("object");
}

// ---- the field's edge and raised ground

struct Bounds {
    // Starts inside out, with min above max, so the first corner taken in replaces both ends and
    // no zero creeps into the result.
    Vec3 min{kInfinity, kInfinity, kInfinity};
    Vec3 max{-kInfinity, -kInfinity, -kInfinity};
};

// The result is aligned to the world's axes. A turned box therefore gets the larger box that
// encloses it: a 1 x 1 footprint turned by 45 degrees about Y measures about 1.41 x 1.41.
Bounds boundsOf(const BoxCollider& box) {
    Bounds b;
    // The three low bits of i choose the side on X, Y and Z. For i = 5 (binary 101) the corner is
    // at +X, -Y, +Z, so 0 to 7 visits each corner once.
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner{(i & 1 ? 0.5f : -0.5f) * box.size.x, (i & 2 ? 0.5f : -0.5f) * box.size.y,
                          (i & 4 ? 0.5f : -0.5f) * box.size.z};
        const Vec3 w = box.transform().transformPoint(box.center + corner);
        b.min = {std::min(b.min.x, w.x), std::min(b.min.y, w.y), std::min(b.min.z, w.z)};
        b.max = {std::max(b.max.x, w.x), std::max(b.max.y, w.y), std::max(b.max.z, w.z)};
    }
    return b;
}

// Inert objects are never activated: read the switches of the object and its ancestors.
bool switchedOn(const Component& c) {
    if (!c.enabled()) return false;
    for (const Transform* t = &c.transform(); t; t = t->parent())
        if (!t->gameObject().activeSelf()) return false;
    return true;
}

bool solid(const BoxCollider& box) {
    return switchedOn(box) && !box.isTrigger();
}

// What keeps a flight from taking a character up `rise` metres above the field's top, or "".
std::string stairsFault(const Stairs& stairs, float top, float rise, std::string& field) {
    constexpr int kStairsLayer = 10;  // the only layer the player's stair rays test
    // An output for the caller's message: it names the field to blame for the reason returned. It
    // is set ahead of each group of tests, and stays empty when the whole component is at fault or
    // nothing is.
    field = "";
    if (!switchedOn(stairs)) return "is switched off, so no stair is built";
    field = "stair";
    const Transform* stair = stairs.stair.get();
    if (!stair) return "names no stair to copy";
    if (!stair->gameObject().activeSelf())
        return "'" + stair->gameObject().name() + "' is switched off, so every copy is too";
    const BoxCollider* box = nullptr;
    // With several solid boxes the last one is measured. solid() also walks up the ancestors, so a
    // stair under a switched-off parent ends in the "no solid box" message although the stair
    // itself is on.
    for (BoxCollider* b : stair->gameObject().getComponents<BoxCollider>())
        if (solid(*b)) box = b;
    if (!box || stair->gameObject().layer() != kStairsLayer)
        return "'" + stair->gameObject().name() + "' has no solid box on the stairs layer (" +
               std::to_string(kStairsLayer) + "), so nobody climbs it";
    field = "noofstair";
    // Must come before the height below, where a count of 0 would place the last stair one step
    // under the first.
    if (stairs.noofstair < 1) return "builds no stair";
    // The first copy stands where the stair is and each further one is yoffset higher, so the last
    // is raised noofstair - 1 times. A stair topping out at 0.3 with yoffset 0.25 and 8 copies
    // ends at 0.3 + 7 * 0.25 = 2.05.
    const float end =
        boundsOf(*box).max.y + stairs.yoffset * static_cast<float>(stairs.noofstair - 1);
    // Five centimetres of shortfall are let pass. With the field's top at 0 and trees 2 m up, a
    // flight ending at 2.05 is fine, while 7 of those stairs end at 1.80, under the required 1.95,
    // and are reported.
    if (end < top + rise - 0.05f) {
        char buf[96];
        std::snprintf(buf, sizeof buf,
                      "the flight ends %.2f m above the field, short of the %.2f m",
                      static_cast<double>(end - top), static_cast<double>(rise));
        return std::string(buf) + " where trees are planted";
    }
    field = "";
    return "";
}

// The field needs a wall along each edge and a guard that puts back whoever still falls under it;
// trees planted on raised ground need a working flight of stairs up there.
void checkFieldAndStairs(const std::string& file, const std::vector<GameObject*>& roots,
                         const GameObject* ground, std::vector<std::string>& problems) {
    auto problem = [&](const std::string& what) {
        problems.push_back(problemAt(file, nullptr, "", "", what));
    };
    // A level without a solid ground has no field to keep characters on.
    const BoxCollider* groundBox = ground ? ground->getComponent<BoxCollider>() : nullptr;
    // Everything below is measured from this box, so without it neither guard, walls nor stairs
    // are judged.
    if (!groundBox) return;
    auto guards = componentsUnder<Fieldguard>(roots);
    if (std::none_of(guards.begin(), guards.end(), [](Fieldguard* g) { return switchedOn(*g); }))
        problem("no Fieldguard, so a character that falls under the field falls for ever");
    const Bounds field = boundsOf(*groundBox);
    const float top = field.max.y;
    // The guard puts back whoever is below its line: at or over the ground that is everyone.
    constexpr float kGuardClearance = 1, kGuardDepth = 1000;
    // The test is written as "not inside the range" so that a NaN, which fails every comparison,
    // is reported too. With the field's top at 0 the accepted values run from -1000 to -1.
    // Switched-off guards are held to the range as well.
    for (Fieldguard* g : guards)
        if (!(g->belowground <= top - kGuardClearance && g->belowground >= top - kGuardDepth))
            problems.push_back(
                problemAt(file, &g->gameObject(), "Fieldguard", "belowground",
                          number(g->belowground) + ": expected " + number(top - kGuardDepth) +
                              " to " + number(top - kGuardClearance) +
                              " (under the field's top), or everyone standing on it is put back"));
    std::vector<Bounds> walls;
    // A wall is recognised by its shape and place, not by a name or a layer, so each solid box of
    // the level is a candidate. Only the level's own roots are searched: a wall standing in the
    // scene does not count.
    for (BoxCollider* box : componentsUnder<BoxCollider>(roots))
        if (solid(*box)) walls.push_back(boundsOf(*box));
    constexpr float kWallHeight = 1.0f;  // over the ground: a character does not climb it
    constexpr float kGap = 0.3f;         // between the edge and the wall: too narrow to fall
    std::string open;                    // the edges without a wall
    struct Side {
        const char* name;
        bool acrossZ;  // the edge runs along X and is crossed along Z
        float sign;    // outward
    };
    for (const Side& s : {Side{"north", true, 1}, Side{"south", true, -1}, Side{"east", false, 1},
                          Side{"west", false, -1}}) {
        // These two let one test serve all four sides: "across" is the coordinate that leaves the
        // field over this edge, "along" the one that runs beside it.
        auto across = [&](Vec3 v) { return s.acrossZ ? v.z : v.x; };
        auto along = [&](Vec3 v) { return s.acrossZ ? v.x : v.z; };
        const float edge = across(s.sign > 0 ? field.max : field.min);
        const bool walled = std::any_of(walls.begin(), walls.end(), [&](const Bounds& w) {
            // Multiplying by the sign turns positions into distances outward, so south and west
            // compare like north and east. For a south edge at z = -10 and a wall from z = -11 to
            // -10.2, e is 10, inner 10.2 and outer 11: the gap of 0.2 is within kGap and the wall
            // passes.
            const float inner = s.sign > 0 ? across(w.min) : -across(w.max);
            const float outer = s.sign > 0 ? across(w.max) : -across(w.min);
            const float e = s.sign * edge;
            // One box must meet all the conditions alone: cover the edge from end to end, start
            // close to it, reach past it, begin no more than 0.2 above the field and rise at least
            // kWallHeight over it. Two half-length walls that meet in the middle leave the edge
            // open.
            return along(w.min) <= along(field.min) && along(w.max) >= along(field.max) &&
                   inner <= e + kGap && outer >= e && w.min.y <= top + 0.2f &&
                   w.max.y >= top + kWallHeight;
        });
        if (!walled) open += (open.empty() ? "" : ", ") + std::string(s.name);
    }
    if (!open.empty())
        problem("no wall along the field's " + open +
                " edge, so characters walk or are knocked off the world");

    // The height of the highest planting position over the field. Starting at 0 means that
    // positions level with the field or below it, or no positions at all, ask for no stairs.
    float rise = 0;
    for (Treemanager* trees : componentsUnder<Treemanager>(roots))
        for (const Ref<Transform>& p : trees->treepos)
            if (p) rise = std::max(rise, p->position().y - top);
    constexpr float kStepUp = 0.4f;  // what a character steps onto without stairs
    if (rise <= kStepUp) return;
    auto flights = componentsUnder<Stairs>(roots);
    // Faults are held back rather than reported at once, because a single working flight is
    // enough: the return in the loop then drops what was gathered about the others.
    std::vector<std::string> faults;
    for (Stairs* stairs : flights) {
        std::string field;
        std::string why = stairsFault(*stairs, top, rise, field);
        if (why.empty()) return;
        faults.push_back(problemAt(file, &stairs->gameObject(), "Stairs", field, why));
    }
    if (flights.empty()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.2f m", static_cast<double>(rise));
        problem("trees are planted " + std::string(buf) +
                " above the field, but no Stairs lead up there");
    }
    for (std::string& f : faults) problems.push_back(std::move(f));
}

// ---- planting positions a character can claim

// The walkable ground of a placed level as its navigation mesh is built at match start: solid
// colliders switched on (the level's ground too) and not moved by physics, and every stair each
// flight of stairs copies.
NavMeshGeometry levelGeometry(Engine& engine, const std::vector<GameObject*>& roots,
                              const GameObject* ground, uint32_t layers) {
    // Decides whether a collider is ground to walk on. The layer mask comes from the navigation
    // surface, so a collider on a layer outside it leaves no trace in the mesh.
    auto counts = [&](const Collider& c) {
        if (!c.enabled() || c.isTrigger() || !(layers & layerBit(c.gameObject().layer())))
            return false;
        // The level's ground is the one object that may be switched off in the file and still
        // count, since it is on during the match. Its ancestors get no such exemption.
        for (const Transform* t = &c.transform(); t; t = t->parent())
            if (!t->gameObject().activeSelf() && &t->gameObject() != ground) return false;
        // A body moved by physics will not stay where it was placed, so only kinematic ones count
        // as ground. Colliders that belong to a navigation agent are left out too, or characters
        // would be built into the mesh they walk on.
        const Rigidbody* body = c.gameObject().getComponentInParent<Rigidbody>(true);
        return (!body || body->isKinematic()) &&
               !c.gameObject().getComponentInParent<NavMeshAgent>(true);
    };
    NavMeshGeometry g;
    MeshLibrary meshes(engine.resources().root(), engine.log());
    for (Collider* c : componentsUnder<Collider>(roots))
        if (counts(*c)) appendColliderTriangles(*c, meshes, g.vertices, g.triangles);
    for (Stairs* flight : componentsUnder<Stairs>(roots)) {
        if (!switchedOn(*flight) || !flight->stair) continue;
        for (Collider* c : flight->stair->gameObject().getComponentsInChildren<Collider>(true)) {
            if (!counts(*c)) continue;
            // Each copy is made by appending the stair's triangles again and then moving only the
            // vertices just added, from "first" on. With yoffset 0.25 and zoofset 0.4, copy 3 is
            // moved by 0.75 up and 1.2 along Z; copy 0 stays in place.
            for (int32_t k = 0; k < flight->noofstair; ++k) {
                const size_t first = g.vertices.size();
                appendColliderTriangles(*c, meshes, g.vertices, g.triangles);
                const Vec3 shift{0, flight->yoffset * static_cast<float>(k),
                                 flight->zoofset * static_cast<float>(k)};
                for (size_t v = first; v < g.vertices.size(); ++v) g.vertices[v] += shift;
            }
        }
    }
    return g;
}

// Where, around a tree planted at the origin, a character touching it can claim it: the
// smallest trigger of the manager's tree templates.
std::optional<Bounds> claimZone(Engine& engine, const Treemanager& trees) {
    // Stays empty when no template holds an Attackorb with a trigger box beside it; the caller
    // then skips the manager.
    std::optional<Bounds> zone;
    for (const TemplateRef& tpl : trees._alltree) {
        if (!tpl) continue;
        std::vector<GameObject*> roots = SceneLoader::instantiateInert(engine, *tpl);
        for (Attackorb* orb : componentsUnder<Attackorb>(roots))
            for (BoxCollider* box : orb->gameObject().getComponents<BoxCollider>()) {
                if (!box->isTrigger()) continue;
                const Bounds b = boundsOf(*box);
                // Sizes are compared by footprint, X times Z, and height plays no part. Keeping
                // the smallest is the strict choice: a position that passes for it does not depend
                // on which tree grows there. A 1.5 x 2 trigger (3) replaces a 2 x 2 one (4).
                if (!zone || (b.max.x - b.min.x) * (b.max.z - b.min.z) <
                                 (zone->max.x - zone->min.x) * (zone->max.z - zone->min.z))
                    zone = b;
            }
        // The bounds were copied out as plain values, so the placed tree can go before the next
        // template is placed.
        for (GameObject* root : roots) engine.scene().destroy(*root);
        engine.scene().destroyPending();
    }
    return zone;
}

// Every planting position must be claimable from every house: a navigation path from the
// house's delivery point that ends where a character touches the tree's trigger. A rival sent
// to a tree it can never claim runs on the spot.
void checkPlantingReach(Engine& engine, const std::string& file,
                        const std::vector<GameObject*>& sceneRoots,
                        const std::vector<GameObject*>& roots, const GameObject* ground,
                        std::vector<std::string>& problems) {
    // The scene and the level are taken together because houses, ground and the navigation surface
    // may stand in either. Tree managers are looked up in the level's roots alone, since it is
    // this level's positions that are judged.
    std::vector<GameObject*> all = sceneRoots;
    all.insert(all.end(), roots.begin(), roots.end());
    auto surfaces = componentsUnder<NavMeshSurface>(all);
    auto managers = componentsUnder<Treemanager>(roots);
    // Without a surface or a tree manager there is nothing to measure here; checkTrees reports a
    // missing manager itself.
    if (surfaces.empty() || managers.empty()) return;
    // Only the first surface found supplies the settings, the layer mask and the agent's height.
    const NavMeshSurface& surface = *surfaces.front();
    // The engine keeps its navigation system from one level to the next, so it is added once and
    // reused; each level builds its own mesh in it.
    Navigation* nav = engine.system<Navigation>();
    if (!nav) nav = &addNavigation(engine);
    if (!nav->build(surface.settings(),
                    levelGeometry(engine, all, ground, static_cast<uint32_t>(surface.layerMask)))) {
        problems.push_back(
            problemAt(file, nullptr, "", "", "nothing to walk on: no navigation mesh"));
        return;
    }
    std::vector<const Newhouse*> houses;
    for (Newhouse* h : componentsUnder<Newhouse>(all))
        if (switchedOn(*h)) houses.push_back(h);
    for (Treemanager* trees : managers) {
        const std::optional<Bounds> zone = claimZone(engine, *trees);
        if (!zone) continue;  // the manager's own check reports templates without a tree
        for (size_t i = 0; i < trees->treepos.size(); ++i) {
            const Transform* spot = trees->treepos[i].get();
            if (!spot) continue;
            const Vec3 at = spot->position();
            // Gathers the names of all houses that fail, so that a position gives one line such as
            // "no path from 'A', 'B'" instead of one line per house.
            std::string unreached;
            for (const Newhouse* h : houses) {
                // Only rivals are required to have a house with an Aipos, so a house without one
                // is measured from its own position.
                const Vec3 from = h->Aipos ? h->Aipos->position() : h->transform().position();
                const NavMeshPath path = nav->calculatePath(from, at);
                // A path that stops short of the tree can still do: what counts is where its last
                // corner lies relative to the tree. With a trigger reaching 0.75 to each side, a
                // path ending 0.6 away on X claims the tree, one ending 1.2 away does not.
                bool claims = false;
                if (path.status != PathStatus::None && !path.corners.empty()) {
                    // The zone was measured around a tree at the origin, so the end point is taken
                    // relative to the planting position. In height it is enough that the agent's
                    // body, from end.y to end.y + agentHeight, overlaps the trigger.
                    const Vec3 end = path.corners.back() - at;
                    claims = end.x >= zone->min.x && end.x <= zone->max.x && end.z >= zone->min.z &&
                             end.z <= zone->max.z && end.y <= zone->max.y &&
                             end.y + surface.agentHeight >= zone->min.y;
                }
                if (!claims)
                    unreached += (unreached.empty() ? "'" : ", '") + h->gameObject().name() + "'";
            }
            if (unreached.empty()) continue;
            char where[64];
            std::snprintf(where, sizeof where, "(%.1f, %.1f, %.1f)", static_cast<double>(at.x),
                          static_cast<double>(at.y), static_cast<double>(at.z));
            problems.push_back(problemAt(
                file, &trees->gameObject(), "Treemanager", indexed("treepos", i),
                "'" + spot->gameObject().name() + "' at " + where + ": no path from " + unreached +
                    " gets within claiming distance of a tree planted there"));
        }
    }
    // The mesh describes this level only; the system itself stays in the engine, and no later
    // query should be answered from ground that has been destroyed.
    nav->clear();
}

// ---- the stuck rescue

// Why a character is never freed from a stuck zone, or "": the rescue runs on trigger contact.
std::string stuckRescueFault(const GameObject& character) {
    for (playerstuck* rescue : character.getComponentsInChildren<playerstuck>(true)) {
        if (!switchedOn(*rescue)) continue;
        // The trigger has to sit on the same object as the playerstuck, and both must be switched
        // on. The first such pair settles it, whatever else the character carries.
        for (Collider* c : rescue->gameObject().getComponents<Collider>())
            if (switchedOn(*c) && c->isTrigger()) return "";
    }
    return "carries no playerstuck beside a trigger collider, so no stuck zone ever frees it";
}

// A rival's skill, set per level: what is out of its range, as (component, field, why).
std::vector<std::array<std::string, 3>> rivalSkillFaults(const AiPlayer& rival) {
    std::vector<std::array<std::string, 3>> out;
    // Both ends of a range are allowed, and a NaN falls outside it because the test is negated. A
    // cutting of 5 gives "5: expected 0.25 to 4 times the chop clip's speed".
    auto within = [&](const char* type, const char* field, float v, float lo, float hi,
                      const char* unit) {
        if (!(v >= lo && v <= hi))
            out.push_back(
                {type, field, number(v) + ": expected " + number(lo) + " to " + number(hi) + unit});
    };
    if (const auto* agent = rival.gameObject().getComponent<NavMeshAgent>())
        within("NavMeshAgent", "speed", agent->speed, 0.5f, 8.0f, " m/s");
    within("AiPlayer", "cutting", rival.cutting, 0.25f, 4.0f, " times the chop clip's speed");
    within("AiPlayer", "neartree", rival.neartree, 0.0f, 1.0f, " (a share of tree choices)");
    // The upper limit is excluded, so minlog 3 and maxlog 6 mean 3, 4 or 5 logs, and equal values
    // would leave no number to choose. The whole rule is reported under maxlog, even when minlog
    // is the value out of range.
    if (rival.minlog < 1 || rival.maxlog <= rival.minlog || rival.maxlog > 60)
        out.push_back({"AiPlayer", "maxlog",
                       "delivers after " + std::to_string(rival.minlog) + " up to " +
                           std::to_string(rival.maxlog) +
                           " (excluded) logs: expected 1 <= minlog < maxlog <= 60"});
    return out;
}

// A level needs stuck zones, each a solid collider a character can reach on the field.
void checkStuckZones(const std::string& file, const std::vector<GameObject*>& roots,
                     const GameObject* ground, std::vector<std::string>& problems) {
    const BoxCollider* groundBox = ground ? ground->getComponent<BoxCollider>() : nullptr;
    constexpr float kReach = 0.5f;   // a character's trigger past its feet
    constexpr float kHeight = 1.8f;  // and above the ground
    size_t zones = 0;
    for (stuckcollider* zone : componentsUnder<stuckcollider>(roots)) {
        const GameObject& obj = zone->gameObject();
        // Only boxes can be measured by boundsOf. A zone made of other solid colliders still
        // counts as a zone, but its place is not judged.
        std::vector<const BoxCollider*> boxes;
        bool anySolid = false;
        for (Collider* c : obj.getComponents<Collider>()) {
            if (!switchedOn(*c) || c->isTrigger()) continue;
            anySolid = true;
            if (auto* box = dynamic_cast<const BoxCollider*>(c)) boxes.push_back(box);
        }
        if (!anySolid) {
            problems.push_back(problemAt(file, &obj, "stuckcollider", "",
                                         "marks no solid collider; a trigger holds nobody"));
            continue;
        }
        // Counted before its place is tested, so a zone that stands out of reach gets its own
        // message and does not also bring up "no stuck zone" at the end.
        ++zones;
        if (!groundBox || boxes.empty()) continue;
        const Bounds field = boundsOf(*groundBox);
        // One reachable box is enough. With a field from -10 to 10 on X, a box starting at 10.4 is
        // within the reach of 0.5 and one starting at 10.6 is not. In height the box must come up
        // to the field's top at least and begin no more than kHeight above it.
        const bool reached = std::any_of(boxes.begin(), boxes.end(), [&](const BoxCollider* b) {
            const Bounds z = boundsOf(*b);
            return z.max.x >= field.min.x - kReach && z.min.x <= field.max.x + kReach &&
                   z.max.z >= field.min.z - kReach && z.min.z <= field.max.z + kReach &&
                   z.max.y >= field.max.y && z.min.y <= field.max.y + kHeight;
        });
        if (!reached)
            problems.push_back(problemAt(file, &obj, "stuckcollider", "",
                                         "stands where no character reaches, off the field or "
                                         "over their heads"));
    }
    if (zones == 0)
        problems.push_back(problemAt(file, nullptr, "", "",
                                     "no stuck zone (a solid collider with stuckcollider), so a "
                                     "pinned character is never freed"));
}

// One scene with a match manager: its lists, its characters, and each level it can place.
class MatchContentCheck {
  public:
    // Keeps references to the engine and to the caller's list, so both must outlive the object.
    // checkScene makes a new one for each manager, which gives each run empty "already checked"
    // sets.
    MatchContentCheck(Engine& engine, std::string sceneName, std::vector<std::string>& problems)
        : engine_(engine), sceneFile_(fileOf(sceneName)), problems_(problems) {}

    void run(Gamemanager& manager, const std::vector<GameObject*>& sceneRoots);

  private:
    struct Character {
        Movementparent* movement;
        // The file named in messages about this character: the scene's for characters placed
        // there, the level's for rivals that come with a level.
        std::string file;
    };
    using HouseOwners = std::map<const Newhouse*, const GameObject*>;
    void report(std::string line) { problems_.push_back(std::move(line)); }
    // Rivals come from shared templates: a fault of the template shows once, not once a level.
    void reportOnce(const std::string& key, std::string line) {
        // insert tells whether the key is new, so only the first line under a key is reported. The
        // keys hold no file or object, and the line shown names the first place where the fault
        // was met.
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
    // These characters are present whichever level is played, so they are added to the rivals of
    // each level when competitors are counted.
    std::vector<Character> sceneCharacters_;
    // Who builds which house among the scene's characters; each level starts from a copy of it.
    HouseOwners sceneHouses_;
    std::set<std::string> reportedKeys_;
    std::set<const Newhouse*> housesChecked_;
    std::set<std::string> controllersChecked_;
    std::set<std::string> levelsChecked_;
    // The level with the most competitors (1 + rivals), and the one with the most rivals.
    size_t mostCompetitors_ = 0, mostRivals_ = 0;
    // Empty until a level has been placed; the scoreboard message then speaks of "the scene"
    // instead of a level.
    std::string busiestLevel_;
};

// The order matters: the scene's characters and their houses must be known before the first level,
// since each level is judged on top of them, and the scoreboard and names checks need the largest
// counts over all levels.
void MatchContentCheck::run(Gamemanager& manager, const std::vector<GameObject*>& sceneRoots) {
    sceneRoots_ = sceneRoots;
    checkLevelLists(manager);
    collectEditorCharacters(manager);
    for (AiPlayer* rival : componentsUnder<AiPlayer>(sceneRoots))
        sceneCharacters_.push_back({rival, sceneFile_});
    checkCharacters(sceneCharacters_, sceneHouses_);
    // The counts start from the scene alone, so the scoreboard is still checked when no level can
    // be placed.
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
    // The manager's lists belong together by index: entry i of each describes level i. A wrong
    // length is only reported, so later code must still test an index before using it.
    auto sameLength = [&](const char* field, size_t n) {
        if (n != levels)
            report(problemAt(sceneFile_, &manager.gameObject(), "Gamemanager", field,
                             counted(n, "entry", "entries") + ", but '_Levelname' has " +
                                 std::to_string(levels)));
    };
    sameLength("leveltime", manager.leveltime.size());
    sameLength("ground", manager.ground.size());
    // A time of 0 gives "0 s: a match needs a time above 0", and 6000 gives "6000 s: longer than
    // the clock shows". The clock's limit comes from 99 * 60 + 59 = 5999.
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
    // A null result, meaning the field is not registered, is treated like an empty list.
    if (!entries || entries->empty()) {
        report(problemAt(sceneFile_, &manager.gameObject(), "Gamemanager", "_allcharcter",
                         "lists no player; row 0 of the scoreboard is the player's"));
        return;
    }
    for (size_t i = 0; i < entries->size(); ++i) {
        GameObject* obj = (*entries)[i].get();
        // Finds players and rivals alike, since both derive from Movementparent; the casts below
        // tell them apart.
        Movementparent* m = obj ? obj->getComponent<Movementparent>() : nullptr;
        if (!m) {
            report(problemAt(sceneFile_, &manager.gameObject(), "Gamemanager",
                             indexed("_allcharcter", i), "names no character"));
            continue;
        }
        // A character of the wrong kind in row 0 is reported but still checked further as long as
        // it is no rival.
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
    // This test and the next come before the one for repeated names, so a bad name listed twice is
    // reported for each entry with its own index.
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
    // The lists may differ in length, so a level past the end of "ground" is checked without one.
    // A level listed more than once is judged with the ground of its first entry.
    checkFieldAndStairs(file, roots,
                        index < manager.ground.size() ? manager.ground[index].get() : nullptr,
                        problems_);
    checkStuckZones(file, roots,
                    index < manager.ground.size() ? manager.ground[index].get() : nullptr,
                    problems_);
    checkPlantingReach(engine_, file, sceneRoots_, roots,
                       index < manager.ground.size() ? manager.ground[index].get() : nullptr,
                       problems_);

    std::vector<Character> rivals;
    for (AiPlayer* rival : componentsUnder<AiPlayer>(roots)) rivals.push_back({rival, file});
    // A copy, so that owners found in this level do not carry over: rivals of two levels may build
    // the same scene house, as they never meet. Two characters of one level, or a rival and a
    // scene character, may not.
    HouseOwners owners = sceneHouses_;
    checkCharacters(rivals, owners);
    const size_t competitors = sceneCharacters_.size() + rivals.size();
    // Every level counts the scene's characters, so the first one sets the bar.
    if (competitors > mostCompetitors_ || busiestLevel_.empty()) {
        mostCompetitors_ = competitors;
        busiestLevel_ = name;
    }
    // Counts the scene's rivals as well, because they need names beside those the level brings.
    size_t allRivals = rivals.size();
    for (const Character& c : sceneCharacters_)
        if (dynamic_cast<AiPlayer*>(c.movement)) ++allRivals;
    mostRivals_ = std::max(mostRivals_, allRivals);

    // Removes this level before the next is placed, so levels never stand in the scene together.
    // The rivals and owners above point into it and must not be used after this.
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
    // Whatever is not an AiPlayer is judged as the player. The flag also gives the pulse setting
    // wanted below: on for the player, off for a rival, hence the comparison with !rival.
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
    // The key carries the kind of character and the reason, not the object, so rivals that share
    // the same fault bring a single line.
    if (std::string why = stuckRescueFault(obj); !why.empty())
        reportOnce(std::string(type) + "|playerstuck|" + why,
                   problemAt(c.file, &obj, type, "", why));
    if (auto* ai = dynamic_cast<AiPlayer*>(c.movement))
        for (const auto& [component, field, why] : rivalSkillFaults(*ai))
            report(problemAt(c.file, &obj, component, field, why));
    // emplace leaves an existing entry alone. When a second character names the same house, "it"
    // still holds the first owner, whose name goes into the message.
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
    // One tile that is set is enough; empty entries among the tiles are not reported.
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
    // The player carries logs home by hand, so only a rival's house needs this point.
    if (rival && !house.Aipos)
        report(problemAt(file, &house.gameObject(), "Newhouse", "Aipos",
                         "names no delivery point; rivals walk there to deliver"));
}

void MatchContentCheck::checkAnimation(const Character& c) {
    GameObject& obj = c.movement->gameObject();
    // The two kinds of character keep their animator in different fields. The type and field names
    // are set along with the pointer so that a message names the right one; a character of neither
    // kind is not checked further.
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
    // The key leaves out the object and the file, so a fault that comes with a shared rival
    // template shows once.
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
    if (!(animator->speed >= 0 && animator->speed <= kMaxAnimatorSpeed))
        fault(animated, "Animator", "speed",
              number(animator->speed) + " is out of range: from 0 to 100");
    // Looks on the animator's own object only, so a relay on its parent or on a child does not
    // count.
    if (!offersOperation(engine_, animated, kStrikeEvent))
        fault(animated, "", "",
              "nothing takes the strike event 'hitno' (a Checknoofhit), so the character never "
              "cuts");
    // Each relay is tested, not only the first: one without a character is reported even if
    // another beside it is complete.
    for (Checknoofhit* relay : animated.getComponents<Checknoofhit>())
        if (!relay->_player)
            fault(animated, "Checknoofhit", "_player", "names no character, so strikes are lost");
    if (animator->controller.empty()) {
        fault(animated, "Animator", "controller", "names no controller");
        return;
    }
    // Tested here so that a missing controller is reported at the animator that names it.
    // checkController stays silent when a file fails to load.
    if (!engine_.resources().exists(animator->controller)) {
        fault(animated, "Animator", "controller", "no controller '" + animator->controller + "'");
        return;
    }
    checkController(animator->controller);
}

void MatchContentCheck::checkController(const std::string& name) {
    // Characters usually share a controller, so each is read once, however many animators name it.
    if (!controllersChecked_.insert(name).second) return;
    std::shared_ptr<const AnimationController> controller;
    try {
        controller = AnimationController::load(engine_.resources(), name);
    } catch (const LoadError&) {
        return;  // the file's own check reports why
    }
    const std::string file = fileOf(name);
    for (const RequiredParameter& p : kCharacterParameters) {
        // The index is negative when the name is missing, so that must be tested before it is used
        // on the list. A parameter of the right name but another type, say a float "Move", is
        // reported in the same way as a missing one.
        int i = controller->parameterIndex(p.name);
        if (i < 0 || controller->parameters[static_cast<size_t>(i)].type != p.type)
            report(problemAt(file, nullptr, "", "parameters",
                             std::string("no ") + p.kind + " parameter '" + p.name +
                                 "'; the characters set it"));
    }
    // One such event in one clip is enough; the other clips need none.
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
    // With no competitor found there is no number of rows to ask for, and the missing characters
    // have been reported already.
    if (mostCompetitors_ == 0) return;
    // One test for both lists; "present" looks up a single entry. When rows are missing altogether
    // that is the only message, and the return keeps present(i) from reading past the end. Five
    // competitors and four entries give "4 scoreboard rows, but ... has 5 competitors".
    auto rows = [&](const char* field, size_t have, auto&& present) {
        if (have < mostCompetitors_) {
            report(problemAt(
                sceneFile_, &manager.gameObject(), "Gamemanager", field,
                counted(have, "scoreboard row") + ", but " +
                    (busiestLevel_.empty() ? std::string("the scene") : "'" + busiestLevel_ + "'") +
                    " has " + std::to_string(mostCompetitors_) + " competitors"));
            return;
        }
        // Only rows that some level fills must be set; further rows may be empty.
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
    // Rivals draw their names independently, so a short list only repeats names.
    if (list.names.size() < mostRivals_)
        report("warning: " + problemAt(fileOf(kNamesList), nullptr, "", "names",
                                       counted(list.names.size(), "name") + ", but a level has " +
                                           counted(mostRivals_, "rival") + "; names repeat"));
}

// What a scoreboard row has room for beside its rank and points.
constexpr size_t kMaxShownName = 12;

// In UTF-8 the second and later bytes of a character have the form 10xxxxxx, so counting the other
// bytes counts code points. "Zoë" is 4 bytes long and counts as 3.
size_t codePoints(const std::string& utf8) {
    return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char ch) {
        return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    }));
}

void checkNamesFile(const std::string& name, const std::string& text,
                    std::vector<std::string>& problems) {
    AINamesGenerator::AiNames::NamesList list;
    std::string error;
    // An unreadable file ends the check with the reader's own message, since there are no names to
    // go through.
    if (!readRecord(text, list, error)) {
        problems.push_back(fileOf(name) + ": " + error);
        return;
    }
    if (list.names.empty())
        problems.push_back(problemAt(fileOf(name), nullptr, "", "names", "holds no names"));
    for (size_t i = 0; i < list.names.size(); ++i) {
        const std::string& n = list.names[i];
        auto problem = [&](const std::string& what) {
            problems.push_back(problemAt(fileOf(name), nullptr, "", indexed("names", i), what));
        };
        // The scoreboard shows the first word: what comes before the first blank.
        const std::string shown = n.substr(0, n.find(' '));
        // The order picks the clearest message: a name that is empty or all blanks would also have
        // an empty first word, so it is caught first. "Ann Lee" is shown as "Ann" and passes,
        // while " Ann" is told that it starts with a blank.
        if (n.find_first_not_of(' ') == std::string::npos)
            problem("an empty name");
        else if (shown.empty())
            problem("starts with a blank, so the scoreboard shows an empty name");
        else if (codePoints(shown) > kMaxShownName)
            problem("'" + shown.substr(0, 16) + "...' is " + std::to_string(codePoints(shown)) +
                    " characters before its first blank; the scoreboard row fits " +
                    std::to_string(kMaxShownName));
    }
}

// Models and materials are read when first drawn; a fault there draws a box or plain white.
void checkModelOrMaterial(Engine& engine, const std::string& name, const std::string& text,
                          std::vector<std::string>& problems) {
    std::string error;
    if (name.starts_with("models/")) {
        MeshLibrary meshes(engine.resources().root(), engine.log());
        // parseModel and parseMaterial are given the file name and write the whole message into
        // error, so it goes into the list as it is.
        if (!meshes.parseModel(text, fileOf(name), error)) problems.push_back(error);
    } else if (name.starts_with("materials/")) {
        // The 10 characters cut off are "materials/", so "materials/wood" is parsed under the name
        // "wood".
        if (!parseMaterial(text, name.substr(10), fileOf(name), error)) problems.push_back(error);
    }
}

void checkBuildList(Engine& engine, const std::string& name, const std::string& text,
                    std::vector<std::string>& problems) {
    auto doc = readJson(text);
    // Points into doc, which must stay alive as long as it is used. contains() comes first because
    // operator[] on a JSON object that can be changed would add the missing member.
    const auto* scenes = doc.is_object() && doc.contains("scenes") ? &doc["scenes"] : nullptr;
    if (!scenes || !scenes->is_array() || scenes->empty()) {
        problems.push_back(problemAt(fileOf(name), nullptr, "", "scenes", "lists no scene"));
        return;
    }
    for (size_t i = 0; i < scenes->size(); ++i) {
        const auto& s = (*scenes)[i];
        // The order is needed: get<std::string>() throws on a value that is no string, and only a
        // valid name is looked up. The message uses dump(), so a number in the list is shown as it
        // was written.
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
        // The size is judged only for a hand on a canvas, as the smallest span is given in canvas
        // units; the trail below is checked either way.
        if (obj.getComponentInParent<Canvas>(true)) {
            // The figure lies in the hand's parent's units; scale them up to the canvas.
            Vec3 scale = Vec3::one();
            // Multiplies the local scales from the hand's parent up to the canvas, which itself is
            // left out. The hand's own scale is left out too, because it does not change the units
            // it moves in.
            for (Transform* t = obj.transform().parent();
                 t && !t->gameObject().getComponent<Canvas>(); t = t->parent()) {
                const Vec3 s = t->localScale();
                scale = {scale.x * s.x, scale.y * s.y, scale.z * s.z};
            }
            // xScale is the reach to one side, so the full width is twice that, and fabs takes
            // care of mirrored parents. An xScale of 90 under a parent scaled by 0.5 spans 2 * 45
            // = 90 units, which is under the 100 needed.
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
            problem("tr",
                    "the trail's 'emitting' is off, so it never draws; switch the "
                    "component off ('enabled') to hide it until the hand starts");
        if (!(trail->time > 0))
            problem("tr", "the trail's 'time' is " + seconds(trail->time) +
                              ", so no point stays to be drawn");
        // One end wider than 0 is enough, as a trail may taper to nothing.
        if (!(std::max(trail->startWidth, trail->endWidth) > 0))
            problem("tr", "the trail has no width");
    }
}

// The play area a finger steers in: a joystick on a canvas, over most of the screen, with a
// graphic that takes presses, its knob inside its ring, and under every other control so that
// they keep their taps.
void checkPlayArea(const std::string& file, const std::vector<GameObject*>& roots,
                   std::vector<std::string>& problems) {
    // A match without any UI is a test scene; one with a screen needs a finger on it.
    if (componentsUnder<Gamemanager>(roots).empty() || componentsUnder<Canvas>(roots).empty())
        return;
    // Each joystick found is held to all the rules below, so a second one on the canvas is
    // reported for its own faults.
    std::vector<Joystick*> sticks = componentsUnder<Joystick>(roots);
    if (sticks.empty()) {
        problems.push_back(
            problemAt(file, nullptr, "", "", "no Joystick, so a finger cannot steer"));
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
        // Beside the ring, the knob would stand where the layout put it, away from the finger.
        if (GameObject* knob = stick->handle.get(), *ring = stick->background.get(); knob && ring) {
            // Starts at the knob's parent and climbs, so the knob may lie at any depth inside the
            // ring, but it cannot be the ring itself.
            bool inRing = false;
            for (const Transform* t = knob->transform().parent(); t && !inRing; t = t->parent())
                inRing = t == &ring->transform();
            if (!inRing) problem("handle", "is not inside the ring ('background')");
        }
        const RectTransform* rect = obj.getComponent<RectTransform>();
        const Canvas* canvas = obj.getComponentInParent<Canvas>(true);
        if (rect && canvas) {
            const Vec2 ref = canvas->referenceResolution;
            // The anchors' share of the screen plus sizeDelta, as if the parent filled the canvas.
            // At 1080 x 1920, anchors from 0 to 1 across and 0 to 0.75 up with no sizeDelta give
            // 1080 * 1440 = 1555200, above half the screen (1036800). Centred anchors with an 800
            // x 800 sizeDelta give 640000 and are reported.
            const float wide = (rect->anchorMax.x - rect->anchorMin.x) * ref.x + rect->sizeDelta.x;
            const float high = (rect->anchorMax.y - rect->anchorMin.y) * ref.y + rect->sizeDelta.y;
            if (wide * high < 0.5f * ref.x * ref.y)
                problem("sizeDelta",
                        "covers less than half the screen, so most presses never steer");
        }
        if (Transform* parent = obj.transform().parent())
            for (Transform* sibling : parent->children()) {
                // Siblings are drawn in order and later ones lie on top, so only those before the
                // joystick can be covered by it. The search stops at the joystick itself.
                if (sibling == &obj.transform()) break;
                // Looks through the sibling and all that lies beneath it, so a button deep inside
                // a panel is found. The first covered sibling is reported and ends the search for
                // this joystick.
                if (!componentsUnder<UiSelectable>({&sibling->gameObject()}).empty()) {
                    problem("", "lies over '" + sibling->gameObject().name() +
                                    "', whose controls it would take the taps of; put it first");
                    break;
                }
            }
    }
}

// Owner signs: each plate has its label, and the HUD they must keep clear of is named.
void checkHouseSigns(const std::string& file, const std::vector<GameObject*>& roots,
                     std::vector<std::string>& problems) {
    for (HouseSigns* signs : componentsUnder<HouseSigns>(roots)) {
        GameObject& obj = signs->gameObject();
        auto problem = [&](const char* field, const std::string& what) {
            problems.push_back(problemAt(file, &obj, "HouseSigns", field, what));
        };
        for (size_t i = 0; i < signs->plates.size(); ++i) {
            // The plate is tested before its object is used, so an empty entry gets the same
            // message as a plate without a label.
            const RectTransform* plate = signs->plates[i].get();
            if (!plate || !plate->gameObject().getComponentInChildren<Text>(true))
                problem("plates", "plate " + std::to_string(i) + " has no Text to write a name in");
        }
        if (signs->keepClear.empty())
            problem("keepClear",
                    "names no HUD to keep clear of, so signs are drawn under the "
                    "scoreboard");
        // An empty list has its own message above; this reports the single entries that are not
        // set.
        for (size_t i = 0; i < signs->keepClear.size(); ++i)
            if (!signs->keepClear[i])
                problem("keepClear", "entry " + std::to_string(i) + " names no RectTransform");
    }
}

}  // namespace

// The objects are placed once and shared by all the checks. Unloading must stay the last step,
// because the checks hold plain pointers into the scene. A scene without a match manager skips the
// match check, and the play area check then asks nothing of it either.
void checkScene(Engine& engine, const std::string& name, const Prototype& scene,
                std::vector<std::string>& problems) {
    std::vector<GameObject*> roots = SceneLoader::instantiateInert(engine, scene);
    for (Gamemanager* manager : componentsUnder<Gamemanager>(roots))
        MatchContentCheck(engine, name, problems).run(*manager, roots);
    checkTutorials(fileOf(name), roots, problems);
    checkPlayArea(fileOf(name), roots, problems);
    checkHouseSigns(fileOf(name), roots, problems);
    engine.scene().unloadAll();
}

// The name alone decides which checks apply, and each of them adds nothing for a file that is not
// its own, so the caller can pass every data file through here.
void checkDataFile(Engine& engine, const std::string& name, const std::string& text,
                   std::vector<std::string>& problems) {
    if (name == kNamesList) checkNamesFile(name, text, problems);
    if (name == kBuildList) checkBuildList(engine, name, text, problems);
    checkModelOrMaterial(engine, name, text, problems);
    if (name.starts_with("animators/")) {
        // Only the parsing matters, and its result is dropped. The match check relies on this: it
        // passes over a controller that fails to load without a word, and the reason is reported
        // here.
        try {
            AnimationController::parse(text, fileOf(name));
        } catch (const LoadError& e) {
            problems.push_back(e.what());
        }
    }
    for (std::string& p : checkServicesDataFile(name, text)) problems.push_back(std::move(p));
}

}  // namespace hewn::app
