// tinystage: the game on a desktop, in a window, or headless for tests and scripted play.
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/text.h"
#include "host/common/desktop_paths.h"
#include "host/common/headless_runner.h"
#include "host/common/options.h"
#include "host/desktop/desktop_player.h"

namespace {

// The player: SDL turns SIGTERM and SIGINT into a quit after the frame under way. The other
// terminating signals a process can catch (a closed terminal, a stray alarm or USR1) are sent on
// as SIGTERM, to end it the same way rather than kill it mid-frame.
extern "C" void forwardAsTerm(int) { ::kill(::getpid(), SIGTERM); }

void forwardStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = forwardAsTerm;
    sigemptyset(&sa.sa_mask);
    for (const int sig : {SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2})
        sigaction(sig, &sa, nullptr);
}

}  // namespace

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
    // A settings file's problems are told and passed over: the game starts all the same.
    std::vector<std::string> problems;
    SettingsReport report;
    const bool settled = resolveOptionSettings(
        options, [](const char* name) { return std::getenv(name); }, problems, error, &report);
    for (const std::string& p : problems)
        std::fprintf(stderr, "[settings] %s\n", engine::printable(p).c_str());
    if (!settled) {
        std::fprintf(stderr, "tinystage: %s (see tinystage --help)\n", error.c_str());
        return 2;
    }
    if (options.printSettings) {
        std::fputs(describeSettings(options.settings, report).c_str(), stdout);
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
    forwardStopSignals();
    return runDesktop(options);
}
