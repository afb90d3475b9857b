// The game's one list of screens: each screen's name, the router code that leads to it, its button
// on a switcher bar and its scene factory. The loading screen routes by it and the switcher bars
// lead by it (through Navigation.h, which GameApp hands it to); benchmarks and tests walk it.
#pragma once

#include "game/Routes.h"

// The loading screen, the two menus, then the activities in their bars' order.
const ScreenTable& screens();
