// Mesh lookup by name, and composing models from parts listed in JSON files.
#include "platform/render/MeshLibrary.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>  // model files
#include <sstream>

#include "platform/content/JsonReader.h"
#include "platform/content/PrototypeModel.h"  // the one colour reader
#include "platform/content/Resources.h"
#include "platform/debug/Log.h"
#include "platform/render/MeshPrimitives.h"

namespace hewn {

// Turns names into meshes, and model files into one merged mesh. get tries the cache, then the
// primitives, then loadModel, which checks the name, reads the file and passes its text to
// parseModel. parseModel calls loadModel again for parts that are models themselves, with loading_
// holding the chain of models in progress. Errors travel up as text, and get alone logs them and
// puts a box in place of the mesh.
MeshLibrary::MeshLibrary(AssetRoots assets, Log& log) : assets_(std::move(assets)), log_(log) {}

MeshPtr MeshLibrary::get(std::string_view name) {
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    MeshPtr mesh;
    if (auto prim = makePrimitive(name)) {
        mesh = std::make_shared<const Mesh>(std::move(*prim));
    } else {
        std::string error;
        mesh = loadModel(std::string(name), error);
        if (!mesh) {
            log_.error(error);
            mesh = std::make_shared<const Mesh>(makeBox());
        }
    }
    // The box is cached under the failed name too, so the error is logged once and the file is not
    // tried again.
    cache_.emplace(std::string(name), mesh);
    return mesh;
}

MeshPtr MeshLibrary::loadModel(const std::string& name, std::string& error) {
    std::string why;
    if (!name.starts_with("models/")) {
        error = "mesh \"" + name + "\": neither a primitive nor a model under models/";
        return nullptr;
    }
    if (!Resources::validName(name, &why)) {
        error = "mesh \"" + name + "\": " + why;
        return nullptr;
    }
    // If models/A has models/B as a part and B has A, loading_ holds A, B when A is asked for
    // again. Failing here stops a recursion that would not end.
    if (std::find(loading_.begin(), loading_.end(), name) != loading_.end()) {
        error = "model \"" + name + "\" contains itself";
        return nullptr;
    }
    std::filesystem::path file = assets_.file(name + ".json");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": model file not found";
        return nullptr;
    }
    std::stringstream text;
    text << in.rdbuf();
    // Pushed only after the checks, and popped whether or not parsing succeeds. The same model may
    // therefore be used by two parts side by side; just nesting inside itself is refused.
    loading_.push_back(name);
    MeshPtr m = parseModel(text.str(), file.string(), error);
    loading_.pop_back();
    return m;
}

namespace {
using nlohmann::json;

bool readVec3(const json& j, Vec3& out) {
    if (!j.is_array() || j.size() != 3) return false;
    for (auto& v : j)
        if (!v.is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    return true;
}

}  // namespace

MeshPtr MeshLibrary::parseModel(std::string_view jsonText, std::string_view source,
                                std::string& error) {
    std::string why;
    json j = readJson(jsonText, why);
    auto fail = [&](const std::string& field, const std::string& why) {
        error = std::string(source) + ": field \"" + field + "\": " + why;
        return nullptr;
    };
    if (j.is_discarded() || !j.is_object()) {
        error = std::string(source) + ": " + (why.empty() ? "not a JSON object" : why);
        return nullptr;
    }
    auto parts = j.find("parts");
    if (parts == j.end() || !parts->is_array() || parts->empty())
        return fail("parts", "expected a non-empty list of parts");
    Mesh model;
    for (size_t i = 0; i < parts->size(); ++i) {
        const json& p = (*parts)[i];
        std::string at = "parts[" + std::to_string(i) + "]";
        if (!p.is_object()) return fail(at, "expected an object");
        auto meshName = p.find("mesh");
        if (meshName == p.end() || !meshName->is_string())
            return fail(at + ".mesh", "expected a primitive or model name");
        // Defaults for a part that gives only its mesh: at the origin, unturned, full size, white
        // tint, slot 0.
        Vec3 pos{0, 0, 0}, rot{0, 0, 0}, scale{1, 1, 1};
        Color tint{1, 1, 1, 1};
        int slot = 0;
        if (p.contains("position") && !readVec3(p["position"], pos))
            return fail(at + ".position", "expected [x, y, z]");
        if (p.contains("rotation") && !readVec3(p["rotation"], rot))
            return fail(at + ".rotation", "expected Euler angles [x, y, z] in degrees");
        if (p.contains("scale") && !readVec3(p["scale"], scale))
            return fail(at + ".scale", "expected [x, y, z]");
        if (p.contains("color") && !readColor(p["color"], tint))
            return fail(at + ".color", "expected [r, g, b(, a)] or \"#rrggbb(aa)\"");
        if (p.contains("slot")) {
            // The type test must come first, so that get<int> is not called on a string, which
            // would throw.
            if (!p["slot"].is_number_integer() || p["slot"].get<int>() < 0 ||
                p["slot"].get<int>() > 15)
                return fail(at + ".slot", "expected a material slot from 0 to 15");
            slot = p["slot"].get<int>();
        }
        std::string name = meshName->get<std::string>();
        MeshPtr partMesh;
        if (auto prim = makePrimitive(name)) {
            partMesh = std::make_shared<const Mesh>(std::move(*prim));
        } else {
            std::string inner;
            // Goes past cache_, so a nested model is read from its file for each part that names
            // it. If it fails, the whole model fails; no box stands in for the part.
            partMesh = loadModel(name, inner);
            // Wraps the inner message, so an error deep down names each file and part on the way
            // to it.
            if (!partMesh) return fail(at + ".mesh", inner);
        }
        // A part with several submeshes spreads upward from its slot: two submeshes at slot 3 fill
        // slots 3 and 4. The limit of 15 applies to the first one only.
        model.append(*partMesh, Mat4::trs(pos, Quat::euler(rot), scale), tint, slot);
    }
    return std::make_shared<const Mesh>(std::move(model));
}

}  // namespace hewn
