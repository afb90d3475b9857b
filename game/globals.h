// The handful of process-wide values the screens share. Plain variables with fixed initial
// values; nothing stores them and only the game's main thread touches them.
#pragma once

#include <cstdint>

// The router code: which screen the next loading screen leads to, one of RouterCode's values
// (Routes.h); any other value leaves the loading screen showing.
extern std::int32_t whichLevel;
// The last level tile tapped (1..8); the level screen opens on that tile's page.
extern std::int32_t selLevel;
// Set by the first loading screen, so that the start-up jingle plays once per process.
extern bool isGameLoaded;
// 60 on the small screens the start-up check lists, else 0; shifts the settings panel.
extern std::int32_t i5_Width;

// Back to the initial values (whichLevel 0, selLevel 1, isGameLoaded false, i5_Width 0), for tests
// that play several processes' worth of start-ups.
void resetGlobals();
