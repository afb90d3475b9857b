// The game's one run-time setting (the maker's store page) and the desktop player's demo
// switches. Held by the engine context; filled by the host after making the engine, before launch.
#pragma once

#include <string>

struct AppSettings {
    // Opened by every more-apps button.
    std::string storeUrl = "https://play.google.com/store/apps/developer?id=Brightnook";
    // Show the settings panel / the hint overlay over the main screen, so people can try them.
    bool demoSettings = false;
    bool demoHints = false;
};

AppSettings& appSettings();
