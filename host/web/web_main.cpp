// The browser's entry points, called by the page (page.js): assets as they arrive, the launch in
// real time or on a script's simulated clock, the page's life (hidden, shown, Back) and what the
// tests read. The game runs one frame step per animation frame; nothing here loops. A still
// screen rests as on the desktop: no animation frames are asked for, a timer looks a few times a
// second, and input or an arriving file wakes it at once; a silent game suspends its sound.
#include <SDL.h>
#include <SDL_mixer.h>
#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/backends/recording/trace_writer.h"
#include "engine/backends/sdl/audio.h"
#include "engine/backends/sdl/host.h"
#include "engine/backends/sdl/platform.h"
#include "engine/backends/sdl/sound_edit.h"
#include "engine/core/engine.h"
#include "engine/core/frame.h"
#include "engine/core/input.h"
#include "engine/core/language.h"
#include "game/AppSettings.h"
#include "host/common/headless_runner.h"
#include "host/common/settings.h"
#include "host/common/sound_levels.h"
#include "host/common/start.h"
#include "host/web/web_files.h"

namespace {

// Web Audio asks the page's main thread for each buffer: a shorter one than the desktop's, on a
// thread that also draws, would run dry. 1024 frames is 21 ms at 48 kHz. The page may ask for
// another power of two (bench/web_line measures each).
constexpr int kAudioBufferFrames = 1024;
// More steps than this in one animation frame and the page was stalled: start afresh.
constexpr int kMaxStepsPerAnimationFrame = 4;
// Where the page puts the script it fetched.
constexpr const char* kScriptPath = "/run.script";
// The canvas's backing store is its CSS size times the device pixel ratio, sharp on every screen,
// but at most this many pixels (2048 x 2048): a large screen at a high ratio would otherwise
// paint (and keep) tens of megabytes a frame for a difference no one sees.
constexpr double kMaxCanvasPixels = 2048.0 * 2048.0;
constexpr const char* kCanvas = "#canvas";
// Steps in a row that painted nothing, with the sound at rest, before the loop rests; and how
// often a resting loop looks for due steps (the desktop's figures).
constexpr int kRestFrames = 30;
constexpr double kRestWaitSeconds = 0.25;
// Nothing heard for this long and the page suspends its sound: the browser's audio thread and
// the buffer requests on the page's thread stop until the next sound.
constexpr double kSoundRestSeconds = 1.0;
// A resting loop woken by its timer runs the steps owed back to back, but never more than this
// many (a throttled timer in a background tab): past it the game starts afresh from now.
constexpr int kMaxOwedSteps = 120;

// Sizes the canvas's backing store to its CSS size times the device pixel ratio (within
// kMaxCanvasPixels), as the page's layout, a rotation or a zoom leave it; checked every animation
// frame, which costs three calls to the page. SDL sets the canvas's size itself when the window
// is resized: that too leaves the canvas cleared, and is put right here. Returns the backing
// store's size.
std::pair<int, int> fitCanvas(engine::sdl::GlPainter* gl) {
    static double lastW = -1, lastH = -1, lastRatio = -1;
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double ratio = emscripten_get_device_pixel_ratio();
    int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    if (static_cast<double>(w) * h > kMaxCanvasPixels) {
        const double f = std::sqrt(kMaxCanvasPixels / (static_cast<double>(w) * h));
        w = std::max(1, static_cast<int>(w * f));
        h = std::max(1, static_cast<int>(h * f));
    }
    int haveW = 0, haveH = 0;
    emscripten_get_canvas_element_size(kCanvas, &haveW, &haveH);
    const bool moved = cssW != lastW || cssH != lastH || ratio != lastRatio;
    if (haveW != w || haveH != h) emscripten_set_canvas_element_size(kCanvas, w, h);
    if ((moved || haveW != w || haveH != h) && gl) gl->exposed();
    lastW = cssW;
    lastH = cssH;
    lastRatio = ratio;
    return {w, h};
}

// The picture set for the canvas as it is now sized (the page downloads the same one).
void choosePictures(engine::Engine& engine, engine::sdl::GlPainter* gl) {
    if (!gl) return;  // SDL's 2D canvas keeps the window's size: the 1x set
    const auto [w, h] = fitCanvas(gl);
    engine.images().setDense(engine::wantsDensePictures(w, h));
}

// clang-format off
EM_JS(int, pageAudioBufferFrames, (int fallback), {
    const n = Module.audioBufferFrames;
    return n >= 256 && n <= 16384 && (n & (n - 1)) == 0 ? n : fallback;
});
EM_JS(void, pageFirstFrame, (), { if (Module.onFirstFrame) Module.onFirstFrame(); });
EM_JS(void, pageSoundRest, (int resting), { if (Module.onSoundRest) Module.onSoundRest(resting); });
EM_JS(void, pageGameEnded, (), { if (Module.onGameEnded) Module.onGameEnded(); });
EM_JS(void, pageScriptDone, (int code), { if (Module.onScriptDone) Module.onScriptDone(code); });
EM_JS(int, pageScreenshot, (const char* path), {
    if (!Module.onScreenshot) return 0;
    Module.onScreenshot(UTF8ToString(path));
    return 1;
});
// The page's settings, for whoever serves it: settings.json beside the page (its text as the page
// fetched it), then the settings keys in the page address's query, each as the lines of a settings
// file ("key = value"), or 0 when there is none. A settings.json that is not a JSON object comes back as one line "!why".
EM_JS(char*, pageSettings, (int fromQuery), {
    var keys = ["kiosk", "fullscreen", "store", "video", "music-volume", "effects-volume", "mute",
                "language", "store-url"];
    var cr = String.fromCharCode(13);
    var lf = String.fromCharCode(10);
    var flat = function(v) { return String(v).split(cr).join(" ").split(lf).join(" "); };
    var line = function(k, v) {
        if (v === true) v = "yes";
        if (v === false) v = "no";
        return flat(k) + " = " + flat(v) + lf;
    };
    var text = "";
    if (fromQuery) {
        var query = new URLSearchParams(location.search);
        keys.forEach(function(k) { if (query.has(k)) text += line(k, query.get(k)); });
        if (!text) return 0;
    } else {
        // Fetched by the page before the launch (page.js), never here: a synchronous request
        // would stall the page.
        var body = Module.tinystageSettingsText;
        if (typeof body !== "string") return 0;
        try {
            var o = JSON.parse(body);
            if (o === null || typeof o !== "object" || Array.isArray(o)) {
                text = "!not a JSON object";
            } else {
                Object.keys(o).forEach(function(k) { text += line(k, o[k]); });
            }
        } catch (e) {
            text = "!not JSON: " + e.message;
        }
    }
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// clang-format on

// settings.json, then the query, over the defaults; each problem is one line on the console and
// the rest still applies.
Settings readPageSettings() {
    Settings settings;
    std::vector<std::string> problems;
    for (const int fromQuery : {0, 1}) {
        char* text = pageSettings(fromQuery);
        if (!text) continue;
        const std::string name = fromQuery ? "the page's query" : "settings.json";
        if (text[0] == '!') {
            problems.push_back(name + ": " + (text + 1) + ", not read");
        } else {
            readSettingsText(text, name, settings, problems);
        }
        std::free(text);
    }
    for (const std::string& p : problems) std::fprintf(stderr, "[settings] %s\n", p.c_str());
    return settings;
}

// The language the page chose from the browser's (navigator.languages) among those the build
// has, and downloads the files of: malloc'ed, "" when the page names none.
// clang-format off
EM_JS(char*, pageLanguage, (), { return stringToNewUTF8(Module.tinystageLanguage || ""); });
// clang-format on
std::string chosenLanguage() {
    char* code = pageLanguage();
    std::string out = code ? code : "";
    std::free(code);
    return out;
}

// The assets outlive every session: they arrive before the launch and go on arriving after it.
web::WebFileAccess& files() {
    static web::WebFileAccess store;
    return store;
}

engine::sdl::WindowOptions windowOptions(const Settings& settings = {}) {
    engine::sdl::WindowOptions w;
    w.title = "TinyStage";
    // The child-safe mode: nothing opens outside the game, and Escape held is the way out.
    if (!settings.storeOpen || settings.kiosk) w.openInBrowser = false;
    if (settings.kiosk) w.quitHoldSeconds = kKioskQuitHoldSeconds;
    return w;
}

// The game in real time: SDL's window on the page's canvas, its mixer on Web Audio, stepped at
// the animation interval from the browser's animation frames.
class RealTime {
  public:
    RealTime(bool trace, const Settings& settings)
        : settings_(settings),
          platform_(windowOptions(settings)),
          audio_(engine::sdl::openAudioDevice(pageAudioBufferFrames(kAudioBufferFrames))) {
        // The child-safe mode shows no video either.
        addGameHostMethods(host_, settings.videoOn && !settings.kiosk);
        if (trace) writer_.emplace(stdout);
        const float music = settings.mute ? 0.0f : static_cast<float>(settings.musicVolume) / 100;
        const float effects =
            settings.mute ? 0.0f : static_cast<float>(settings.effectsVolume) / 100;
        if (music < 1 || effects < 1) {
            levels_ = std::make_unique<SoundLevels>(*audio_, music, effects);
            audio_->setFiles(&files_);
        }
        engine_ = std::make_unique<engine::Engine>(
            engine::Backends{platform_.renderer(), levels_ ? levels_.get() : audio_.get(), &host_,
                             writer_ ? &*writer_ : nullptr, &platform_, &files_});
        if (!language_.note.empty()) engine_->log().write("language", language_.note);
    }
    ~RealTime() { engine_->setApplication(nullptr); }
    RealTime(const RealTime&) = delete;
    RealTime& operator=(const RealTime&) = delete;

    bool ok() const { return platform_.ok(); }
    const std::string& error() const { return platform_.error(); }

    void launch() {
        // SDL reports the window's making (the renderer's GL context hides and shows it again);
        // taken before there is a game, they are not taken for a trip to the background.
        platform_.takeInput(*engine_);
        start_ = platform_.now();
        next_ = start_;
        choosePictures(*engine_, platform_.glPainter());
        if (!settings_.storeUrl.empty()) appSettings().storeUrl = settings_.storeUrl;
        // Back on the main screen leaves the game running; Escape held ends it.
        engine_->stage().holdEnd(settings_.kiosk);
        app_ = startGame(*engine_, platform_.frameSize());
    }

    // One animation frame of the browser: the steps that fell due since the last one (one, at
    // 60 Hz). False once the game has ended.
    bool animationFrame() {
        const double interval = engine::kAnimationInterval;
        double t = platform_.now();
        // A display a little faster than 60 Hz must not make two steps of one frame now and then.
        if (t + interval / 2 < next_) return true;
        if (engine::sdl::GlPainter* gl = platform_.glPainter()) {
            const auto [w, h] = fitCanvas(gl);
            // Pictures read from now on follow a canvas grown or shrunk past the threshold.
            engine_->images().setDense(engine::wantsDensePictures(w, h));
        }
        for (int n = 0; n < kMaxStepsPerAnimationFrame && t + interval / 2 >= next_; ++n) {
            if (!step(t)) return false;
            next_ += interval;
            t = platform_.now();
        }
        next_ = engine::nextStepDue(next_, t, interval);
        if (!firstFrameDrawn_) {
            firstFrameDrawn_ = true;
            pageFirstFrame();
        }
        if (stillSteps_ >= kRestFrames) rest();
        return true;
    }

    // The resting loop's look: the steps owed since, back to back (they show nothing), and on
    // with the animation frames if one of them paints or sounds. False once the game has ended.
    bool restTimer() {
        restTimer_ = 0;
        if (!resting_) return true;
        const double interval = engine::kAnimationInterval;
        double t = platform_.now();
        for (int n = 0; t + interval / 2 >= next_; ++n) {
            if (n == kMaxOwedSteps) {
                next_ = t;
                break;
            }
            if (!step(t)) return false;
            next_ += interval;
            if (stillSteps_ == 0) {
                // Something moved or sounded: on from here rather than race through what is owed.
                wake(true);
                return true;
            }
            t = platform_.now();
        }
        restTimer_ = emscripten_set_timeout(&RealTime::onRestTimer, kRestWaitSeconds * 1000, this);
        return true;
    }

    // Ends a rest: animation frames again from the next one. With `dropOwed` (input, a file, a
    // step that moved), the steps owed for the rest are let go.
    void wake(bool dropOwed) {
        if (!resting_) return;
        resting_ = false;
        stillSteps_ = 0;
        if (restTimer_) emscripten_clear_timeout(restTimer_);
        restTimer_ = 0;
        if (dropOwed) next_ = platform_.now();
        emscripten_resume_main_loop();
    }

    bool resting() const { return resting_; }
    bool soundResting() const { return soundResting_; }
    // Steps taken, those that painted, and rests begun, for tests and benchmarks.
    long steps() const { return steps_; }
    long paintedSteps() const { return paintedSteps_; }
    long rests() const { return rests_; }

    // Input that arrived between animation frames, taken at once so that a tap sounds without
    // waiting for the next frame, and the page going hidden pauses the sound before it freezes.
    void takeInput() {
        wake(true);
        const double t = platform_.now();
        setTraceTime(t);
        platform_.takeInput(*engine_);
        watchSound(t);
    }

    void back() {
        wake(true);
        const double t = platform_.now();
        setTraceTime(t);
        engine_->events().dispatchKey(engine::kKeyBack, true);
        engine_->events().dispatchKey(engine::kKeyBack, false);
        watchSound(t);
    }

    // The page handed over files (or gave up on some): what stood in for them is read again.
    void filesArrived() {
        wake(true);
        engine_->images().filesArrived();
        if (auto* sdl = dynamic_cast<engine::sdl::SdlAudioDevice*>(audio_.get()))
            sdl->filesArrived();
        watchSound(platform_.now());
    }

    engine::sdl::GlPainter* glPainter() { return platform_.glPainter(); }

    // Milliseconds of quiet at the start of effect `name`: as SDL2_mixer's decoder gives it
    // (`raw`), or as the game's audio device plays it, read off the mixer's channel. Stops every
    // effect first, so that the one playing is the one measured.

    double effectLeadMs(const std::string& name, bool raw) {
        int rate = 0;
        Uint16 format = 0;
        int channels = 0;
        if (!Mix_QuerySpec(&rate, &format, &channels) || format != AUDIO_S16SYS) return -1;
        Mix_HaltChannel(-1);
        Mix_Chunk* chunk = nullptr;
        int playing = -1;
        if (raw) {
            engine::Bytes bytes;
            std::string why;
            if (!files().read(name, engine::kMaxSoundFileBytes, bytes, why)) return -1;
            chunk =
                Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
        } else {
            audio_->playEffect(name, false, 1.0f, 0.0f, 1.0f);
            for (int c = 0; c < Mix_AllocateChannels(-1) && playing < 0; ++c)
                if (Mix_Playing(c)) playing = c;
            if (playing >= 0) chunk = Mix_GetChunk(playing);
        }
        if (!chunk) return -1;
        const std::size_t frames = chunk->alen / (2 * static_cast<std::size_t>(channels));
        const std::size_t lead =
            engine::sdl::quietLeadFrames(reinterpret_cast<const std::int16_t*>(chunk->abuf), frames,
                                         channels, static_cast<std::size_t>(rate));
        if (raw) Mix_FreeChunk(chunk);
        if (playing >= 0) Mix_HaltChannel(playing);
        return 1000.0 * static_cast<double>(lead) / rate;
    }

  private:
    void setTraceTime(double t) {
        if (writer_) writer_->setTime(t - start_);
    }

    // One frame step at time `t`, counted still when it painted nothing with the sound at rest.
    // Without WebGL there is no telling what a frame painted, and the loop never rests.
    bool step(double t) {
        setTraceTime(t);
        if (!engine::stepFrame(*engine_)) return false;
        ++steps_;
        watchSound(platform_.now());
        engine::sdl::GlPainter* gl = platform_.glPainter();
        const bool painted = !gl || gl->paintedPixels() > 0;
        if (painted) ++paintedSteps_;
        stillSteps_ = !painted && soundResting_ ? stillSteps_ + 1 : 0;
        return true;
    }

    void rest() {
        if (resting_) return;
        resting_ = true;
        ++rests_;
        emscripten_pause_main_loop();
        restTimer_ = emscripten_set_timeout(&RealTime::onRestTimer, kRestWaitSeconds * 1000, this);
    }

    static void onRestTimer(void* self);

    // Whether anything is to be heard: music or an effect playing and not paused. The mixer runs
    // on this thread here, so its state is read directly.
    static bool soundHeard() {
        int rate = 0, channels = 0;
        Uint16 format = 0;
        if (!Mix_QuerySpec(&rate, &format, &channels)) return false;
        return (Mix_PlayingMusic() && !Mix_PausedMusic()) || Mix_Playing(-1) > Mix_Paused(-1);
    }

    // Called whenever the game may have played or stopped a sound: a sound wakes the page's
    // sound at once (in the same task as the tap that played it), and kSoundRestSeconds of
    // quiet suspends it.
    void watchSound(double t) {
        if (soundHeard()) {
            quietSince_ = -1;
            if (soundResting_) {
                soundResting_ = false;
                pageSoundRest(0);
            }
            return;
        }
        if (quietSince_ < 0) quietSince_ = t;
        if (!soundResting_ && t - quietSince_ >= kSoundRestSeconds) {
            soundResting_ = true;
            pageSoundRest(1);
        }
    }

    Settings settings_;
    // Declared before the engine, which must not outlive its backends.
    engine::sdl::SdlPlatform platform_;
    std::unique_ptr<engine::AudioDevice> audio_;
    std::unique_ptr<SoundLevels> levels_;
    engine::sdl::SdlHostBridge host_;
    // The browser has no locale variables of its own: the page's choice is the one value.
    engine::LanguageChoice language_ = engine::chooseLanguage(chosenLanguage(), nullptr);
    engine::LanguageFileAccess files_{files(), language_.code};
    std::optional<engine::TraceWriter> writer_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<GameApp> app_;
    double start_ = 0;
    double next_ = 0;
    bool firstFrameDrawn_ = false;
    int stillSteps_ = 0;
    bool resting_ = false;
    long restTimer_ = 0;
    double quietSince_ = -1;
    bool soundResting_ = false;
    long steps_ = 0;
    long paintedSteps_ = 0;
    long rests_ = 0;
};

std::unique_ptr<RealTime> g_realTime;

void endGame() {
    emscripten_cancel_main_loop();
    g_realTime.reset();
    pageGameEnded();
}

void RealTime::onRestTimer(void* self) {
    if (g_realTime.get() != self) return;
    if (!g_realTime->restTimer()) endGame();
}

void animationFrame() {
    if (!g_realTime || g_realTime->animationFrame()) return;
    endGame();
}

// A runner script on the simulated clock, exactly as the desktop's headless runner plays it (it
// is that runner), with the script's screenshots taken off the canvas.
int runScripted(bool trace, std::uint32_t seed, double until) {
    Options options;
    options.headless = true;
    options.script = kScriptPath;
    options.trace = trace ? "-" : "";
    options.seed = seed;
    options.language = chosenLanguage();
    if (until >= 0) options.until = until;
    engine::sdl::SdlPlatform canvas(windowOptions());
    HeadlessBackends backends;
    backends.files = &files();
    if (engine::sdl::GlPainter* gl = canvas.glPainter()) {
        const auto [w, h] = fitCanvas(gl);
        backends.densePictures = engine::wantsDensePictures(w, h);
    }
    if (canvas.ok()) {
        backends.screenshot = [&canvas](const engine::DrawList& frame, const std::string& path) {
            canvas.renderer()->render(frame);
            return pageScreenshot(path.c_str()) != 0;
        };
    } else {
        std::fprintf(stderr, "tinystage: no canvas to take screenshots on (%s)\n",
                     canvas.error().c_str());
        backends.screenshot = [](const engine::DrawList&, const std::string&) { return false; };
    }
    const int code = runHeadless(options, backends);
    std::fflush(stdout);
    return code;
}

}  // namespace

extern "C" {

// Takes asset `name`: `size` bytes at `data`, malloc'ed by the page and freed here.
EMSCRIPTEN_KEEPALIVE void tinystage_web_add_asset(const char* name, std::uint8_t* data, int size) {
    engine::Bytes bytes(data, data + (size > 0 ? size : 0));
    std::free(data);
    files().add(name, std::move(bytes));
    if (g_realTime) g_realTime->filesArrived();
}

// The page could not download asset `name`: the game treats it as missing from now on.
EMSCRIPTEN_KEEPALIVE void tinystage_web_asset_lost(const char* name) {
    files().lost(name);
    if (g_realTime) g_realTime->filesArrived();
}

// Starts the game: with `scripted`, plays the script the page wrote to /run.script to its end
// (or to `until` seconds when that is not negative) and reports the exit status to the page;
// otherwise runs in real time from the page's animation frames.
EMSCRIPTEN_KEEPALIVE void tinystage_web_launch(int scripted, int trace, std::uint32_t seed,
                                               double until) {
    if (scripted) {
        pageScriptDone(runScripted(trace != 0, seed, until));
        return;
    }
    g_realTime = std::make_unique<RealTime>(trace != 0, readPageSettings());
    if (!g_realTime->ok()) {
        std::fprintf(stderr, "tinystage: cannot draw on the page: %s\n",
                     g_realTime->error().c_str());
        g_realTime.reset();
        pageGameEnded();
        return;
    }
    g_realTime->launch();
    emscripten_set_main_loop(animationFrame, 0, 0);
}

EMSCRIPTEN_KEEPALIVE void tinystage_web_take_input() {
    if (g_realTime) g_realTime->takeInput();
}

// Input the game takes at its next step (a key, the pointer moving, the page resized): a resting
// loop goes back to animation frames at once.
EMSCRIPTEN_KEEPALIVE void tinystage_web_wake() {
    if (g_realTime) g_realTime->wake(true);
}

// For tests and benchmarks: "steps painted rests resting sound-resting", the counts since the
// launch and the state now; an empty string without a game in real time.
EMSCRIPTEN_KEEPALIVE const char* tinystage_web_rest_stats() {
    static std::string line;
    line = g_realTime ? std::to_string(g_realTime->steps()) + " " +
                            std::to_string(g_realTime->paintedSteps()) + " " +
                            std::to_string(g_realTime->rests()) + " " +
                            (g_realTime->resting() ? "1" : "0") + " " +
                            (g_realTime->soundResting() ? "1" : "0")
                      : std::string();
    return line.c_str();
}

// The browser's Back: the game's Back key, pressed and released.
EMSCRIPTEN_KEEPALIVE void tinystage_web_back() {
    if (g_realTime) g_realTime->back();
}

// For tests: 1 while music plays, 2 while it is paused, 0 without music.
EMSCRIPTEN_KEEPALIVE int tinystage_web_music_state() {
    if (!Mix_PlayingMusic()) return 0;
    return Mix_PausedMusic() ? 2 : 1;
}

// For tests: how many effects are sounding (playing and not paused).
EMSCRIPTEN_KEEPALIVE int tinystage_web_effects_sounding() {
    return Mix_Playing(-1) - Mix_Paused(-1);
}

// For tests and benchmarks: what the last frame painted with WebGL, as "rectangles pixels
// draws", or an empty string when the game does not draw with WebGL.
EMSCRIPTEN_KEEPALIVE const char* tinystage_web_paint_stats() {
    static std::string line;
    engine::sdl::GlPainter* gl = g_realTime ? g_realTime->glPainter() : nullptr;
    line = gl ? std::to_string(gl->paintedRects()) + " " + std::to_string(gl->paintedPixels()) +
                    " " + std::to_string(gl->drawCalls())
              : std::string();
    return line.c_str();
}

// For tests: how many times the WebGL context came back after the browser took it away; -1 when
// the game does not draw with WebGL.
EMSCRIPTEN_KEEPALIVE int tinystage_web_gl_restores() {
    engine::sdl::GlPainter* gl = g_realTime ? g_realTime->glPainter() : nullptr;
    return gl ? gl->restores() : -1;
}

// For tests: the quiet lead-in of an effect in milliseconds, as decoded (`raw`) or as the game
// plays it; -1 when it cannot be measured (no game, no such sound).
EMSCRIPTEN_KEEPALIVE double tinystage_web_effect_lead_ms(const char* name, int raw) {
    return g_realTime ? g_realTime->effectLeadMs(name, raw != 0) : -1;
}
}
