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

#include "engine/backends/sdl/gl_painter.h"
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
    // A child-safe hold on the window: F11 does nothing; the keyboard is grabbed while full
    // screen, so the window manager's chords (Alt+Tab, Alt+F4) never reach it; a close request
    // from the window manager starts the quit hold instead of quitting; and a window taken out of
    // full screen goes back to it. Signals still end the game at once.
    bool childSafe = false;
    // Brings the window to the front when the process gets raiseSignal() (another start of the
    // game asking for this one).
    bool raiseOnSignal = false;
    RendererChoice renderer = RendererChoice::Auto;
};

// Which renderer suits this machine, and why, decided before any window exists: a machine without
// a GPU render node (or told to draw OpenGL in software) would draw OpenGL with Mesa's software
// rasteriser, which costs far more than SDL's software renderer for the same picture.
// The signal a second start sends the running game to bring its window to the front: a real-time
// signal of the application's own, as every standard one a process can catch ends the game.
int raiseSignal();

struct RendererPick {
    bool software = true;
    std::string why;
};
RendererPick pickRenderer(RendererChoice asked, const char* videoDriver);

// True for an http:// or https:// address with a host part and nothing a browser should not see
// (spaces, control characters).
bool isWebAddress(const std::string& url);

// The exit status of a player whose display server went away mid-game.
inline constexpr int kDisplayLostStatus = 4;

class SdlPlatform final : public engine::Platform {
  public:
    // At most this many presses (mouse button or finger down) reach the game in one frame; more
    // are dropped, so a flood of clicks can neither starve drawing nor pile up bursts.
    static constexpr int kMaxPressesPerFrame = 8;
    // At most this many events are taken in one go; the rest wait for the next.
    static constexpr int kMaxEventsPerTake = 512;
    // In the child-safe mode: how long a close request shows the quit hold for Back to take it
    // up, and how often the window is checked to be still full screen, in seconds.
    static constexpr double kCloseHoldShownSeconds = 1.5;
    static constexpr double kFullscreenCheckSeconds = 0.25;

    // Starts SDL's video and opens the window; check ok(). Fails without a display.
    explicit SdlPlatform(const WindowOptions& options);
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    engine::Size frameSize() const override;
    double now() const override;
    void takeInput(engine::Engine& engine) override;
    bool quitRequested() const override { return quit_; }
    void requestQuit() override { endBecause("the player asked"); }
    bool openURL(const std::string& url) override;

    bool ok() const { return window_ != nullptr && (renderer_ != nullptr || gl_ != nullptr); }
    const std::string& error() const { return error_; }
    engine::Renderer* renderer() {
        return gl_ ? static_cast<engine::Renderer*>(gl_.get()) : painter_.get();
    }
    // The WebGL painter, when the browser build draws with it (null on the desktop, and in a
    // browser without WebGL, where SDL's software renderer draws on a 2D canvas).
    GlPainter* glPainter() { return gl_.get(); }
    SDL_Window* window() const { return window_; }
    // "accelerated" or "software", and SDL's name for the driver.
    std::string rendererDescription() const;
    // One line for the log: the renderer drawing the window and why it was chosen.
    std::string rendererReport() const;
    // The window's size in screen points (the frame size the game is told about).
    engine::Size windowSize() const;
    void toggleFullscreen();
    // Reads pictures from the dense set from now on when the window's drawable is dense enough
    // (a large window, full screen), from the 1x set otherwise; the window's resizes keep it so.
    void choosePictures(engine::Engine& engine) const;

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
    // True while the loop rests on a still, silent screen (steps come a few times a second, in
    // batches): a benchmark of the loop's pacing leaves those steps out.
    bool resting() const { return stillFrames_ >= kRestFrames; }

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
    // The child-safe hold on the window (see WindowOptions::childSafe).
    void closeRequested(engine::Engine& engine);
    void updateKeyboardGrab();
    void keepFullscreen();
    // Once a loop step: a window to bring to the front, a full screen to keep.
    void watchWindowRequests();
    // Ends the loop, keeping the first reason given for the one line that says why.
    void endBecause(std::string reason);
    void reportEnding(engine::Engine& engine);
    PixelRect drawQuitHold(SDL_Renderer* renderer) const;

    std::string error_;
    bool videoStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlRenderer> painter_;
    std::unique_ptr<GlPainter> gl_;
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
    bool backDown_ = false;
    // A close request shows the quit hold for this long (from now() on) unless Back holds it.
    double closeHoldUntil_ = -1;
    // The child-safe mode keeps the window full screen once it has been; checked now and then.
    bool keepFull_ = false;
    double fullCheckedAt_ = 0;
    std::string endReason_;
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
