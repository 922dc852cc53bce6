// Records: plain field tables (configuration files) read from one JSON object.
#include "platform/content/JsonReader.h"
#include "platform/content/PrototypeModel.h"

namespace hewn {

// Fills a record by walking the field table rather than the document, so keys the table lacks are
// ignored and fields the document lacks keep their current values. Each value is checked before it
// is written, but when a later field fails, the earlier ones have already been written.
bool readRecordFields(const std::string& jsonText, const std::vector<FieldInfo>& fields,
                      void* record, std::string& error) {
    json doc = readJson(jsonText, error);
    if (doc.is_discarded()) return false;
    if (!doc.is_object()) {
        error = "expected a JSON object";
        return false;
    }
    for (auto& f : fields) {
        if (!doc.contains(f.name)) continue;
        const json& v = doc[f.name];
        bool ok = f.list ? v.is_array() : true;
        if (ok) {
            // An empty list passes, as it has no element to fail.
            if (f.list)
                for (auto& e : v) ok = ok && checkPrimitive(e, f.kind);
            else
                ok = checkPrimitive(v, f.kind);
        }
        if (!ok) {
            error = "field '" + f.name + "': expected " + (f.list ? "a list of " : "") +
                    kindName(f.kind);
            return false;
        }
        void* m = f.member(record);
        if (f.list)
            writePrimitiveList(v, f.kind, m);
        else
            writePrimitive(v, f.kind, m);
    }
    return true;
}

}  // namespace hewn
