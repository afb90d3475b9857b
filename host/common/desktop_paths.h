// Where the desktop player finds its pictures and sounds.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/common/options.h"

// The file a build writes beside the binary in its build folder, naming the source tree's asset
// folder relative to the binary's own folder. It is never installed, so only a binary that still
// sits where it was built finds the tree it was built from, and the binary names no folder itself.
inline constexpr const char* kSourceAssetsFile = "tinystage-source-assets";

// The folders looked for, in order, when neither --assets nor $TINYSTAGE_ASSETS names one: the
// installed asset folder relative to the binary (`../share/games/tinystage/assets` from
// /usr/games), then the folder that kSourceAssetsFile beside the binary names. Both follow the
// binary wherever its tree is moved.
std::vector<std::filesystem::path> assetFolderCandidates(const std::filesystem::path& binaryDir);

// --assets when given; else $TINYSTAGE_ASSETS; else the first candidate that is a folder no other
// local user could have made; else "" (see noAssetsFolderMessage).
std::string findAssetsFolder(const Options& options);

// The one line that says no asset folder was found, naming the places tried and --assets.
std::string noAssetsFolderMessage();
