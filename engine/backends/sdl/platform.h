// The desktop window and its frame loop on SDL2: opens the window and a renderer for it, turns
// mouse, finger and key events into the engine's touches and keys as they arrive, tells the
// application when the window goes to the background and comes back, and paces the engine's
// frames to real time (60 a second, sleeping in between).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/backends/sdl/renderer.h"
#include "engine/core/input.h"
#include "engine/core/types.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {
class Engine;
}

namespace engine::sdl {

class SdlAudioDevice;

struct WindowOptions {
    std::string title = "TinyStage";
    int width = 1024;  // window size in screen points
    int height = 768;
    bool fullscreen = false;
};

class SdlPlatform {
  public:
    // Starts SDL's video and opens the window; check ok(). Fails without a display.
    explicit SdlPlatform(const WindowOptions& options);
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    bool ok() const { return window_ != nullptr && renderer_ != nullptr; }
    const std::string& error() const { return error_; }
    engine::Renderer* renderer() { return painter_.get(); }
    // "accelerated" or "software", and SDL's name for the driver.
    std::string rendererDescription() const;
    // The window's size in screen points (the frame size the game is told about).
    engine::Size windowSize() const;
    void toggleFullscreen();

    // When set, each left-button press arms the device's probe and the delay from taking the
    // press off the event queue to the first audible sample is written to standard error, or
    // handed to `report` (both as SDL performance-counter ticks) when one is given.
    using LatencyReport = std::function<void(std::uint64_t pressTicks, std::uint64_t soundTicks)>;
    void setLatencyProbe(SdlAudioDevice* device, LatencyReport report = {}) {
        probe_ = device;
        probeReport_ = std::move(report);
    }

    // How input reaches the game: as it arrives, between frames (the player's way), or only once
    // at the start of each frame (the usual engine loop, kept as the benchmarks' baseline).
    enum class InputTiming { AsItArrives, OncePerFrame };
    void setInputTiming(InputTiming timing) { inputTiming_ = timing; }

    // Called after every frame the loop runs (start-up measurements).
    void setFrameHook(std::function<void()> hook) { frameHook_ = std::move(hook); }

    // Runs frames until the stage ends or the window is closed.
    void run(engine::Engine& engine);

  private:
    void handle(engine::Engine& engine, const SDL_Event& event);
    void touch(engine::Engine& engine, engine::TouchPhase phase, int id, engine::Vec2 windowPoint);
    void updateBackground(engine::Engine& engine);
    void cancelTouches(engine::Engine& engine);
    void reportLatency();
    void handlePending(engine::Engine& engine);
    void handlePendingInput(engine::Engine& engine);

    std::string error_;
    bool videoStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlRenderer> painter_;
    bool quit_ = false;
    // Why the game is in the background; it is while any of these holds.
    bool minimized_ = false;
    bool hidden_ = false;
    bool unfocused_ = false;
    bool background_ = false;
    bool mouseDown_ = false;
    std::map<std::int64_t, int> fingers_;  // SDL finger id -> touch id (0 is the mouse)
    int nextFingerId_ = 1;
    SdlAudioDevice* probe_ = nullptr;
    LatencyReport probeReport_;
    InputTiming inputTiming_ = InputTiming::AsItArrives;
    std::function<void()> frameHook_;
    std::uint64_t probeStart_ = 0;
    std::uint32_t probeQueued_ =
        0;  // ms between SDL taking the press from the system and us taking it from SDL
};

}  // namespace engine::sdl
