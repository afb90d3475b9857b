// The application object: fixes the frame rate and the design resolution, sets the screen-size
// offset and starts the loading screen; pauses and resumes the loop and the audio when the host
// goes to the background and comes back.
#pragma once

#include <memory>

#include "engine/core/application.h"
#include "engine/core/types.h"

class GameApp final : public engine::Application {
  public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void initGLContextAttrs() override;
};

namespace engine {
class Engine;
class HostBridge;
}  // namespace engine

// The game's entry point, called once by the host when it loads the game: writes the start-up log
// line and makes the application object, which lives until the process ends.
std::unique_ptr<GameApp> gameEntryPoint();

// What every host does to start the game: the entry point, then the engine's launch on the
// platform's frame. The application must outlive the engine's use of it.
std::unique_ptr<GameApp> launchGame(engine::Engine& engine);
// The trace's launch event, once the game has launched on a device frame of `frame`: the frame and
// the small-screen offset the start-up chose. Written here for every host that traces.
void traceLaunch(engine::Engine& engine, engine::Size frame);
