// The one JSON reader: a depth scan before nlohmann's parser, whose values copy, compare and
// print recursively.
#include "platform/content/JsonReader.h"

namespace hewn {

namespace {

// The deepest nesting of brackets outside strings; stops counting past the bound.
bool withinDepth(std::string_view text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char ch : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                inString = false;
            continue;
        }
        if (ch == '"') {
            inString = true;
        } else if (ch == '[' || ch == '{') {
            if (++depth > kMaxJsonDepth) return false;
        } else if ((ch == ']' || ch == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

}  // namespace

nlohmann::json readJson(std::string_view text, std::string& error) {
    if (!withinDepth(text)) {
        error = "nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) error = "not valid JSON";
    return doc;
}

nlohmann::json readJson(std::string_view text) {
    std::string error;
    return readJson(text, error);
}

}  // namespace hewn
