// Resources: names inside assets/, file loading, the prototype cache and field overrides.
#include <fstream>
#include <sstream>

#include "platform/content/JsonReader.h"
#include "platform/content/PrototypeModel.h"
#include "platform/core/Engine.h"

namespace hewn {

// Turns resource names into files, text and parsed prototypes, and keeps field overrides. A
// template or scene request looks in the cache first, then reads the text and parses it, and is
// cached only once parsing succeeds. The keys in progress are held in loading_, so a nested
// request for one of them throws instead of recursing forever. Overrides are checked against the
// registry, which is held by reference and must outlive this object.
Resources::Resources(AssetRoots roots, const ComponentRegistry& registry)
    : roots_(std::move(roots)), registry_(registry) {}
Resources::~Resources() = default;

std::string Resources::fileOf(std::string_view name) {
    std::string file(name);
    // "templates/Tree" becomes "templates/Tree.json", while "notes.txt" stays as it is.
    if (!std::filesystem::path(file).has_extension()) file += ".json";
    return file;
}

std::filesystem::path Resources::pathOf(std::string_view name) const {
    return roots_.file(fileOf(name));
}

bool Resources::exists(std::string_view name) const {
    // The name is checked first, so an invalid one gives false without a file lookup.
    return validName(name) && roots_.hasFile(fileOf(name));
}

std::string Resources::loadText(std::string_view name) {
    std::string why;
    if (!validName(name, &why)) throw LoadError("resource name '" + std::string(name) + "' " + why);
    std::ifstream in(pathOf(name), std::ios::binary);
    if (!in) throw LoadError(pathOf(name).generic_string() + ": no such resource");
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TemplateRef Resources::loadTemplate(std::string_view name) {
    return load(name, false);
}
TemplateRef Resources::loadScene(std::string_view name) {
    return load(name, true);
}

TemplateRef Resources::load(std::string_view name, bool scene) {
    // The prefix keeps a name loaded as a scene apart from the same name loaded as a template.
    std::string key = std::string(scene ? "scene:" : "template:") + std::string(name);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    std::string n(name);
    if (std::find(loading_.begin(), loading_.end(), key) != loading_.end())
        throw LoadError(fileOf(name) + ": template contains itself");
    std::string text = loadText(name);
    loading_.push_back(key);
    // Removes the key even when parse throws; left behind, it would make the next load of this
    // name look like a cycle.
    struct Pop {
        std::vector<std::string>& v;
        ~Pop() { v.pop_back(); }
    } pop{loading_};
    TemplateRef p = parse(name, text, scene);
    cache_[key] = p;
    return p;
}

TemplateRef Resources::parse(std::string_view name, const std::string& text, bool scene) {
    std::string rel = fileOf(name);
    std::string why;
    json doc = readJson(text, why);
    if (doc.is_discarded()) throw LoadError(rel + ": " + why);
    return parsePrototype(*this, std::string(name), doc, scene);
}

std::string Resources::setOverride(const std::string& type, const std::string& field,
                                   const std::string& text) {
    const ComponentType* t = registry_.find(type);
    if (!t) return "unknown component type '" + type + "'";
    const FieldInfo* f = t->field(field);
    if (!f) return "component " + type + " has no field '" + field + "'";
    // The text must be JSON, so 3 is a number but a string needs its own quotes.
    json v = readJson(text);
    // Lists, references and templates are refused whatever the text holds.
    bool ok = !v.is_discarded() && !f->list && !isRefKind(f->kind) &&
              f->kind != FieldKind::Template && checkPrimitive(v, f->kind);
    if (!ok) return "field '" + field + "' of " + type + ": expected " + kindName(f->kind);
    // Appended without a search, so repeated overrides of one field all stay, in call order.
    overrides_.push_back({type, field, text});
    return "";
}

}  // namespace hewn
