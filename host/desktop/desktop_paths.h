// Where the desktop player finds its pictures and sounds.
#pragma once

#include <string>

#include "host/desktop/options.h"

// --assets when given; else $TINYSTAGE_ASSETS; else, in a build configured for working in the
// tree, the source tree's assets/ for a binary run from its build folder; else the asset folder
// at its installed place relative to the binary; else the folder it was configured to install to
// (which may not exist: the game then shows what it can without its pictures and sounds).
std::string findAssetsFolder(const Options& options);
