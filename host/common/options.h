// The `tinystage` command line: the desktop player's options and the headless runner's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/types.h"
#include "host/common/settings.h"

struct Options {
    bool help = false;
    bool version = false;
    bool fullscreen = false;
    std::optional<engine::Size>
        frame;                   // --frame WxH: the device frame size the start-up check reads
    std::string assets;          // --assets DIR; empty = find the installed or source-tree folder
    std::string storeUrl;        // --store-url URL; empty = the game's default
    std::string language;        // --language CODE; empty = the system's (see chooseLanguage)
    bool demoSettings = false;   // --demo-settings
    bool demoHints = false;      // --demo-hints
    bool kiosk = false;          // --kiosk, or the kiosk setting (see resolveOptionSettings)
    bool printSettings = false;  // --print-settings
    // --kiosk, --fullscreen, --store-url and each --set KEY=VALUE, in order, over the settings
    // files and the environment.
    std::vector<CommandLineSetting> commandLine;
    // The settings in force, once resolveOptionSettings has read them.
    Settings settings;
    // --picture-budget MIB, --sound-budget MIB: decoded pictures and sounds held at most, in
    // bytes; empty = the engine's defaults.
    std::optional<std::size_t> pictureBudget;
    std::optional<std::size_t> soundBudget;

    // Headless runner.
    bool headless = false;        // --headless
    std::string script;           // --script FILE
    std::string trace;            // --trace FILE, or "-" for standard output
    std::optional<double> until;  // --until SECONDS, at most engine::kMaxScriptSeconds
    std::string output;           // --output DIR: where dumps, screenshots and replays go
    std::uint32_t seed = 1;       // --seed N
    std::optional<long> monkey;   // --monkey EVENTS
};

// In the child-safe mode, how long Back is held to quit.
inline constexpr double kKioskQuitHoldSeconds = 3.0;

// Reads the settings files (not for the headless runner, whose runs depend on their script
// alone), the environment and the command line into `options.settings`, and sets the options they
// stand for (kiosk, fullscreen, store address). The files' problems go to `problems`; a bad
// environment value is refused like a bad option (false, with a one-line reason).
bool resolveOptionSettings(Options& options, const std::function<const char*(const char*)>& getenv,
                           std::vector<std::string>& problems, std::string& error,
                           SettingsReport* report = nullptr);

// The game's settings from the options, into the current engine's (call before launching).
void applySettings(const Options& options);

// Fills `out` from the arguments; on a bad option or value returns false with a one-line reason.
bool parseOptions(int argc, char** argv, Options& out, std::string& error);
std::string usageText();
