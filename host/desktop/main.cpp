// tinystage: the game on a desktop, in a window, or headless for tests and scripted play.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/text.h"
#include "host/desktop/desktop_paths.h"
#include "host/desktop/desktop_player.h"
#include "host/desktop/headless_runner.h"
#include "host/desktop/options.h"

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error) ||
        !kioskFromEnvironment(std::getenv("TINYSTAGE_KIOSK"), options, error)) {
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
    // The asset folder the user named, on the command line or in the environment, must be one.
    const char* fromEnvironment = std::getenv("TINYSTAGE_ASSETS");
    const bool named = !options.assets.empty() || (fromEnvironment && *fromEnvironment);
    const std::string chosen = !options.assets.empty() ? options.assets
                               : named                 ? std::string(fromEnvironment)
                                                       : std::string();
    if (std::error_code ec; named && !std::filesystem::is_directory(chosen, ec)) {
        std::fprintf(stderr, "tinystage: %s: no such folder: '%s'\n",
                     options.assets.empty() ? "TINYSTAGE_ASSETS" : "--assets",
                     engine::printable(chosen).c_str());
        return 2;
    }
    options.assets = findAssetsFolder(options);
    if (options.assets.empty()) {
        std::fprintf(stderr, "%s\n", noAssetsFolderMessage().c_str());
        return 2;
    }

    if (options.headless) return runHeadless(options);
    return runDesktop(options);
}
