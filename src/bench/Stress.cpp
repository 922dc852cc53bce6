// hewn bench, the stress level: a scratch copy of the assets with many rivals.
#include "bench/BenchKit.h"

namespace hewn::app::bench {

// ---------------------------------------------------------------- the stress level

json* findById(json& list, const std::string& id, json** parentList) {
    // Depth first, an object before its children, so the first match in document order wins.
    // `parentList` receives the array that directly holds the match and is untouched when nothing
    // is found. Both pointers go stale once that array grows.
    for (auto& o : list) {
        if (!o.is_object()) continue;
        if (o.value("id", "") == id) {
            if (parentList) *parentList = &list;
            return &o;
        }
        if (o.contains("children"))
            if (json* f = findById(o["children"], id, parentList)) return f;
    }
    return nullptr;
}

// Every id in the subtree, and every reference to one, gets the prefix.
void prefixIds(json& node, const std::string& prefix) {
    if (node.is_object()) {
        // The key alone decides: with prefix "s3_", an id "door" and a ref to it both become
        // "s3_door". A ref that points outside the subtree is changed as well, so a copied node
        // should refer only within itself.
        for (auto& [key, v] : node.items()) {
            if ((key == "id" || key == "ref") && v.is_string())
                v = prefix + v.get<std::string>();
            else
                prefixIds(v, prefix);
        }
    } else if (node.is_array()) {
        for (auto& v : node) prefixIds(v, prefix);
    }
}

json* componentOf(json& obj, const std::string& type) {
    if (!obj.contains("components")) return nullptr;
    for (auto& c : obj["components"])
        if (c.value("type", "") == type) return &c;
    return nullptr;
}

// A missing or malformed file ends in a parse exception, not in an empty document.
json readJson(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in);
}

void writeJson(const fs::path& p, const json& doc) {
    std::ofstream out(p);
    out << doc.dump();
}

