// Field values as JSON: the one reader for every kind, colours included.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/content/PrototypeModel.h"

namespace hewn {

// Checks JSON values against a field's kind and writes them into memory given as an untyped
// pointer. The kind is the only link between the two: it selects the test in checkPrimitive and
// the cast in writePrimitive, so both switches must agree. Values should pass the check before
// they are written, since the writers do not test them again. References and templates have
// wording here but are neither checked nor written as primitives.
const char* kindName(FieldKind k) {
    switch (k) {
        case FieldKind::Bool:
            return "true or false";
        case FieldKind::Int:
            return "a whole number";
        case FieldKind::Float:
        case FieldKind::Double:
            return "a number";
        case FieldKind::String:
            return "a text";
        case FieldKind::Vec2:
            return "[x, y]";
        case FieldKind::Vec3:
            return "[x, y, z]";
        case FieldKind::Color:
            return "[r, g, b], [r, g, b, a] or \"#rrggbb\"";
        case FieldKind::Object:
        case FieldKind::Transform:
        case FieldKind::Component:
            return "{\"ref\": \"id\"} or null";
        case FieldKind::Template:
            return "a template name or null";
    }
    return "?";
}

// Both bounds are inclusive, so equal bounds demand an exact length.
bool numberArray(const json& v, size_t minN, size_t maxN) {
    if (!v.is_array() || v.size() < minN || v.size() > maxN) return false;
    for (auto& e : v)
        if (!e.is_number()) return false;
    return true;
}

// Components are gathered in a local array first, so a bad value returns false with out unchanged.
// Alpha is 1 when left out.
bool readColor(const json& j, Color& out) {
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float v[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) return false;
            // Array components are taken as they are, neither clamped nor divided: [1, 0.5, 0] is
            // orange, while 255 would stay 255.
            v[i] = j[i].get<float>();
        }
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    if (j.is_string()) {  // "#rrggbb" or "#rrggbbaa"
        std::string s = j.get<std::string>();
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        unsigned v[4] = {255, 255, 255, 255};
        // The bound follows the text's length: 7 characters give three bytes, 9 give four.
        for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            std::string byte = s.substr(1 + i * 2, 2);
            // Checked before stoul, which would take a sign or leading space and throw on text
            // with no digits.
            if (byte.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
            v[i] = static_cast<unsigned>(std::stoul(byte, nullptr, 16));
        }
        // "#ff8000" becomes 1, about 0.502, 0, with alpha 1.
        out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
        return true;
    }
    return false;
}

bool checkPrimitive(const json& v, FieldKind k) {
    switch (k) {
        case FieldKind::Bool:
            return v.is_boolean();
        case FieldKind::Int:
            // A number written with a fraction, even 3.0, is not an integer here and is refused.
            if (v.is_number_integer()) {
                auto i = v.get<int64_t>();
                // Read as 64 bits so the range can be tested before the value is narrowed:
                // 2147483648 is one past the top and fails.
                return i >= INT32_MIN && i <= INT32_MAX;
            }
            return false;
        case FieldKind::Float:
        case FieldKind::Double:
            // Whole numbers pass as well, so 3 is fine for a float field.
            return v.is_number();
        case FieldKind::String:
            return v.is_string();
        case FieldKind::Vec2:
            return numberArray(v, 2, 2);
        case FieldKind::Vec3:
            return numberArray(v, 3, 3);
        case FieldKind::Color: {
            Color c;
            return readColor(v, c);
        }
        default:
            return false;
    }
}

// Expects an array of at least three numbers, as numberArray(v, 3, 3) ensures; the indexing does
// no check of its own.
Vec3 toVec3(const json& v) {
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// m must point to an object of exactly the type cast to for k. Float and Double pass the same
// check but write different sizes, so mixing them up would corrupt memory.
void writePrimitive(const json& v, FieldKind k, void* m) {
    switch (k) {
        case FieldKind::Bool:
            *static_cast<bool*>(m) = v.get<bool>();
            break;
        case FieldKind::Int:
            *static_cast<int32_t*>(m) = v.get<int32_t>();
            break;
        case FieldKind::Float:
            *static_cast<float*>(m) = v.get<float>();
            break;
        case FieldKind::Double:
            *static_cast<double*>(m) = v.get<double>();
            break;
        case FieldKind::String:
            *static_cast<std::string*>(m) = v.get<std::string>();
            break;
        case FieldKind::Vec2:
            *static_cast<Vec2*>(m) = {v[0].get<float>(), v[1].get<float>()};
            break;
        case FieldKind::Vec3:
            *static_cast<Vec3*>(m) = toVec3(v);
            break;
        case FieldKind::Color:
            // The result is ignored: a value readColor refuses leaves the target as it was.
            readColor(v, *static_cast<Color*>(m));
            break;
        default:
            break;
    }
}

// T must be the type writePrimitive casts to for k, because the element is passed on as an untyped
// pointer. The list is replaced, not extended, and an empty array empties it.
template <class T>
void writeList(const json& arr, FieldKind k, void* m) {
    auto& vec = *static_cast<std::vector<T>*>(m);
    vec.clear();
    for (auto& e : arr) {
        T t{};
        writePrimitive(e, k, &t);
        vec.push_back(std::move(t));
    }
}

// Turns the kind into the element type, so m must be a std::vector of that type. Kinds without a
// case leave the target untouched.
void writePrimitiveList(const json& arr, FieldKind k, void* m) {
    switch (k) {
        case FieldKind::Bool: {
            // Bools are read directly instead of through writeList, with the same clearing first.
            auto& vec = *static_cast<std::vector<bool>*>(m);
            vec.clear();
            for (auto& e : arr) vec.push_back(e.get<bool>());
            break;
        }
        case FieldKind::Int:
            writeList<int32_t>(arr, k, m);
            break;
        case FieldKind::Float:
            writeList<float>(arr, k, m);
            break;
        case FieldKind::Double:
            writeList<double>(arr, k, m);
            break;
        case FieldKind::String:
            writeList<std::string>(arr, k, m);
            break;
        case FieldKind::Vec2:
            writeList<Vec2>(arr, k, m);
            break;
        case FieldKind::Vec3:
            writeList<Vec3>(arr, k, m);
            break;
        case FieldKind::Color:
            writeList<Color>(arr, k, m);
            break;
        default:
            break;
    }
}

// The kinds written as {"ref": "id"} or null. Template is left out, as its value is a plain name.
bool isRefKind(FieldKind k) {
    return k == FieldKind::Object || k == FieldKind::Transform || k == FieldKind::Component;
}

}  // namespace hewn
