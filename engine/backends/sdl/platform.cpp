#include "engine/backends/sdl/platform.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(TINYSTAGE_XLIB)
#include <X11/Xlib.h>
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif
#if !defined(__EMSCRIPTEN__)
#include <unistd.h>
#endif
#if defined(SDL_VIDEO_DRIVER_X11)
#include <poll.h>
#endif
#if !defined(__EMSCRIPTEN__)
#include <signal.h>
#endif

#include "engine/backends/sdl/audio.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/frame.h"

namespace engine::sdl {

bool isWebAddress(const std::string& url) {
    std::string lower(url.size(), '\0');
    std::transform(url.begin(), url.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::size_t rest = 0;
    if (lower.rfind("https://", 0) == 0) {
        rest = 8;
    } else if (lower.rfind("http://", 0) == 0) {
        rest = 7;
    } else {
        return false;
    }
    if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#')
        return false;
    return std::none_of(url.begin(), url.end(),
                        [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

namespace {

bool isSet(const char* name) {
    const char* v = SDL_getenv(name);
    return v && *v && SDL_strcmp(v, "0") != 0 && SDL_strcasecmp(v, "false") != 0;
}

// The first GPU device node found, or empty: a DRM render node, or NVIDIA's own device.
std::string gpuNode() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return entry.path().string();
    }
    if (std::filesystem::exists("/dev/nvidia0", ec)) return "/dev/nvidia0";
    return {};
}

int renderDriverNamed(const char* name) {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && SDL_strcmp(info.name, name) == 0)
            return i;
    }
    return -1;
}

#if !defined(__EMSCRIPTEN__)
// Which signal asked to quit, for the line that says why the game ended. SDL turns SIGTERM and
// SIGINT into its quit event with a handler of its own; ours notes the signal and hands it on.
volatile sig_atomic_t quitSignal = 0;
struct sigaction sdlTerm {};
struct sigaction sdlInt {};

void noteQuitSignal(int sig) {
    quitSignal = sig;
    const struct sigaction& next = sig == SIGTERM ? sdlTerm : sdlInt;
    if (!(next.sa_flags & SA_SIGINFO) && next.sa_handler != SIG_DFL && next.sa_handler != SIG_IGN)
        next.sa_handler(sig);
}

volatile sig_atomic_t raiseAsked = 0;
struct sigaction beforeRaise {};
void noteRaise(int) { raiseAsked = 1; }

void watchRaiseSignal() {
    struct sigaction ours {};
    ours.sa_handler = noteRaise;
    sigemptyset(&ours.sa_mask);
    sigaction(raiseSignal(), &ours, &beforeRaise);
}
void unwatchRaiseSignal() { sigaction(raiseSignal(), &beforeRaise, nullptr); }
bool takeRaise() {
    if (raiseAsked == 0) return false;
    raiseAsked = 0;
    return true;
}

void watchQuitSignals() {
    struct sigaction ours {};
    ours.sa_handler = noteQuitSignal;
    sigemptyset(&ours.sa_mask);
    sigaction(SIGTERM, &ours, &sdlTerm);
    sigaction(SIGINT, &ours, &sdlInt);
}

void unwatchQuitSignals() {
    sigaction(SIGTERM, &sdlTerm, nullptr);
    sigaction(SIGINT, &sdlInt, nullptr);
}

std::string quitEventReason() {
    if (quitSignal == SIGTERM) return "SIGTERM";
    if (quitSignal == SIGINT) return "SIGINT";
    return "the desktop session asked";
}
#else
void watchRaiseSignal() {}
void unwatchRaiseSignal() {}
bool takeRaise() { return false; }
void watchQuitSignals() {}
void unwatchQuitSignals() {}
std::string quitEventReason() { return "the page asked"; }
#endif

}  // namespace

#if !defined(__EMSCRIPTEN__)
int raiseSignal() { return SIGRTMIN + 1; }
#else
int raiseSignal() { return 0; }
#endif

RendererPick pickRenderer(RendererChoice asked, const char* videoDriver) {
    if (const char* forced = SDL_getenv("TINYSTAGE_RENDERER"); forced && *forced) {
        if (SDL_strcasecmp(forced, "software") == 0) return {true, "TINYSTAGE_RENDERER=software"};
        if (SDL_strcasecmp(forced, "accelerated") == 0)
            return {false, "TINYSTAGE_RENDERER=accelerated"};
    }
    if (asked == RendererChoice::Software) return {true, "asked for"};
    if (asked == RendererChoice::Accelerated) return {false, "asked for"};
    if (videoDriver &&
        (SDL_strcmp(videoDriver, "dummy") == 0 || SDL_strcmp(videoDriver, "offscreen") == 0)) {
        return {true, std::string("SDL's ") + videoDriver + " video driver has no OpenGL"};
    }
    if (isSet("LIBGL_ALWAYS_SOFTWARE"))
        return {true, "LIBGL_ALWAYS_SOFTWARE is set, so OpenGL would be drawn by the processor"};
    if (const char* gallium = SDL_getenv("GALLIUM_DRIVER");
        gallium && (SDL_strcmp(gallium, "llvmpipe") == 0 || SDL_strcmp(gallium, "softpipe") == 0)) {
        return {true, std::string("GALLIUM_DRIVER=") + gallium +
                          ", so OpenGL would be drawn by the processor"};
    }
    const std::string node = gpuNode();
    if (node.empty()) {
        return {true,
                "no GPU render node under /dev/dri, so OpenGL would be drawn by the processor"};
    }
    return {false, "a GPU drives " + node};
}

namespace {

#if defined(SDL_VIDEO_DRIVER_X11) && defined(TINYSTAGE_XLIB)
// Xlib calls this when the connection breaks (the X server killed, the session ended) and exits
// after it with a message of its own; nothing can be drawn or read any more, so the game ends
// here, with one line that says why and the status the manual gives for it.
extern "C" int onDisplayLost(Display*) {
    static const char line[] = "tinystage: the X server went away; the game ends\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line, sizeof line - 1);
    ::_exit(kDisplayLostStatus);
}

// A request the X server refuses (a window the window manager has just unmapped or replaced, a
// focus on a window not yet viewable) ends the program in Xlib's own handler, and in the one SDL
// puts before it. The connection is still good and the next frame asks again, so a child-safe
// game goes on: the first few are said, the rest pass in silence.
extern "C" int onRequestRefused(Display*, XErrorEvent* e) {
    static int said = 0;
    if (said >= 5) return 0;
    ++said;
    char line[128];
    const int n = std::snprintf(line, sizeof line,
                                "tinystage: the X server refused a request (error %d, request "
                                "%d.%d); the game goes on\n",
                                e->error_code, e->request_code, e->minor_code);
    if (n <= 0) return 0;
    [[maybe_unused]] const ssize_t w =
        ::write(STDERR_FILENO, line, std::min(sizeof line - 1, static_cast<std::size_t>(n)));
    return 0;
}
#endif

void watchForLostDisplay([[maybe_unused]] SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(TINYSTAGE_XLIB)
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (SDL_GetWindowWMInfo(window, &wm) && wm.subsystem == SDL_SYSWM_X11) {
        XSetIOErrorHandler(onDisplayLost);
        XSetErrorHandler(onRequestRefused);
    }
#endif
}

// SDL ends the loop with a quit of its own when the Wayland compositor's connection breaks; that
// quit is told from a user's by the connection's error, read through the library SDL loaded (so
// the game links nothing of Wayland's), and said as the X server's loss is.
void endIfWaylandWentAway([[maybe_unused]] SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_WAYLAND) && !defined(__EMSCRIPTEN__)
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!window || !SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_WAYLAND) return;
    void* library = ::dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!library) return;
    using GetError = int (*)(struct wl_display*);
    const auto getError = reinterpret_cast<GetError>(::dlsym(library, "wl_display_get_error"));
    const bool gone = getError && getError(wm.info.wl.display) != 0;
    ::dlclose(library);
    if (!gone) return;
    static const char line[] = "tinystage: the Wayland compositor went away; the game ends\n";
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line, sizeof line - 1);
    ::_exit(kDisplayLostStatus);
