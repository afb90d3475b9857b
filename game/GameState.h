// What the screens share about where the player is: the router code, the remembered level page,
// whether the start-up jingle has played and the small-screen offset. One object held by the
// engine context, so a fresh engine starts from these initial values and nothing resets it.
#pragma once

#include <cstdint>

#include "game/Routes.h"

struct GameState {
    // Which screen the next loading screen leads to. Any value outside RouterCode's leaves the
    // loading screen showing.
    RouterCode whichLevel = RouterCode::MainScreen;
    // The last level tile tapped (1..8); the level screen opens on that tile's page.
    std::int32_t selLevel = 1;
    // Set by the first loading screen, so that the start-up jingle plays once per engine.
    bool isGameLoaded = false;
    // 60 on the small screens the start-up check lists, else 0; shifts the settings panel left.
    std::int32_t i5_Width = 0;
};

// The running engine's game state.
GameState& gameState();
