// libFuzzer target: JSON records read by field name (the names list shape).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Fields.h"

namespace {
struct Names {
    std::vector<std::string> names;
    int32_t count = 0;
    float weight = 0;
    static void reflect(hewn::FieldTable<Names>& t) {
        t.field("names", &Names::names)
            .field("count", &Names::count)
            .field("weight", &Names::weight);
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Names n;
    std::string err;
    hewn::readRecord(std::string(reinterpret_cast<const char*>(data), size), n, err);
    return 0;
}