#endif
}

}  // namespace

SdlPlatform::SdlPlatform(const WindowOptions& options) : options_(options) {
    // A finger must not also arrive as a mouse click: it is a touch of its own.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // A child's first tap on a window that is behind another should still play.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SDL grabs the pointer on every press and lets go on every release, each a round trip to
    // the X server that a flood of clicks turns into seconds; X already holds the pointer for the
    // window while a button is down, so the release still comes back here.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, "TinyStage");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Closing the window is a request the loop answers (at once, or with the child-safe hold),
    // not a quit SDL sends on its own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // SDL lets Alt+Tab minimise a full-screen window that holds the keyboard.
    if (options.childSafe) SDL_SetHint(SDL_HINT_ALLOW_ALT_TAB_WHILE_GRABBED, "0");

    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = SDL_GetError();
        return;
    }
    videoStarted_ = true;
    watchQuitSignals();
    if (options.raiseOnSignal) watchRaiseSignal();
    // SDL falls back to drawing into memory when there is no display; a player without a screen
    // is of no use, unless someone asked for that driver by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (!asked || !*asked) &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0 ||
         SDL_strcmp(driver, "evdev") == 0)) {
        error_ = "no display";
        return;
    }
    pick_ = pickRenderer(options.renderer, driver);
    // The window is made for the renderer it gets: SDL would otherwise destroy a window made
    // without OpenGL and map a new one for its OpenGL renderer, a flash on every start.
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (pick_.software) {
        // The window surface as the X server's own image, not a texture of an OpenGL renderer.
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    } else {
        // The context SDL's OpenGL renderer asks for, so it keeps the window it is given.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        flags |= SDL_WINDOW_OPENGL;
    }
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!window_) {
        error_ = SDL_GetError();
        return;
    }
