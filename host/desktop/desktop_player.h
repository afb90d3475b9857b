// The desktop player: the game in an SDL window with sound, until it ends or the window closes.
#pragma once

#include "host/common/options.h"

// Returns the process exit status: 0, or 2 when no window can be opened.
int runDesktop(const Options& options);
