// Template backend, platform: the skeleton for the window or screen, the clock and the input.
// The host calls engine::stepFrame(engine) once per frame (from its own loop, an animation-frame
// callback or a render thread); stepFrame calls takeInput first. There is no loop to write here
// unless the platform has none of its own.
#pragma once

#include "engine/core/platform.h"

namespace engine::templ {

class Platform final : public engine::Platform {
  public:
    // The device's frame in pixels (the game stretches its 1024 x 768 design to it).
    Size frameSize() const override;
    // A monotonic clock in seconds.
    double now() const override;
    // Hand the engine what arrived since the last call, in order: touches through
    // engine.events().dispatchTouches (positions converted with engine.stage().viewToDesign),
    // the Back key as engine::kKeyBack through dispatchKey, and the app going to the background
    // or coming back through engine.application()'s applicationDidEnterBackground /
    // applicationWillEnterForeground. Take a bounded amount per call.
    void takeInput(Engine& engine) override;
    bool quitRequested() const override;
    void requestQuit() override;
    // Open a web address in the system's browser or store; refuse anything else.
    bool openURL(const std::string& url) override;

  private:
    bool quit_ = false;
};

}  // namespace engine::templ