#if defined(__EMSCRIPTEN__)
    // The page's canvas takes one kind of context for good, so the choice is made here, once:
    // WebGL where the browser has it, else SDL's software renderer on a 2D context.
    if (const char* forced = SDL_getenv("TINYSTAGE_RENDERER");
        !forced || SDL_strcasecmp(forced, "software") != 0) {
        std::string why;
        gl_ = GlPainter::create("#canvas", why);
        std::fprintf(stderr, "tinystage: drawing with %s\n",
                     gl_ ? gl_->description().c_str()
                         : ("SDL's software renderer on a 2D canvas: " + why).c_str());
        if (gl_) return;
    }
#endif
    // No vsync: the loop paces its own frames, and a present that blocks until the next vertical
    // blank (or SDL's simulated one on the software renderer) would hold back every tap that
    // arrives meanwhile by up to a whole frame.
    if (!pick_.software) {
        const int gl = renderDriverNamed("opengl");
        renderer_ = SDL_CreateRenderer(window_, gl, SDL_RENDERER_ACCELERATED);
        if (!renderer_) {
            pick_ = {true, std::string("the accelerated renderer failed: ") + SDL_GetError()};
            SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
        }
    }
    if (!renderer_) {
        renderer_ = SDL_CreateRenderer(window_, renderDriverNamed("software"), 0);
    }
    if (!renderer_) {
        error_ = SDL_GetError();
        return;
    }
    SDL_RenderSetVSync(renderer_, 0);
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (SDL_GetWindowWMInfo(window_, &wm) && wm.subsystem == SDL_SYSWM_X11)
        displayFd_ = ConnectionNumber(wm.info.x11.display);
#endif
    watchForLostDisplay(window_);
    painter_ = std::make_unique<SdlRenderer>(renderer_, window_);
    if (options.quitHoldSeconds > 0)
        painter_->setOverlay([this](SDL_Renderer* r) { return drawQuitHold(r); });
    // No screen saver over a game that shows (SDL's default, unless the user's environment asks
    // for one); it may start while the game is paused in the background.
    if (!SDL_GetHintBoolean(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, SDL_FALSE)) SDL_DisableScreenSaver();
    updatePointer();
    keepFull_ = options.childSafe && options.fullscreen;
    updateKeyboardGrab();
}

SdlPlatform::~SdlPlatform() {
    // The painter goes before the SDL renderer whose textures it hands out.
    painter_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) {
        unwatchQuitSignals();
        if (options_.raiseOnSignal) unwatchRaiseSignal();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Also closes what SDL opened on the side (its session-bus link, for one).
    SDL_Quit();
}

void SdlPlatform::choosePictures(engine::Engine& engine) const {
    int w = 0;
    int h = 0;
    if (window_) SDL_GetWindowSizeInPixels(window_, &w, &h);
    engine.images().setDense(engine::wantsDensePictures(w, h));
}

