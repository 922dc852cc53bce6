// Material properties, keywords and queue, and reading material files.
#include "platform/render/Material.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>  // material files

#include "platform/content/JsonReader.h"
#include "platform/content/PrototypeModel.h"  // the one colour reader

namespace hewn {

// Holds a material's settings and builds one from JSON text. Each setter here raises version_,
// even when the value stays the same, so a cache keyed on it may refresh needlessly but does not
// miss a change made through them. state() turns the loose properties and keywords into one
// MaterialState, with a fallback for each missing property. parseMaterial goes through the same
// setters, and stops at the first bad field.
void Material::setShader(std::string s) {
    shader_ = std::move(s);
    ++version_;
}

void Material::setColor(Color c) {
    color_ = c;
    ++version_;
}

bool Material::hasProperty(std::string_view name) const {
    return properties_.find(name) != properties_.end();
}

float Material::getFloat(std::string_view name, float fallback) const {
    auto it = properties_.find(name);
    return it == properties_.end() ? fallback : it->second;
}

void Material::setFloat(std::string_view name, float value) {
    auto it = properties_.find(name);
    if (it == properties_.end())
        properties_.emplace(std::string(name), value);
    else
        it->second = value;
    ++version_;
}

int Material::getInt(std::string_view name, int fallback) const {
    auto it = properties_.find(name);
    // Rounds instead of truncating, so a float stored slightly under a whole number still reads as
    // that number: 4.9999 gives 5.
    return it == properties_.end() ? fallback : static_cast<int>(std::lround(it->second));
}

// The first enabled_ entries of keywords_ are the ones that are on, and no text appears twice. The
// search covers the enabled part first, then the spares, and only a keyword found in neither is
// added.
void Material::enableKeyword(std::string_view keyword) {
    const auto on = keywords_.begin() + static_cast<std::ptrdiff_t>(enabled_);
    if (std::find(keywords_.begin(), on, keyword) == on) {
        auto spare = std::find(on, keywords_.end(), keyword);
        if (spare == keywords_.end()) {
            keywords_.emplace_back(keyword);
            spare = keywords_.end() - 1;
        }
        // Last of the enabled ones.
        std::rotate(keywords_.begin() + static_cast<std::ptrdiff_t>(enabled_), spare, spare + 1);
        ++enabled_;
    }
    ++version_;
}

void Material::disableKeyword(std::string_view keyword) {
    const auto on = keywords_.begin() + static_cast<std::ptrdiff_t>(enabled_);
    if (auto k = std::find(keywords_.begin(), on, keyword); k != on) {
        // Moves the keyword to the end of the enabled part, where the smaller count turns it into
        // the first spare. With A, B, C on, disabling A gives B, C, A and enabled_ 2.
        std::rotate(k, k + 1, on);  // the others keep their order
        --enabled_;
    }
    ++version_;
}

bool Material::isKeywordEnabled(std::string_view keyword) const {
    const auto on = keywords_.begin() + static_cast<std::ptrdiff_t>(enabled_);
    return std::find(keywords_.begin(), on, keyword) != on;
}

int Material::renderQueue() const {
    return queue_ < 0 ? kQueueGeometry : queue_;
}

void Material::setRenderQueue(int queue) {
    // Any negative queue is stored as -1, which renderQueue() reads as 2000; 6000 is stored as
    // 5000.
    queue_ = queue < 0 ? kQueueShaderDefault : std::min(queue, 5000);
    ++version_;
}

namespace {
BlendFactor blendFactorOf(int v, BlendFactor fallback) {
    // Range check before the cast: 10 is the highest BlendFactor, so 11 or -1 gives the fallback
    // instead of a value outside the enum.
    return v >= 0 && v <= 10 ? static_cast<BlendFactor>(v) : fallback;
}
}  // namespace

MaterialState Material::state() const {
    MaterialState s;
    s.src = blendFactorOf(getInt("_SrcBlend", 1), BlendFactor::One);
    s.dst = blendFactorOf(getInt("_DstBlend", 0), BlendFactor::Zero);
    s.zWrite = getInt("_ZWrite", 1) != 0;
    s.alphaTest = isKeywordEnabled("_ALPHATEST_ON");
    s.alphaBlend = isKeywordEnabled("_ALPHABLEND_ON");
    s.premultiply = isKeywordEnabled("_ALPHAPREMULTIPLY_ON");
    s.cutoff = getFloat("_Cutoff", 0.5f);
    s.unlit = shader_ == "Unlit";
    s.queue = renderQueue();
    return s;
}

namespace {
using nlohmann::json;

std::string fieldError(std::string_view source, std::string_view field, std::string_view why) {
    return std::string(source) + ": field \"" + std::string(field) + "\": " + std::string(why);
}
}  // namespace

MaterialPtr parseMaterial(std::string_view jsonText, std::string name, std::string_view source,
                          std::string& error) {
    std::string why;
    json j = readJson(jsonText, why);
    if (j.is_discarded() || !j.is_object()) {
        // The reader's own message comes first; the general one serves for valid JSON that is not
        // an object, such as a list.
        error = std::string(source) + ": " + (why.empty() ? "not a JSON object" : why);
        return nullptr;
    }
    // Filled field by field, but handed out only at the end: a failure drops it, so callers get a
    // complete material or null.
    auto m = std::make_shared<Material>(std::move(name));
    if (auto it = j.find("shader"); it != j.end()) {
        // The comparison is exact, so "unlit" in lower case is refused.
        if (!it->is_string() || (*it != "Standard" && *it != "Unlit")) {
            error = fieldError(source, "shader", "expected \"Standard\" or \"Unlit\"");
            return nullptr;
        }
        m->setShader(it->get<std::string>());
    }
    if (auto it = j.find("color"); it != j.end()) {
        Color c;
        if (!readColor(*it, c)) {
            error = fieldError(source, "color", "expected [r, g, b(, a)] or \"#rrggbb(aa)\"");
            return nullptr;
        }
        m->setColor(c);
    }
    if (auto it = j.find("properties"); it != j.end()) {
        if (!it->is_object()) {
            error = fieldError(source, "properties", "expected an object of numbers");
            return nullptr;
        }
        for (auto& [key, value] : it->items()) {
            if (!value.is_number()) {
                error = fieldError(source, "properties." + key, "expected a number");
                return nullptr;
            }
            m->setFloat(key, value.get<float>());
        }
    }
    if (auto it = j.find("keywords"); it != j.end()) {
        if (!it->is_array()) {
            error = fieldError(source, "keywords", "expected a list of names");
            return nullptr;
        }
        for (auto& k : *it) {
            if (!k.is_string()) {
                error = fieldError(source, "keywords", "expected a list of names");
                return nullptr;
            }
            // File order becomes enabling order, and a repeated name adds no second entry.
            m->enableKeyword(k.get<std::string>());
        }
    }
    if (auto it = j.find("renderQueue"); it != j.end()) {
        if (!it->is_number_integer()) {
            error = fieldError(source, "renderQueue", "expected a whole number");
            return nullptr;
        }
        m->setRenderQueue(it->get<int>());
    }
    return m;
}

}  // namespace hewn
