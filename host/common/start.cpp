/*
 * Launches the game before tracing it, then hands the caller sole ownership.
 */
#include "host/common/start.h"

#include "engine/core/engine.h"

std::unique_ptr<GameApp> startGame(engine::Engine& engine, engine::Size frame) {
    std::unique_ptr<GameApp> app = launchGame(engine);
    traceLaunch(engine, frame);
    return app;
}