std::string SdlPlatform::rendererDescription() const {
    SDL_RendererInfo info{};
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) return "none";
    std::string d = (info.flags & SDL_RENDERER_ACCELERATED) ? "accelerated" : "software";
    d += " (";
    d += info.name ? info.name : "?";
    if (info.flags & SDL_RENDERER_PRESENTVSYNC) d += ", vsync";
    d += ")";
    return d;
}

std::string SdlPlatform::rendererReport() const {
    std::string line = "drawing with the " + rendererDescription() + " renderer";
    if (renderer_ && !pick_.software) {
        line += ": " + pick_.why + " (TINYSTAGE_RENDERER=software draws without OpenGL)";
    } else if (renderer_) {
        line += " to the window surface, without OpenGL: " + pick_.why +
                " (TINYSTAGE_RENDERER=accelerated asks for OpenGL)";
    }
    return line;
}

engine::Size SdlPlatform::windowSize() const {
    int w = 0;
    int h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

engine::Size SdlPlatform::frameSize() const {
    return options_.frame ? *options_.frame : windowSize();
}

double SdlPlatform::now() const {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

bool SdlPlatform::openURL(const std::string& url) {
    if (!isWebAddress(url)) return false;
    if (!options_.openInBrowser) return true;
    // SDL hands the address to the desktop's opener directly, never through a shell.
    return SDL_OpenURL(url.c_str()) == 0;
}

void SdlPlatform::toggleFullscreen() {
    if (!window_) return;
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    updatePointer();
}

void SdlPlatform::updatePointer() {
    if (!window_ || !options_.hidePointerInFullscreen) return;
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_ShowCursor(full ? SDL_DISABLE : SDL_ENABLE);
}

double SdlPlatform::quitHoldProgress() const {
    if (holdStart_ < 0 || options_.quitHoldSeconds <= 0) return 0;
    return std::min(1.0, (now() - holdStart_) / options_.quitHoldSeconds);
}

void SdlPlatform::checkQuitHold(engine::Engine& /*engine*/) {
    if (quit_ || holdStart_ < 0) return;
    // A close request's bar goes again unless Back is held before it runs out.
    if (!backDown_ && now() > closeHoldUntil_) {
        holdStart_ = -1;
        return;
    }
    if (quitHoldProgress() < 1) return;
    char why[64];
    std::snprintf(why, sizeof why, "Back held for %g s", options_.quitHoldSeconds);
    endBecause(why);
}

void SdlPlatform::endBecause(std::string reason) {
    if (endReason_.empty()) endReason_ = std::move(reason);
    quit_ = true;
}

void SdlPlatform::reportEnding(engine::Engine& engine) {
    const std::string why = !endReason_.empty() ? endReason_
                            : engine.stage().hasEnded()
                                ? std::string("the game ended (Back on the main screen)")
                                : std::string("the game's loop stopped");
    engine.log().write("sdl", "quitting: " + why);
}

void SdlPlatform::closeRequested(engine::Engine& engine) {
    if (!options_.childSafe || options_.quitHoldSeconds <= 0) {
        endBecause("the window was closed");
        return;
    }
    // Alt+F4, a close button or a taskbar's close: the same adult's hold as Back, shown for a
    // moment; a child's click goes nowhere.
    const bool shown = holdStart_ >= 0;
    if (!shown) holdStart_ = now();
    closeHoldUntil_ = now() + kCloseHoldShownSeconds;
    if (!shown) engine.log().write("sdl", "asked to close: hold Back to quit");
}

void SdlPlatform::updateKeyboardGrab() {
    if (!window_ || !options_.childSafe) return;
    const Uint32 flags = SDL_GetWindowFlags(window_);
    const bool full = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    if (full != ((flags & SDL_WINDOW_KEYBOARD_GRABBED) != 0))
        SDL_SetWindowKeyboardGrab(window_, full ? SDL_TRUE : SDL_FALSE);
}

void SdlPlatform::watchWindowRequests() {
    if (options_.raiseOnSignal && takeRaise() && window_) {
        if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
        SDL_ShowWindow(window_);
        SDL_RaiseWindow(window_);
    }
    keepFullscreen();
}

void SdlPlatform::keepFullscreen() {
    if (!keepFull_ || !window_) return;
    const double t = now();
    if (t - fullCheckedAt_ < kFullscreenCheckSeconds) return;
    fullCheckedAt_ = t;
    // Minimised (a taskbar, the window manager's menu): the desktop would be the child's.
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) {
        SDL_RestoreWindow(window_);
        SDL_RaiseWindow(window_);
    }
    // A window manager can take the window out of full screen without SDL noticing (its flag
    // stays set): the window is then smaller than its display.
    SDL_Rect bounds{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return;
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (full && w >= bounds.w && h >= bounds.h) return;
    if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN))
        SDL_RestoreWindow(window_);
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    updatePointer();
    updateKeyboardGrab();
}

