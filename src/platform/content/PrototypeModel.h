// The parsed form of scene and template files, shared by the parser, Resources, instantiation
// and records inside the content facility. JSON stays private to the platform: no game header
// includes this one.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>  // field values as parsed
#include <string>
#include <vector>

#include "platform/content/Resources.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Math.h"

namespace hewn {

using json = nlohmann::json;

struct RefValue {
    std::vector<std::string> ids;  // one per element; empty string for null
};

struct FieldAssign {
    const FieldInfo* info;
    json value;     // primitives
    RefValue refs;  // object/transform/component refs
    std::vector<TemplateRef> templates;
};

struct ComponentProto {
    const ComponentType* type = nullptr;
    std::string id;
    bool enabled = true;
    std::vector<FieldAssign> fields;
};

struct ObjectProto {
    std::string id, name;
    Vec3 position, rotation, scale{1, 1, 1};
    int layer = 0;
    bool active = true;
    bool hasName = false, hasPosition = false, hasRotation = false, hasScale = false,
         hasLayer = false, hasActive = false;
    std::vector<ComponentProto> components;
    std::vector<ObjectProto> children;
    TemplateRef placed;                     // a template placed here
    std::vector<ComponentProto> overrides;  // "set": fields for components of the placed root
};

class Prototype {
  public:
    std::string name;  // resource name
    bool scene = false;
    std::vector<ObjectProto> roots;
    size_t objects = 0;  // placed by one copy, nested templates counted out
};

// What one copy of a file may place, nested templates counted out: far above any level, far
// below what exhausts memory (a fan-out of templates doubling at each step).
constexpr size_t kMaxPlacedObjects = 100000;

// Field values as JSON: what each kind accepts, checking and writing a value into a member.
const char* kindName(FieldKind k);
bool numberArray(const json& v, size_t minN, size_t maxN);
// A colour: [r, g, b], [r, g, b, a] or "#rrggbb" / "#rrggbbaa".
bool readColor(const json& v, Color& out);
bool checkPrimitive(const json& v, FieldKind k);
Vec3 toVec3(const json& v);
void writePrimitive(const json& v, FieldKind k, void* m);
void writePrimitiveList(const json& arr, FieldKind k, void* m);
bool isRefKind(FieldKind k);

// A parsed file's document into its prototype; throws LoadError naming the file and field.
std::shared_ptr<Prototype> parsePrototype(Resources& res, const std::string& name, const json& doc,
                                          bool scene);

}  // namespace hewn
