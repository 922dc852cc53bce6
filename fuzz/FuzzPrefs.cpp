// libFuzzer target: arbitrary bytes as the preference file.
#include <unistd.h>  // getpid for a private scratch folder

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "platform/content/Prefs.h"
#include "platform/debug/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto dir =
        std::filesystem::temp_directory_path() / ("hewn-fuzz-prefs-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    auto file = dir / "prefs.json";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    hewn::Log log;
    {
        hewn::Prefs p(file, &log);
        p.setInt("level", p.getInt("level") + 1);
        p.flush();
    }
    // Whatever came in, what is on disk now loads cleanly.
    hewn::Log again;
    hewn::Prefs reread(file, &again);
    if (!reread.setAside().empty()) __builtin_trap();
    return 0;
}
