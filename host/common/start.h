// How every host starts the game: the game's host methods on the host's bridge, then the launch
// and the trace's launch event. The desktop player, the headless runner and the browser start the
// game here, so a step added to the start-up reaches all of them. (Their real-time steps are
// paced by engine::nextStepDue, engine/core/frame.h, as the desktop's loop is the SDL platform's.)
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/types.h"
#include "game/GameApp.h"
#include "game/HostCalls.h"

namespace engine {
class Engine;
}  // namespace engine

// Registers the game's host methods on a host's bridge (before the engine is made). Without
// `video` the video's method is left out, so the game's call to it finds no one to answer it.
template <class Bridge>
void addGameHostMethods(Bridge& bridge, bool video) {
    addHostMethods(bridge, [video](std::string_view m) { return video || m != kVideoHostMethod; });
}

// Launches the game on `engine`, whose device frame is `frame`, and writes the trace's launch
// event when the engine traces. The application must outlive the engine's use of it.
std::unique_ptr<GameApp> startGame(engine::Engine& engine, engine::Size frame);