// A copy of the assets whose first level has `rivals` rivals, each with a house of the first
// shipped level's size, on a field that grows with them (one 10 m cell per character, two tree
// spots per cell), and a game scene with a scoreboard row per competitor.
fs::path makeStressAssets(const fs::path& assets, const fs::path& dir, int rivals,
                          const std::string& firstLevel) {
    // Whatever stood in `dir` is deleted first, so it must never be the assets folder itself.
    // Later reads come from `assets` and writes go to `dir`.
    fs::remove_all(dir);
    fs::copy(assets, dir, fs::copy_options::recursive);
    json base = readJson(assets / (firstLevel + ".json"));
    json& kids = base["object"]["children"];
    json house, rival, trees, navmesh;
    // The first house and the first rival serve as patterns, while for the trees and the
    // navigation mesh the last match is taken.
    for (auto& c : kids) {
        if (house.is_null() && componentOf(c, "Newhouse")) house = c;
        if (rival.is_null() && c.value("template", "") == "templates/Rival") rival = c;
        if (c.value("name", "") == "Trees") trees = c;
        if (componentOf(c, "buildnavemesh")) navmesh = c;
    }
    if (house.is_null() || rival.is_null() || trees.is_null() || navmesh.is_null())
        throw std::runtime_error(firstLevel +
                                 ": no house, rival, trees or navigation mesh to copy");

    // The player counts as a character and takes cell 0; rivals take cells 1 and up. For 49 rivals
    // that is 50 characters, 8 columns and (50 + 7) / 8 = 7 rows.
    const int characters = rivals + 1;
    const int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(characters))));
    const int rows = (characters + cols - 1) / cols;
    const float cell = 10;
    // Cells are centred on the origin: in the 8 by 7 grid, cell 0 lies at x = (0 - 3.5) * 10 = -35
    // and z = (0 - 3) * 10 = -30.
    auto cellPos = [&](int k) {
        return std::array<float, 2>{(static_cast<float>(k % cols) - (cols - 1) / 2.0f) * cell,
                                    (static_cast<float>(k / cols) - (rows - 1) / 2.0f) * cell};
    };
    json children = json::array();
    json entries = json::array();
    for (int r = 1; r <= rivals; ++r) {
        auto [x, z] = cellPos(r);
        json h = house;
        std::string prefix = "s" + std::to_string(r) + "_";
        // Must come before the rival's ref is made from h["id"] below, or all rivals would point
        // at the same unprefixed house.
        prefixIds(h, prefix);
        h["name"] = "House" + std::to_string(r);
        h["position"] = {x, 0, z};
        children.push_back(h);
        json a = rival;
        a["name"] = "Rival" + std::to_string(r);
        a["position"] = {x, 0, z + 4.5f};
        a["set"]["AiPlayer"]["_newhouse"] = {{"ref", h["id"]}};
        entries.push_back(a);
    }
    for (auto& a : entries) children.push_back(a);
    json spots = json::array();
    json refs = json::array();
    for (int k = 0; k < characters; ++k) {
        auto [x, z] = cellPos(k);
        // Both offsets stay under 5 m, half a cell, so no spot lands in a neighbour's cell.
        const float at[2][2] = {{x + 4.2f, z + 4.2f}, {x - 4.2f, z - 0.5f}};
        for (auto& p : at) {
            // The list's size before the push is the running number. Numbers divisible by four
            // (spot0, spot4) get no "Used" child, the other three in four do.
            std::string id = "spot" + std::to_string(spots.size());
            json s = {{"name", "Spot" + std::to_string(spots.size())},
                      {"id", id},
                      {"position", {p[0], 0, p[1]}}};
            if (spots.size() % 4) s["children"] = json::array({{{"name", "Used"}}});
            spots.push_back(s);
            refs.push_back({{"ref", id}});
        }
    }
    // The shipped spots and the refs to them are replaced together, so no ref is left to a spot
    // that is gone.
    trees["children"] = spots;
    (*componentOf(trees, "Treemanager"))["treepos"] = refs;
    children.push_back(trees);
    children.push_back(navmesh);
    // Built anew, so other objects of the shipped level are dropped. It is saved under the first
    // level's name and loads in its place.
    json level = {{"object", {{"name", "Stress"}, {"children", children}}}};
    writeJson(dir / (firstLevel + ".json"), level);

    json scene = readJson(assets / "scenes" / "Game.json");
    json& objs = scene["objects"];
    auto [px, pz] = cellPos(0);
    // The ground and the player's two objects are moved if found and skipped if not; missing rows
    // or a missing manager throw. The ground reaches 5 m past the grid on each side: 8 by 7 cells
    // give 90 by 80.
    if (json* g = findById(objs, "ground0")) {
        (*g)["position"] = {0, -0.5, 0};
        (*g)["scale"] = {cols * cell + 10, 1, rows * cell + 10};
    }
    if (json* h = findById(objs, "playerhouse")) (*h)["position"] = {px, 0, pz};
    if (json* p = findById(objs, "player")) (*p)["position"] = {px, 0, pz + 4.5f};
    json* rowParent = nullptr;
    json* lastRow = nullptr;
    int shipped = 0;
    // Rows are counted by id from rowanchor0 up to the first gap.
    while (json* r = findById(objs, "rowanchor" + std::to_string(shipped), &rowParent)) {
        lastRow = r;
        ++shipped;
    }
    json* manager = nullptr;
    for (auto& o : objs)
        if (componentOf(o, "Gamemanager")) manager = componentOf(o, "Gamemanager");
    if (!lastRow || !rowParent || !manager)
        throw std::runtime_error("scenes/Game: no scoreboard rows to copy");
    // A copy, since adding to `rowParent` can move its elements and leave `lastRow` dangling.
    json proto = *lastRow;
    std::string lastLabel = "row" + std::to_string(shipped - 1);
    // With 4 shipped rows and 50 characters this adds rows 4 to 49; with enough rows already it
    // adds none. Ids count from 0, names from 1.
    for (int k = shipped; k < characters; ++k) {
        json row = proto;
        row["id"] = "rowanchor" + std::to_string(k);
        row["name"] = "Row" + std::to_string(k + 1);
        for (auto& c : row["children"])
            if (c.value("id", "") == lastLabel) c["id"] = "row" + std::to_string(k);
        rowParent->push_back(row);
        (*manager)["_allnames"].push_back({{"ref", "row" + std::to_string(k)}});
        (*manager)["namespos"].push_back({{"ref", "rowanchor" + std::to_string(k)}});
    }
    writeJson(dir / "scenes" / "Game.json", scene);
    return dir;
}

}  // namespace hewn::app::bench
