// Checks of the field a level stands on: walls, stairs, planting reach, stuck zones.
#include "validate/FieldChecks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>  // the build list and a level file's top-level member
#include <optional>
#include <set>

#include "platform/content/SceneLoader.h"
#include "platform/core/Engine.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/NavigationSetup.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderGeometry.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshLibrary.h"
#include "validate/CheckKit.h"
#include "world/Attackorb.h"
#include "world/Fieldguard.h"
#include "world/Newhouse.h"
#include "world/Stairs.h"
#include "world/Treemanager.h"
#include "world/stuckcollider.h"

namespace hewn::app {

using namespace checks;

namespace {

// What keeps a flight from taking a character up `rise` metres above the field's top, or "".
std::string stairsFault(const Stairs& stairs, float top, float rise, std::string& field) {
    constexpr int kStairsLayer = 10;  // the only layer the player's stair rays test
    field = "";
    if (!switchedOn(stairs)) return "is switched off, so no stair is built";
    field = "stair";
    const Transform* stair = stairs.stair.get();
    if (!stair) return "names no stair to copy";
    if (!stair->gameObject().activeSelf())
        return "'" + stair->gameObject().name() + "' is switched off, so every copy is too";
    const BoxCollider* box = nullptr;
    for (BoxCollider* b : stair->gameObject().getComponents<BoxCollider>())
        if (solid(*b)) box = b;
    if (!box || stair->gameObject().layer() != kStairsLayer)
        return "'" + stair->gameObject().name() + "' has no solid box on the stairs layer (" +
               std::to_string(kStairsLayer) + "), so nobody climbs it";
    field = "noofstair";
    if (stairs.noofstair < 1) return "builds no stair";
    const float end =
        boundsOf(*box).max.y + stairs.yoffset * static_cast<float>(stairs.noofstair - 1);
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

}  // namespace

// The field needs a wall along each edge and a guard that puts back whoever still falls under it;
// trees planted on raised ground need a working flight of stairs up there.
void checkFieldAndStairs(const std::string& file, const std::vector<GameObject*>& roots,
                         const GameObject* ground, std::vector<std::string>& problems) {
    auto problem = [&](const std::string& what) {
        problems.push_back(problemAt(file, nullptr, "", "", what));
    };
    // A level without a solid ground has no field to keep characters on.
    const BoxCollider* groundBox = ground ? ground->getComponent<BoxCollider>() : nullptr;
    if (!groundBox) return;
    auto guards = componentsUnder<Fieldguard>(roots);
    if (std::none_of(guards.begin(), guards.end(), [](Fieldguard* g) { return switchedOn(*g); }))
        problem("no Fieldguard, so a character that falls under the field falls for ever");
    const Bounds field = boundsOf(*groundBox);
    const float top = field.max.y;
    // The guard puts back whoever is below its line: at or over the ground that is everyone.
    constexpr float kGuardClearance = 1, kGuardDepth = 1000;
    for (Fieldguard* g : guards)
        if (!(g->belowground <= top - kGuardClearance && g->belowground >= top - kGuardDepth))
            problems.push_back(
                problemAt(file, &g->gameObject(), "Fieldguard", "belowground",
                          number(g->belowground) + ": expected " + number(top - kGuardDepth) +
                              " to " + number(top - kGuardClearance) +
                              " (under the field's top), or everyone standing on it is put back"));
    std::vector<Bounds> walls;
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
        auto across = [&](Vec3 v) { return s.acrossZ ? v.z : v.x; };
        auto along = [&](Vec3 v) { return s.acrossZ ? v.x : v.z; };
        const float edge = across(s.sign > 0 ? field.max : field.min);
        const bool walled = std::any_of(walls.begin(), walls.end(), [&](const Bounds& w) {
            const float inner = s.sign > 0 ? across(w.min) : -across(w.max);
            const float outer = s.sign > 0 ? across(w.max) : -across(w.min);
            const float e = s.sign * edge;
            return along(w.min) <= along(field.min) && along(w.max) >= along(field.max) &&
                   inner <= e + kGap && outer >= e && w.min.y <= top + 0.2f &&
                   w.max.y >= top + kWallHeight;
        });
        if (!walled) open += (open.empty() ? "" : ", ") + std::string(s.name);
    }
    if (!open.empty())
        problem("no wall along the field's " + open +
                " edge, so characters walk or are knocked off the world");