PixelRect SdlPlatform::drawQuitHold(SDL_Renderer* r) const {
    const double progress = quitHoldProgress();
    if (progress <= 0) return {};
    // A band across the top of the window that fills from the left; the game goes on under it.
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    const int band = std::max(12, h / 24);
    const int inset = band / 4;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 170);
    const SDL_Rect back{0, 0, w, band};
    SDL_RenderFillRect(r, &back);
    SDL_SetRenderDrawColor(r, 255, 214, 0, 255);
    const SDL_Rect fill{inset, inset, static_cast<int>((w - 2 * inset) * progress),
                        band - 2 * inset};
    SDL_RenderFillRect(r, &fill);
    return {0, 0, w, band};
}

void SdlPlatform::touch(engine::Engine& engine, engine::TouchPhase phase, int id,
                        engine::Vec2 windowPoint) {
    const engine::Vec2 at = engine.stage().viewToDesign(windowPoint, windowSize());
    engine.events().dispatchTouches(phase, {engine::Touch{id, at}});
}

void SdlPlatform::cancelTouches(engine::Engine& engine) {
    // Touches still down when the window loses the user end as cancelled, never as taps.
    std::vector<engine::Touch> open;
    if (mouseDown_) open.push_back({0, {}});
    for (const auto& [finger, id] : fingers_) open.push_back({id, {}});
    mouseDown_ = false;
    fingers_.clear();
    if (!open.empty()) engine.events().dispatchTouches(engine::TouchPhase::Cancelled, open);
}

void SdlPlatform::updateBackground(engine::Engine& engine) {
    const bool background = minimized_ || hidden_ || unfocused_;
    if (background == background_) return;
    background_ = background;
    engine::Application* app = engine.application();
    if (!SDL_GetHintBoolean(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, SDL_FALSE)) {
        if (background) {
            SDL_EnableScreenSaver();
        } else {
            SDL_DisableScreenSaver();
        }
    }
    if (background) {
        // A key held when the window lost the user is not held any more.
        holdStart_ = -1;
        backDown_ = false;
        cancelTouches(engine);
        if (app) app->applicationDidEnterBackground();
    } else if (app) {
        app->applicationWillEnterForeground();
    }
}

void SdlPlatform::reportLatency() {
    if (!probe_ || probeStart_ == 0) return;
    const std::uint64_t hit = probe_->probeHit();
    if (hit == 0) return;
    if (probeReport_) {
        probeReport_(probeStart_, hit);
        probe_->finishProbe();
        probeStart_ = 0;
        return;
    }
    const double ms = static_cast<double>(hit - probeStart_) * 1000.0 /
                      static_cast<double>(SDL_GetPerformanceFrequency());
    std::fprintf(stderr,
                 "tinystage: tap to first audible sample: %.1f ms (the press waited %u ms in SDL's "
                 "queue before that)\n",
                 ms, probeQueued_);
    probe_->finishProbe();
    probeStart_ = 0;
}

namespace {

bool isBackKey(SDL_Keycode k) {
    return k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK;
}

}  // namespace

