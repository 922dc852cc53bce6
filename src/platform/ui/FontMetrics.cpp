// Reading the faces' metrics file.
#include "platform/ui/FontMetrics.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/content/JsonReader.h"
#include "platform/ui/TextLayout.h"

namespace hewn {

// Turns a metrics document into a table of faces by name, then answers lookups from it. load
// scales each face once from font units to base pixels, so face and advance do no arithmetic on
// what they find. It clears the table first and again when a face is malformed, so a failed load
// leaves no faces behind. face hands out pointers into that table, which the next load
// invalidates; advance takes a list of such pointers and searches them in order.
bool FontMetrics::load(const std::filesystem::path& file, std::string& error) {
    faces_.clear();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::string why;
    nlohmann::json doc = readJson(text, why);
    if (!why.empty() || !doc.is_object()) {
        error = file.string() + ": " + (why.empty() ? "not an object" : why);
        return false;
    }
    for (const auto& item : doc.items()) {
        // Named, not bound: a lambda may not capture a structured binding on every compiler.
        const std::string& name = item.key();
        const nlohmann::json& f = item.value();
        // Throwing lets one handler below reject the whole file, whichever field is wrong.
        const auto field = [&](const char* key) -> float {
            if (!f.is_object() || !f.contains(key) || !f[key].is_number())
                throw std::runtime_error(name + ": field '" + key + "' is not a number");
            return f[key].get<float>();
        };
        try {
            const float units = field("unitsPerEm");
            if (units <= 0) throw std::runtime_error(name + ": field 'unitsPerEm' is not positive");
            const float px = TextLayout::kBaseSize / units;
            Face face;
            face.ascender = std::ceil(field("ascender") * px);
            // A descender below the baseline is negative, so subtracting it adds height: ascender
            // 900, descender -200 and gap 0 at 1000 units per em give 1.1 times the base size.
            face.lineHeight =
                std::round((field("ascender") - field("descender") + field("lineGap")) * px);
            // f is an object by now, or field would have thrown.
            if (!f.contains("advances") || !f["advances"].is_array())
                throw std::runtime_error(name + ": field 'advances' is not a list");
            for (const auto& a : f["advances"]) {
                if (!a.is_array() || a.size() != 2 || !a[0].is_number_unsigned() ||
                    !a[1].is_number())
                    throw std::runtime_error(name +
                                             ": field 'advances': an entry is not [code, width]");
                face.advances[a[0].get<char32_t>()] = std::round(a[1].get<float>() * px);
            }
            faces_.emplace(name, std::move(face));
        } catch (const std::exception& e) {
            faces_.clear();
            error = file.string() + ": " + e.what();
            return false;
        }
    }
    return true;
}

const FontMetrics::Face* FontMetrics::face(const std::string& file) const {
    auto it = faces_.find(file);
    return it == faces_.end() ? nullptr : &it->second;
}

float FontMetrics::advance(const std::vector<const Face*>& chain, char32_t c) const {
    // Null entries are skipped; a listed width of zero still counts as found.
    for (const Face* f : chain)
        if (f)
            if (auto it = f->advances.find(c); it != f->advances.end()) return it->second;
    return TextLayout::kBaseSize / 2;
}

}  // namespace hewn
