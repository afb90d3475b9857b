// The headless runner: plays the game from launch on a simulated clock with scripted input, a
// recording audio device and the desktop host stand-in, writing the event trace.
#pragma once

#include "host/desktop/options.h"

// Returns the process exit status: 0, or 2 for a bad script.
int runHeadless(const Options& options);