void SdlPlatform::handle(engine::Engine& engine, const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            endIfWaylandWentAway(window_);
            endBecause(quitEventReason());
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (!allowPress(engine)) break;
            if (probe_) {
                probeStart_ = SDL_GetPerformanceCounter();
                probeQueued_ = SDL_GetTicks() - e.button.timestamp;
                probe_->armProbe();
            }
            mouseDown_ = true;
            touch(engine, engine::TouchPhase::Began, 0,
                  {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            touch(engine, engine::TouchPhase::Moved, 0,
                  {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                !mouseDown_)
                break;
            mouseDown_ = false;
            touch(engine, engine::TouchPhase::Ended, 0,
                  {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const engine::Size win = windowSize();
            const engine::Vec2 p{e.tfinger.x * win.width, e.tfinger.y * win.height};
            const std::int64_t finger = static_cast<std::int64_t>(e.tfinger.fingerId);
            auto it = fingers_.find(finger);
            if (e.type == SDL_FINGERDOWN) {
                if (it == fingers_.end() && !allowPress(engine)) break;
                if (it == fingers_.end()) it = fingers_.emplace(finger, nextFingerId_++).first;
                touch(engine, engine::TouchPhase::Began, it->second, p);
            } else if (it != fingers_.end()) {
                const int id = it->second;
                if (e.type == SDL_FINGERUP) fingers_.erase(it);
                touch(
                    engine,
                    e.type == SDL_FINGERUP ? engine::TouchPhase::Ended : engine::TouchPhase::Moved,
                    id, p);
            }
            if (fingers_.empty()) nextFingerId_ = 1;
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keycode key = e.key.keysym.sym;
            const bool pressed = e.type == SDL_KEYDOWN;
            if (key == SDLK_F11) {
                if (pressed && !e.key.repeat && !options_.childSafe) toggleFullscreen();
                break;
            }
            if (e.key.repeat) break;
            if (isBackKey(key) && options_.quitHoldSeconds > 0) {
                backDown_ = pressed;
                // A hold a close request started goes on from when it started.
                if (!pressed) {
                    holdStart_ = -1;
                } else if (holdStart_ < 0) {
                    holdStart_ = now();
                }
            }
            engine.events().dispatchKey(isBackKey(key) ? engine::kKeyBack : static_cast<int>(key),
                                        pressed);
            break;
        }
        case SDL_AUDIODEVICEREMOVED:
            // Only an output this process opened is ever reported removed: the mixer's.
            if (!e.adevice.iscapture && audio_ && audio_->deviceLost())
                engine.log().write("sdl", "the sound output went away: playing on silently");
            break;
        case SDL_AUDIODEVICEADDED:
            if (!e.adevice.iscapture && audio_ && audio_->deviceBack())
                engine.log().write("sdl", "a sound output is back: sound again");
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    closeRequested(engine);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimized_ = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    minimized_ = false;
                    break;
                case SDL_WINDOWEVENT_HIDDEN:
                    hidden_ = true;
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                    hidden_ = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    unfocused_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    unfocused_ = false;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // The display lost what the window showed, and an unchanged frame sends
                    // nothing: show it all again. A stopped loop draws nothing by itself.
                    if (painter_) painter_->exposed();
                    if (!gl_) choosePictures(engine);
                    if (!engine.stage().isAnimating() && painter_)
                        painter_->render(engine.stage().drawList());
                    break;
                default:
                    break;
            }
            updatePointer();
            updateBackground(engine);
            updateKeyboardGrab();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            hidden_ = true;
            updateBackground(engine);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            hidden_ = false;
            updateBackground(engine);
            break;
        default:
            break;
    }
}

bool SdlPlatform::allowPress(engine::Engine& engine) {
    const long frame = engine.stage().frame();
    if (frame != pressFrame_) {
        pressFrame_ = frame;
        pressesThisFrame_ = 0;
    }
    return ++pressesThisFrame_ <= kMaxPressesPerFrame;
}

void SdlPlatform::takeInput(engine::Engine& engine) {
    // Right after the loop's wait came back empty, SDL has just read all the window system had:
    // only what other threads queue since is left, and asking the window system again (a few
    // system calls) would find nothing.
    const bool justAsked = std::exchange(justAsked_, false);
    SDL_Event event;
    for (int n = 0; n < kMaxEventsPerTake && !quit_; ++n) {
        const bool got =
            justAsked ? SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0
                      : SDL_PollEvent(&event) != 0;
        if (!got) break;
        handle(engine, event);
    }
    // Hosts that step frames themselves (the browser) have no loop here to watch the hold.
    checkQuitHold(engine);
}

void SdlPlatform::handlePendingInput(engine::Engine& engine) {
    // Taken while a frame is painted: touches and mouse buttons, wherever they wait in the queue.
    // Keys (F11 resizes the window) and window events (a repaint, the background) stay queued for
    // the next take, which is never more than a frame away; a quit is noted at once, so the frame
    // under way is the last.
    SDL_PumpEvents();
    if (SDL_HasEvent(SDL_QUIT)) endBecause(quitEventReason());
    SDL_Event event;
    for (int n = 0; n < kMaxEventsPerTake && !quit_; ++n) {
        if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEWHEEL) <= 0 &&
            SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FINGERDOWN, SDL_FINGERMOTION) <= 0)
            break;
        handle(engine, event);
    }
}

