// hewn: the game's entry point. Plays in a window, or headless for tests and tools.
#include <cstdio>
#include <exception>
#include <string_view>

#include "app/App.h"
#include "app/Options.h"
#include "balance/Balance.h"

int main(int argc, char** argv) {
    // The balance report drives child runs of this executable; its options are its own.
    if (argc > 1 && std::string_view(argv[1]) == "balance")
        return hewn::app::balance::run(argc, argv);
    hewn::app::Options options;
    if (auto err = hewn::app::parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "hewn: %s\n", err->c_str());
        return 64;
    }
    if (options.help) {
        std::fputs(hewn::app::usage(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("hewn %s\n", HEWN_VERSION);
        return 0;
    }
    try {
        return hewn::app::run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hewn: %s\n", e.what());
        return 1;
    }
}