    float rise = 0;
    for (Treemanager* trees : componentsUnder<Treemanager>(roots))
        for (const Ref<Transform>& p : trees->treepos)
            if (p) rise = std::max(rise, p->position().y - top);
    constexpr float kStepUp = 0.4f;  // what a character steps onto without stairs
    if (rise <= kStepUp) return;
    auto flights = componentsUnder<Stairs>(roots);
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

namespace {

// ---- planting positions a character can claim

// The walkable ground of a placed level as its navigation mesh is built at match start: solid
// colliders switched on (the level's ground too) and not moved by physics, and every stair each
// flight of stairs copies.
NavMeshGeometry levelGeometry(Engine& engine, const std::vector<GameObject*>& roots,
                              const GameObject* ground, uint32_t layers) {
    auto counts = [&](const Collider& c) {
        if (!c.enabled() || c.isTrigger() || !(layers & layerBit(c.gameObject().layer())))
            return false;
        for (const Transform* t = &c.transform(); t; t = t->parent())
            if (!t->gameObject().activeSelf() && &t->gameObject() != ground) return false;
        const Rigidbody* body = c.gameObject().getComponentInParent<Rigidbody>(true);
        return (!body || body->isKinematic()) &&
               !c.gameObject().getComponentInParent<NavMeshAgent>(true);
    };
    NavMeshGeometry g;
    MeshLibrary meshes(engine.resources().roots(), engine.log());
    for (Collider* c : componentsUnder<Collider>(roots))
        if (counts(*c)) appendColliderTriangles(*c, meshes, g.vertices, g.triangles);
    for (Stairs* flight : componentsUnder<Stairs>(roots)) {
        if (!switchedOn(*flight) || !flight->stair) continue;
        for (Collider* c : flight->stair->gameObject().getComponentsInChildren<Collider>(true)) {
            if (!counts(*c)) continue;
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
    std::optional<Bounds> zone;
    for (const TemplateRef& tpl : trees._alltree) {
        if (!tpl) continue;
        std::vector<GameObject*> roots = SceneLoader::instantiateInert(engine, *tpl);
        for (Attackorb* orb : componentsUnder<Attackorb>(roots))
            for (BoxCollider* box : orb->gameObject().getComponents<BoxCollider>()) {
                if (!box->isTrigger()) continue;
                const Bounds b = boundsOf(*box);
                if (!zone || (b.max.x - b.min.x) * (b.max.z - b.min.z) <
                                 (zone->max.x - zone->min.x) * (zone->max.z - zone->min.z))
                    zone = b;
            }
        for (GameObject* root : roots) engine.scene().destroy(*root);
        engine.scene().destroyPending();
    }
    return zone;
}

}  // namespace

// Every planting position must be claimable from every house: a navigation path from the
// house's delivery point that ends where a character touches the tree's trigger. A rival sent
// to a tree it can never claim runs on the spot.
void checkPlantingReach(Engine& engine, const std::string& file,
                        const std::vector<GameObject*>& sceneRoots,
                        const std::vector<GameObject*>& roots, const GameObject* ground,
                        std::vector<std::string>& problems) {
    std::vector<GameObject*> all = sceneRoots;
    all.insert(all.end(), roots.begin(), roots.end());
    auto surfaces = componentsUnder<NavMeshSurface>(all);
    auto managers = componentsUnder<Treemanager>(roots);
    if (surfaces.empty() || managers.empty()) return;
    const NavMeshSurface& surface = *surfaces.front();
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
            std::string unreached;
            for (const Newhouse* h : houses) {
                const Vec3 from = h->Aipos ? h->Aipos->position() : h->transform().position();
                const NavMeshPath path = nav->calculatePath(from, at);
                bool claims = false;
                if (path.status != PathStatus::None && !path.corners.empty()) {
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
    nav->clear();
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
        ++zones;
        if (!groundBox || boxes.empty()) continue;
        const Bounds field = boundsOf(*groundBox);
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

}  // namespace hewn::app
