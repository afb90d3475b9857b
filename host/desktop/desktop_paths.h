// Where the desktop player finds its pictures and sounds.
#pragma once

#include <string>

#include "host/desktop/options.h"

// --assets when given; else $TINYSTAGE_ASSETS; else the source tree's assets/ for a binary run
// from its build tree; else share/tinystage/assets beside the binary's bin/, or the folder it was
// configured to install to; else the source tree's.
std::string findAssetsFolder(const Options& options);
