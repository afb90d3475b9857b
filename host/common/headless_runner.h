// The headless runner: plays the game from launch on the recording backend (a simulated clock,
// scripted input, recording audio and host) with the asset folder, writing the event trace.
// Two hosts play scripts through it, `tinystage --headless` and the browser's scripted runs, so
// its entry point is declared here for both; the runner itself is host/headless/ (library
// tinystage_headless), which each of them links.
#pragma once

#include <functional>
#include <string>

#include "host/common/options.h"

namespace engine {
class AudioDevice;
class FileAccess;
struct DrawList;
}  // namespace engine

// Backends to use in place of the runner's own: a test can serve the assets from memory, or play
// the sounds through a real device; a browser takes the script's screenshots off its canvas.
struct HeadlessBackends {
    engine::FileAccess* files = nullptr;
    engine::AudioDevice* audio = nullptr;
    // Takes a screenshot line's picture of the frame just drawn in place of the off-screen PNG;
    // returns false when it could not.
    std::function<bool(const engine::DrawList& frame, const std::string& path)> screenshot;
    // Reads pictures from the dense set where there is one (screenshots on a dense canvas).
    bool densePictures = false;
};

// Returns the process exit status: 0, or 2 for a bad script.
int runHeadless(const Options& options, const HeadlessBackends& backends = {});
