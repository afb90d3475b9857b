// tinystage: the game on a desktop, in a window, or headless for tests and scripted play.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host/desktop/desktop_paths.h"
#include "host/desktop/desktop_player.h"
#include "host/desktop/headless_runner.h"
#include "host/desktop/options.h"

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "tinystage: %s (see tinystage --help)\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("tinystage %s\n", TINYSTAGE_VERSION);
        return 0;
    }
    if (!options.assets.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(options.assets, ec)) {
            std::fprintf(stderr, "tinystage: --assets: no such folder: '%s'\n",
                         options.assets.c_str());
            return 2;
        }
    }
    options.assets = findAssetsFolder(options);

    if (options.headless) return runHeadless(options);
    return runDesktop(options);
}
