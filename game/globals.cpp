/*
 * Defines the shared values and their reset, which repeats every initial value, so a new default
 * belongs in both places.
 */
#include "game/globals.h"

#include "engine/core/engine.h"
#include "game/AppSettings.h"

std::int32_t whichLevel = 0;
std::int32_t selLevel = 1;
bool isGameLoaded = false;
std::int32_t i5_Width = 0;

void resetGlobals() {
    whichLevel = 0;
    selLevel = 1;
    isGameLoaded = false;
    i5_Width = 0;
}

AppSettings& appSettings() { return engine::Engine::current().context<AppSettings>(); }
