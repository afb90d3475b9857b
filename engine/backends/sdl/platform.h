// The SDL backend's platform: opens the window and a renderer for it, turns mouse, finger and key
// events into the engine's touches and keys as they arrive, tells the application when the window
// goes to the background and comes back, opens web addresses in the desktop's browser, and (on
// the desktop) paces the engine's frame step to real time, sleeping in the event wait between
// frames.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/backends/sdl/renderer.h"
#include "engine/core/input.h"
#include "engine/core/platform.h"
#include "engine/core/types.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {
class Engine;
}

namespace engine::sdl {

class SdlAudioDevice;

// How the window is drawn: SDL's software renderer straight to the window surface (no OpenGL
// context at all), or SDL's accelerated renderer. Auto takes the software one where OpenGL would
// be drawn by the processor anyway (no GPU), and TINYSTAGE_RENDERER=software|accelerated forces
// either.
enum class RendererChoice { Auto, Software, Accelerated };

struct WindowOptions {
    std::string title = "TinyStage";
    int width = 1024;  // window size in screen points
    int height = 768;
    bool fullscreen = false;
    // The device frame the game is told about; the window's size when not given.
    std::optional<engine::Size> frame;
    // When false a web address is checked and accepted but no browser is started.
    bool openInBrowser = true;
    // When above 0 (a child-safe mode), holding the Back key this many seconds asks to quit, and
    // a bar across the top of the window fills while it is held.
    double quitHoldSeconds = 0;
    // Hides the mouse pointer while the window is full screen (a child-safe mode on a touch
    // screen); it shows again in a window.
    bool hidePointerInFullscreen = false;
    RendererChoice renderer = RendererChoice::Auto;
};

// Which renderer suits this machine, and why, decided before any window exists: a machine without
// a GPU render node (or told to draw OpenGL in software) would draw OpenGL with Mesa's software
// rasteriser, which costs far more than SDL's software renderer for the same picture.
struct RendererPick {
    bool software = true;
    std::string why;
};
RendererPick pickRenderer(RendererChoice asked, const char* videoDriver);

// True for an http:// or https:// address with a host part and nothing a browser should not see
// (spaces, control characters).
bool isWebAddress(const std::string& url);

class SdlPlatform final : public engine::Platform {
  public:
    // At most this many presses (mouse button or finger down) reach the game in one frame; more
    // are dropped, so a flood of clicks can neither starve drawing nor pile up bursts.
    static constexpr int kMaxPressesPerFrame = 8;
    // At most this many events are taken in one go; the rest wait for the next.
    static constexpr int kMaxEventsPerTake = 512;

    // Starts SDL's video and opens the window; check ok(). Fails without a display.
    explicit SdlPlatform(const WindowOptions& options);
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    engine::Size frameSize() const override;
    double now() const override;
    void takeInput(engine::Engine& engine) override;
    bool quitRequested() const override { return quit_; }
    void requestQuit() override { quit_ = true; }
    bool openURL(const std::string& url) override;

    bool ok() const { return window_ != nullptr && renderer_ != nullptr; }
    const std::string& error() const { return error_; }
    engine::Renderer* renderer() { return painter_.get(); }
    SDL_Window* window() const { return window_; }
    // "accelerated" or "software", and SDL's name for the driver.
    std::string rendererDescription() const;
    // One line for the log: the renderer drawing the window and why it was chosen.
    std::string rendererReport() const;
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

    // The sound device to tell when the system's sound output goes away or comes back; it plays
    // on silently meanwhile. Each change is one line in the engine's log.
    void setAudioDevice(SdlAudioDevice* device) { audio_ = device; }

    // How far the quit key has been held, from 0 (not held) to 1 (the game is quitting).
    double quitHoldProgress() const;

    // Steps frames at the animation interval until the stage ends or quit is asked for (the
    // window closed, SIGTERM or SIGINT). Input is taken at the start of every step, late or not,
    // and between steps as it arrives.
    void run(engine::Engine& engine);

  private:
    void handle(engine::Engine& engine, const SDL_Event& event);
    void touch(engine::Engine& engine, engine::TouchPhase phase, int id, engine::Vec2 windowPoint);
    void updateBackground(engine::Engine& engine);
    void cancelTouches(engine::Engine& engine);
    void reportLatency();
    void handlePendingInput(engine::Engine& engine);
    // The next event, waiting up to `timeoutMs` for one; false when the wait ended without one,
    // the window system's input having just been read.
    bool waitEvent(SDL_Event& event, int timeoutMs);
    // False for a press beyond this frame's allowance (it is dropped).
    bool allowPress(engine::Engine& engine);
    void updatePointer();
    void checkQuitHold(engine::Engine& engine);
    PixelRect drawQuitHold(SDL_Renderer* renderer) const;

    std::string error_;
    bool videoStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlRenderer> painter_;
    WindowOptions options_;
    RendererPick pick_;
    bool quit_ = false;
    // Set when the loop's wait has just come back with nothing: SDL has read the window
    // system's input a moment ago.
    bool justAsked_ = false;
    // The X server's connection, when the window is on one (only X builds read it).
    [[maybe_unused]] int displayFd_ = -1;
    long pressFrame_ = -1;
    int pressesThisFrame_ = 0;
    // Why the game is in the background; it is while any of these holds.
    bool minimized_ = false;
    bool hidden_ = false;
    bool unfocused_ = false;
    bool background_ = false;
    bool mouseDown_ = false;
    std::map<std::int64_t, int> fingers_;  // SDL finger id -> touch id (0 is the mouse)
    int nextFingerId_ = 1;
    SdlAudioDevice* audio_ = nullptr;
    double holdStart_ = -1;  // when the quit key went down, -1 while it is up
    SdlAudioDevice* probe_ = nullptr;
    LatencyReport probeReport_;
    InputTiming inputTiming_ = InputTiming::AsItArrives;
    std::function<void()> frameHook_;
    // Frames in a row that painted nothing while the sound rested: past kRestFrames the loop
    // waits kRestWaitSeconds (or for input) at a time and then runs the steps it owes at once.
    static constexpr int kRestFrames = 30;
    static constexpr double kRestWaitSeconds = 0.25;
    int stillFrames_ = 0;
    std::uint64_t probeStart_ = 0;
    std::uint32_t probeQueued_ =
        0;  // ms between SDL taking the press from the system and us taking it from SDL
};

}  // namespace engine::sdl
