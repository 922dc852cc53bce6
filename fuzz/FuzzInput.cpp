// libFuzzer target: input files (JSON lines of timed actions).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/input/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string err;
    hewn::InputScript::parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.jsonl",
                             err);
    return 0;
}