bool SdlPlatform::waitEvent(SDL_Event& event, int timeoutMs) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (displayFd_ >= 0) {
        // SDL's own wait reads the X server's input (a few system calls each time) three times
        // before it sleeps; once is enough, as nothing reads the connection between that and
        // the sleep. A signal ends the sleep too, and the reading after it turns it into a quit.
        SDL_PumpEvents();
        if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return true;
        pollfd display{displayFd_, POLLIN, 0};
        if (poll(&display, 1, timeoutMs) == 0) return false;
        SDL_PumpEvents();
        return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
    }
#endif
    return SDL_WaitEventTimeout(&event, timeoutMs) != 0;
}

void SdlPlatform::run(engine::Engine& engine) {
    engine::Stage& stage = engine.stage();
    const bool oncePerFrame = inputTiming_ == InputTiming::OncePerFrame;
    if (painter_) {
        if (oncePerFrame) {
            painter_->setPaintBreak({});
        } else {
            painter_->setPaintBreak([this, &engine] { handlePendingInput(engine); });
        }
    }
    double next = now() + stage.animationInterval();
    while (!quit_ && !stage.hasEnded()) {
        checkQuitHold(engine);
        if (quit_) break;
        watchWindowRequests();
        const double interval = stage.animationInterval();
        const double t = now();
        if (stage.isAnimating() && t >= next) {
            const bool resting = stillFrames_ >= kRestFrames;
            // The step takes the input first, so a late frame never leaves input waiting.
            const bool goOn = engine::stepFrame(engine);
            if (frameHook_) frameHook_();
            if (!goOn) break;
            const bool still = painter_ && painter_->paintedPixels() == 0 &&
                               (!audio_ || audio_->resting() || audio_->outputLost());
            stillFrames_ = still && !oncePerFrame ? stillFrames_ + 1 : 0;
            if (resting && still) {
                // Catching up the steps owed for the rest, back to back: they show nothing.
                next += interval;
            } else if (resting) {
                // Something moved or sounded as the rest ended: on from here rather than race
                // through what is owed.
                next = t + interval;
            } else {
                next = engine::nextStepDue(next + interval, t, interval);
            }
            reportLatency();
            continue;
        }
        // Sleep until the next frame is due or an event comes; a stopped loop only waits. A
        // screen where nothing has moved or sounded for a while is looked at a few times a
        // second (its timers then fire a little late), and at once on input.
        int timeoutMs = 100;
        const bool resting = stillFrames_ >= kRestFrames;
        if (stage.isAnimating()) {
            timeoutMs = std::max(
                0, static_cast<int>(std::ceil(
                       ((resting ? next - interval + kRestWaitSeconds : next) - t) * 1000.0)));
        }
        if (oncePerFrame && stage.isAnimating()) {
            // Events wait in SDL's queue until the step takes them.
            SDL_Delay(static_cast<Uint32>(std::max(0, timeoutMs - 1)));
            continue;
        }
        SDL_Event event;
        if (waitEvent(event, timeoutMs)) {
            if (resting) {
                // Input ends the rest: the next step comes at once, with what is owed let go.
                stillFrames_ = 0;
                next = now();
            }
            handle(engine, event);
            takeInput(engine);
        } else {
            justAsked_ = true;  // the wait's last step reads the window system's input
        }
        reportLatency();
        if (!stage.isAnimating()) next = now() + stage.animationInterval();
    }
    // The break holds on to `engine`; a repaint after the loop must not call into it.
    if (painter_) painter_->setPaintBreak({});
    reportEnding(engine);
}

}  // namespace engine::sdl
