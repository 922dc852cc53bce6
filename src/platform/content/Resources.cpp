// Resources: names inside assets/, file loading, the prototype cache and field overrides.
#include <fstream>
#include <sstream>

#include "platform/content/JsonReader.h"
#include "platform/content/PrototypeModel.h"
#include "platform/core/Engine.h"

namespace hewn {

Resources::Resources(std::filesystem::path root, const ComponentRegistry& registry)
    : root_(std::move(root)), registry_(registry) {}
Resources::~Resources() = default;

bool Resources::validName(std::string_view name, std::string* why) {
    auto bad = [&](const char* w) {
        if (why) *why = w;
        return false;
    };
    if (name.empty()) return bad("is empty");
    if (name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find(':') != std::string_view::npos)
        return bad("must be a relative name inside assets/");
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        std::string_view part =
            name.substr(start, end == std::string_view::npos ? name.npos : end - start);
        if (part.empty() || part == "." || part == "..")
            return bad("leaves assets/ or has an empty part");
        for (char ch : part)
            if (static_cast<unsigned char>(ch) < 0x20) return bad("has a control character");
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

std::filesystem::path Resources::pathOf(std::string_view name) const {
    std::filesystem::path p = root_ / std::filesystem::path(std::string(name));
    if (!p.has_extension()) p += ".json";
    return p;
}

bool Resources::exists(std::string_view name) const {
    return validName(name) && std::filesystem::is_regular_file(pathOf(name));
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
    std::string key = std::string(scene ? "scene:" : "template:") + std::string(name);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    std::string n(name);
    if (std::find(loading_.begin(), loading_.end(), key) != loading_.end())
        throw LoadError(pathOf(name).lexically_relative(root_).generic_string() +
                        ": template contains itself");
    std::string text = loadText(name);
    loading_.push_back(key);
    struct Pop {
        std::vector<std::string>& v;
        ~Pop() { v.pop_back(); }
    } pop{loading_};
    TemplateRef p = parse(name, text, scene);
    cache_[key] = p;
    return p;
}

TemplateRef Resources::parse(std::string_view name, const std::string& text, bool scene) {
    std::string rel = pathOf(name).lexically_relative(root_).generic_string();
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
    json v = readJson(text);
    bool ok = !v.is_discarded() && !f->list && !isRefKind(f->kind) &&
              f->kind != FieldKind::Template && checkPrimitive(v, f->kind);
    if (!ok) return "field '" + field + "' of " + type + ": expected " + kindName(f->kind);
    overrides_.push_back({type, field, text});
    return "";
}

}  // namespace hewn
