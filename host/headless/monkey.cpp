/*
 * Feeds the game seeded random touches, Back keys and trips to the background, watches it for
 * faults and keeps a script that plays the same input again. On each frame the runner calls
 * nextInputs() before the game steps and checkFrame() after. Input is planned a gesture at a time,
 * and stepGesture() plays it through send(), which logs a line before handing it over. The log and
 * crash texts are globals because signal handlers must reach them; the constructor fills them and
 * the destructor lets them go. The first fault is final: input stops and the replay is written at
 * once.
 */
#include "host/headless/monkey.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>

#if defined(__GLIBC__)
#include <malloc.h>  // malloc_trim
#endif

#include "engine/core/engine.h"
#include "engine/core/frame.h"
#include "engine/core/sprite.h"
#include "engine/core/text.h"
#include "host/headless/output_folder.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define TINYSTAGE_MONKEY_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TINYSTAGE_MONKEY_SANITIZED 1
#endif
#if defined(TINYSTAGE_MONKEY_SANITIZED)
extern "C" void __sanitizer_set_death_callback(void (*callback)(void));
#endif

namespace {

// The design size that sprite boxes are clipped to and moving fingers are held within.
constexpr float kWidth = 1024;
constexpr float kHeight = 768;

// Far above anything a screen holds, even after an hour of taps on one activity: a count past
// it is growing without bound.
constexpr std::size_t kCeiling = 20000;
// How far the counts on arriving at a screen may rise above the lowest seen there before the
// rise counts as something left behind by earlier visits.
constexpr std::size_t kEntrySlackNodes = 100;
constexpr std::size_t kEntrySlackActions = 100;
constexpr std::size_t kEntrySlackTimers = 20;
constexpr std::size_t kEntrySlackListeners = 10;
// The longest the game may keep every input off while it runs (the loading screen shows 6 s).
constexpr long kInputOffLimitFrames = 30 * 60;

// The replay script as it is made: lines go through a fixed buffer into an unnamed temporary
// file, so memory stays flat however many events are sent, and a crash handler can still write
// out every line sent so far with nothing but system calls. One monkey runs at a time.
struct ReplayLog {
    std::FILE* file = nullptr;  // only its descriptor is used, never its stdio buffer
    // -1 when there is no temporary file; every write then counts as failed.
    int fd = -1;
    char buffer[1 << 16];
    std::size_t pending = 0;
    // Stays set once any bytes are lost, because a script with a hole in it would no longer replay
    // the run.
    bool failed = false;
};
ReplayLog gReplay;

// What the crash handlers write: kept ready beforehand, since a handler may not allocate.
int gCrashFolder = -1;
char gCrashName[256];
// Room for the longest gCrashName (255 characters) with the dot before it and ".tmp-crash" after
// it: 266 and the terminator.
char gCrashTmp[300];
char gCrashHeader[1024];
// Lets only the first caller write: an abort handler and the sanitizer's death callback can both
// run in one crash.
volatile std::sig_atomic_t gCrashWritten = 0;

// Empties the buffer even when the write fails, so later lines still fit; the loss is remembered
// in `failed`. Called from the crash handlers too, so it must stay free of allocation and stdio.
void flushReplay() {
    if (gReplay.pending == 0) return;
    if (gReplay.fd < 0 || !writeAll(gReplay.fd, gReplay.buffer, gReplay.pending))
        gReplay.failed = true;
    gReplay.pending = 0;
}

// Lines keep their order: the buffer is flushed before a line that does not fit, so one longer
// than the whole buffer can go straight to the file behind it.
void appendReplay(const std::string& line) {
    if (gReplay.pending + line.size() > sizeof gReplay.buffer) flushReplay();
    if (line.size() > sizeof gReplay.buffer) {
        if (gReplay.fd < 0 || !writeAll(gReplay.fd, line.data(), line.size()))
            gReplay.failed = true;
        return;
    }
    std::memcpy(gReplay.buffer + gReplay.pending, line.data(), line.size());
    gReplay.pending += line.size();
}

// Runs inside a signal handler: it uses only the texts made ready by the constructor and plain
// system calls. Without a temporary file there is nothing to copy, so it leaves at once.
void writeCrashScript() {
    if (gCrashWritten || gReplay.fd < 0) return;
    gCrashWritten = 1;
    flushReplay();
    const bool ok =
        writeFileFromSignal(gCrashFolder, gCrashName, gCrashTmp, gCrashHeader, gReplay.fd);
    // Arrays rather than pointers, so sizeof gives the length without a call; the 1 taken off
    // below is the terminating zero.
    static const char said[] = "tinystage: monkey: crashed; the replay script is ";
    static const char unsaid[] = "tinystage: monkey: crashed; cannot write the replay script ";
    if (ok) {
        writeAll(2, said, sizeof said - 1);
    } else {
        writeAll(2, unsaid, sizeof unsaid - 1);
    }
    writeAll(2, gCrashName, std::strlen(gCrashName));
    writeAll(2, "\n", 1);
}

// Once the script is out, the default action is put back and the signal raised again, so the
// process still dies of that signal and its parent sees the true cause.
extern "C" void onFatalSignal(int sig) {
    writeCrashScript();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

#if defined(TINYSTAGE_MONKEY_SANITIZED)
// The sanitizer ends the process itself after this returns, so no signal is raised here.
extern "C" void onSanitizerDeath() { writeCrashScript(); }
#endif

// Fatal signals the monkey catches; under the sanitizers their own handlers report memory
// faults (and call back on death), so only an abort is caught here.
#if defined(TINYSTAGE_MONKEY_SANITIZED)
constexpr int kFatalSignals[] = {SIGABRT};
#else
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
#endif

// Seed 7 gives "monkey-7.script". The crash handler and writeReplay() share this name, so a new
// run with the same seed aims at the same file.
std::string defaultScriptPath(std::uint32_t seed) {
    return "monkey-" + std::to_string(seed) + ".script";
}

// Two comment lines that go before the logged input: why the script was written, and the command
// that plays it. The seed is in the command because the game's own random draws depend on it as
// well as on the taps.
std::string replayHeader(std::uint32_t seed, const std::string& path, const std::string& why) {
    // One comment line whatever the reason holds.
    std::string reason = why;
    // A line break in the reason would push the rest of it out of the comment, to be read as a
    // script command.
    std::replace_if(
        reason.begin(), reason.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return "# monkey, --seed " + std::to_string(seed) + ": " + reason +
           "\n# replay: tinystage --headless --script " + path + " --seed " + std::to_string(seed) +
           "\n";
}

// Resident memory in KiB now and at its peak, from /proc; zeros where there is none.
void residentKiB(long& now, long& peak) {
    // Both labels are six characters long, hence the offset; atol skips the blanks after them and
    // stops before the unit. A line that is absent leaves its zero.
    now = peak = 0;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) now = std::atol(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0) peak = std::atol(line.c_str() + 6);
    }
}

// One decimal is all the game gets too, since send() parses this text back: 512.34 is played as
// 512.3 both here and in a replay.
std::string point(float x, float y) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.1f %.1f", static_cast<double>(x), static_cast<double>(y));
    return buf;
}

// Script time of the frame at `now`: whole milliseconds, never after the frame, so the line is
// played on this very frame.
std::string frameTime(double now) {
    // Rounding recovers the whole frame number from `now`; the division below then cuts down,
    // never up. At 60 frames a second frame 100 (1.6667 s) becomes 1666 ms, written "1.666".
    const long frame = std::lround(now * engine::kFramesPerSecond);
    const long ms = frame * 1000 / engine::kFramesPerSecond;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld.%03ld", ms / 1000, ms % 1000);
    return buf;
}

std::string sceneName(const engine::Scene* scene) { return scene ? scene->screenName() : ""; }

// The boxes of the sprites that show in `node`, in design units, clipped to the screen; the
// full-screen pictures are left out (a tap anywhere covers them).
void visibleSprites(const engine::Node* node, std::vector<engine::Rect>& out) {
    // A hidden node hides its children as well, so the whole branch is skipped.
    if (!node->isVisible()) return;
    if (dynamic_cast<const engine::Sprite*>(node)) {
        // A box wholly off the screen comes out of the clipping with a negative width or height
        // and fails the 2-unit test below. The area test drops whatever covers half the screen or
        // more, 393216 square units.
        engine::Rect box = node->nodeToWorldTransform().boxOf(node->contentSize());
        box.minX = std::max(box.minX, 0.0f);
        box.minY = std::max(box.minY, 0.0f);
        box.maxX = std::min(box.maxX, kWidth);
        box.maxY = std::min(box.maxY, kHeight);
        const float area = (box.maxX - box.minX) * (box.maxY - box.minY);
        if (box.maxX - box.minX >= 2 && box.maxY - box.minY >= 2 &&
            area < 0.5f * kWidth * kHeight) {
            out.push_back(box);
        }
    }
    // Children are looked at even when the sprite itself was left out, so buttons on a full-screen
    // background are still found.
    for (const auto& child : node->children()) visibleSprites(child.get(), out);
}

}  // namespace

// The order matters: the log is opened and the crash texts are formatted before the handlers go
// in, since a signal may come right after. The handlers use the output folder's descriptor, so
// that folder must stay open for as long as the monkey lives.
Monkey::Monkey(long events, std::uint32_t seed, const OutputFolder& output)
    : budget_(events),
      seed_(seed),
      state_(0x9E3779B97F4A7C15ull ^ (std::uint64_t{seed} << 17)),
      output_(output) {
    // The file has no name to clean up and goes away when it is closed. Failing to get one does
    // not stop the run; only the replay script is lost.
    gReplay.file = std::tmpfile();
    gReplay.fd = gReplay.file ? fileno(gReplay.file) : -1;
    gReplay.pending = 0;
    gReplay.failed = gReplay.fd < 0;
    if (gReplay.failed)
        std::fputs("tinystage: monkey: no temporary file for the replay script\n", stderr);
    const std::string path = defaultScriptPath(seed);
    gCrashFolder = output.fd();
    std::snprintf(gCrashName, sizeof gCrashName, "%s", path.c_str());
    std::snprintf(gCrashTmp, sizeof gCrashTmp, ".%s.tmp-crash", path.c_str());
    std::snprintf(gCrashHeader, sizeof gCrashHeader, "%s",
                  replayHeader(seed, path, "crashed").c_str());
    gCrashWritten = 0;
    for (int sig : kFatalSignals) std::signal(sig, onFatalSignal);
#if defined(TINYSTAGE_MONKEY_SANITIZED)
    __sanitizer_set_death_callback(onSanitizerDeath);
#endif
}

// The handlers come off first, so that a crash from here on cannot reach for a descriptor that is
// already closed.
Monkey::~Monkey() {
    for (int sig : kFatalSignals) std::signal(sig, SIG_DFL);
#if defined(TINYSTAGE_MONKEY_SANITIZED)
    __sanitizer_set_death_callback(nullptr);
#endif
    gCrashFolder = -1;
    if (gReplay.file) std::fclose(gReplay.file);
    gReplay.file = nullptr;
    gReplay.fd = -1;
    gReplay.pending = 0;
}

// splitmix64: the monkey's own numbers, apart from the game's, so its choices never move the
// game's random draws.
std::uint64_t Monkey::next() {
    // The state moves by a fixed step and only the copy `z` is mixed, so a seed gives one fixed
    // series. Adding, removing or reordering draws anywhere in the monkey changes what an existing
    // seed plays; saved scripts are not affected.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The budget alone is not enough: a gesture under way is finished first, so no finger stays down
// and the game is not left in the background. A run may therefore send a few events more than
// asked.
bool Monkey::done() const { return sent_ >= budget_ && gesture_ == Gesture::None; }

// During a transition two scenes are alive, so the one on its way out counts as well.
bool Monkey::mainScreenShows(engine::Engine& eng) const {
    const engine::Stage& stage = eng.stage();
    return sceneName(stage.runningScene()) == "MainScreen" ||
           sceneName(stage.outgoingScene()) == "MainScreen";
}

// Aims at a visible sprite most of the time and otherwise anywhere on the screen, in tenths of a
// unit with both edges included. With no sprite to aim at, the point is always a free one.
void Monkey::pickPoint(engine::Engine& eng, float& x, float& y) {
    std::vector<engine::Rect> boxes;
    if (const engine::Scene* scene = eng.stage().runningScene()) visibleSprites(scene, boxes);
    if (!boxes.empty() && chance(90)) {
        const engine::Rect& b =
            boxes[static_cast<std::size_t>(below(static_cast<int>(boxes.size())))];
        // Inside the middle of the box, where a picture's hit box surely is.
        const float fx = 0.1f + 0.8f * static_cast<float>(below(1001)) / 1000.0f;
        // The fraction runs from 0.1 to 0.9: in a box from 100 to 200 the point falls between 110
        // and 190.
        const float fy = 0.1f + 0.8f * static_cast<float>(below(1001)) / 1000.0f;
        x = b.minX + fx * (b.maxX - b.minX);
        y = b.minY + fy * (b.maxY - b.minY);
    } else {
        x = static_cast<float>(below(10241)) / 10.0f;
        y = static_cast<float>(below(7681)) / 10.0f;
    }
}

// One " id x y" group for each finger, with the leading blank that sets it off from the verb.
std::string Monkey::fingersText(const std::vector<Finger>& fingers) const {
    std::string text;
    for (const Finger& f : fingers) text += " " + std::to_string(f.id) + " " + point(f.x, f.y);
    return text;
}

void Monkey::send(double now, const std::string& verbAndArgs,
                  std::vector<engine::ScriptCommand>& out) {
    const std::string line = frameTime(now) + " " + verbAndArgs;
    // Read back through the script reader, so the game gets what a replay gives it.
    std::optional<engine::ScriptCommand> cmd;
    // A refused line is neither logged nor counted, and becomes a fault of its own.
    if (const auto error = engine::parseScriptLine(line, sent_ + 1, cmd); error || !cmd) {
        fault(now, "the monkey made a line the script reader refuses: " + line);
        return;
    }
    // Logged before the command is handed over, so that if the game crashes on this input, the
    // input is already in the replay.
    appendReplay(line + "\n");
    ++sent_;
    out.push_back(std::move(*cmd));
    if (sent_ % kMemorySampleEvents == 0) noteMemory();
}

// Keeps a sliding window of samples and, at each tenfold count of events, records their median,
// which a passing spike hardly moves.
void Monkey::noteMemory() {
#if defined(__GLIBC__)
    // What the allocator keeps free goes back first, so the figure is what the run holds.
    malloc_trim(0);
#endif
    long now = 0;
    long peak = 0;
    residentKiB(now, peak);
    if (samples_.size() == kMemoryWindow) samples_.erase(samples_.begin());
    samples_.push_back(now);
    // Tested for equality, and this runs only at multiples of kMemorySampleEvents, so each mark
    // must be such a multiple or it would be passed by and no later one recorded.
    if (sent_ == nextMark_) {
        std::vector<long> sorted = samples_;
        // Only the middle element has to be in its place, so a full sort is not needed. With an
        // even count this takes the upper of the two middle values. It works on a copy because
        // samples_ must keep its order of arrival.
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        memory_.push_back({sent_, sorted[sorted.size() / 2]});
        nextMark_ *= 10;
    }
}

// Plans a gesture without sending anything. Of 100 rolls 55 are taps, 8 fingers together, 8 one by
// one, 14 drags, 6 Back, 2 trips to the background and 7 rests. `waiting_` holds fingers yet to go
// down, `steps_` the lines the gesture will take.
void Monkey::startGesture(engine::Engine& eng) {
    const int roll = below(100);
    down_.clear();
    waiting_.clear();
    // Ids run from 1 to 10 without repeats, so `n` must not pass 10 or the loop would never end;
    // the callers ask for 5 at most.
    auto distinctIds = [this](int n) {
        std::vector<int> ids;
        while (static_cast<int>(ids.size()) < n) {
            const int id = 1 + below(10);
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        }
        return ids;
    };
    if (roll < 55) {
        gesture_ = Gesture::Tap;
        steps_ = 1;
    } else if (roll < 63) {
        gesture_ = Gesture::Together;
        const int n = 2 + below(4);
        for (int id : distinctIds(n)) {
            Finger f{id, 0, 0};
            pickPoint(eng, f.x, f.y);
            waiting_.push_back(f);
        }
        steps_ = 2 + below(4);  // down, some moves, up
    } else if (roll < 71) {
        gesture_ = Gesture::OneByOne;
        const int n = 2 + below(3);
        // The points stay unset until each finger goes down, because an earlier finger may have
        // changed the screen by then.
        for (int id : distinctIds(n)) waiting_.push_back({id, 0, 0});
        // One press and one lift for each finger.
        steps_ = 2 * n;
    } else if (roll < 85) {
        gesture_ = Gesture::Drag;
        const int id = distinctIds(1).front();
        Finger f{id, 0, 0};
        pickPoint(eng, f.x, f.y);
        waiting_.push_back(f);
        pickPoint(eng, dragToX_, dragToY_);
        // From 3 to 14 lines: the press, 1 to 12 moves and the lift.
        steps_ = 3 + below(12);
    } else if (roll < 91) {
        gesture_ = Gesture::Back;
        steps_ = 1;
    } else if (roll < 93) {
        gesture_ = Gesture::Away;
        steps_ = 2;
    } else {
        // A rest: timers, curtains and fades run to their end now and then.
        gesture_ = Gesture::None;
        wait_ = 20 + below(100);
    }
}

// Sends the gesture's next line and sets the wait before the one after. `steps_` is lowered first,
// so below it means the lines still to come after this one, and 0 marks the last.
void Monkey::stepGesture(engine::Engine& eng, double now, std::vector<engine::ScriptCommand>& out) {
    --steps_;
    long gap = 1 + below(4);
    switch (gesture_) {
        case Gesture::Tap: {
            float x = 0, y = 0;
            pickPoint(eng, x, y);
            send(now, "tap " + point(x, y), out);
            // The tap's finger lifts 0.05 s later; the next touch waits for it.
            gap = 4 + below(6);
            break;
        }
        case Gesture::Together:
            if (!waiting_.empty()) {
                down_ = std::move(waiting_);
                // A vector that was moved from may hold anything, and the tests here rely on this
                // one being empty.
                waiting_.clear();
                send(now, "began" + fingersText(down_), out);
            } else if (steps_ > 0) {
                for (Finger& f : down_) {
                    // Each finger wanders up to 40 units either way on each axis, held to the
                    // screen.
                    f.x = std::clamp(f.x + static_cast<float>(below(81) - 40), 0.0f, kWidth);
                    f.y = std::clamp(f.y + static_cast<float>(below(81) - 40), 0.0f, kHeight);
                }
                send(now, "moved" + fingersText(down_), out);
            } else {
                send(now, (chance(80) ? "ended" : "cancelled") + fingersText(down_), out);
                down_.clear();
            }
            break;
        case Gesture::OneByOne:
            if (!waiting_.empty()) {
                Finger f = waiting_.back();
                waiting_.pop_back();
                pickPoint(eng, f.x, f.y);
                down_.push_back(f);
                send(now, "began" + fingersText({f}), out);
            } else if (!down_.empty()) {
                // Fingers lift in a random order, not the one they went down in.
                const std::size_t i =
                    static_cast<std::size_t>(below(static_cast<int>(down_.size())));
                // A copy, since the erase below would leave a reference pointing at another
                // finger.
                const Finger f = down_[i];
                down_.erase(down_.begin() + static_cast<long>(i));
                send(now, (chance(85) ? "ended" : "cancelled") + fingersText({f}), out);
            }
            break;
        case Gesture::Drag: {
            if (!waiting_.empty()) {
                down_ = std::move(waiting_);
                waiting_.clear();
                send(now, "began" + fingersText(down_), out);
                break;
            }
            Finger& f = down_.front();
            if (steps_ > 0) {
                // A step of the way to the drag's end, one frame or a few apart.
                const float share = 1.0f / static_cast<float>(steps_ + 1);
                // Dividing what is left by the steps left makes the moves equal. In a drag of 5
                // lines the three moves take 1/4, 1/3 and 1/2 of the remainder, a quarter of the
                // way each, and the finger lifts at three quarters.
                f.x += (dragToX_ - f.x) * share;
                f.y += (dragToY_ - f.y) * share;
                send(now, "moved" + fingersText(down_), out);
                gap = 1 + below(2);
            } else {
                send(now, (chance(85) ? "ended" : "cancelled") + fingersText(down_), out);
                down_.clear();
            }
            break;
        }
        case Gesture::Back:
            // Back on the main screen would end the game: a tap goes instead.
            if (mainScreenShows(eng)) {
                float x = 0, y = 0;
                pickPoint(eng, x, y);
                send(now, "tap " + point(x, y), out);
                gap = 4 + below(6);
            } else {
                send(now, "key back", out);
            }
            break;
        case Gesture::Away:
            if (steps_ > 0) {
                send(now, "background", out);
                // A stay of up to 90 frames before the game is brought back.
                gap = 1 + below(90);
            } else {
                send(now, "foreground", out);
            }
            break;
        case Gesture::None:
            break;
    }
    // The gesture ends only when no finger is down or waiting, so the next one can reuse any id.
    if (steps_ <= 0 && down_.empty() && waiting_.empty()) {
        gesture_ = Gesture::None;
        gap += below(5);
    }
    wait_ = gap;
}

// Adds one command at most, and none after a fault. The budget is looked at only between gestures,
// never within one.
void Monkey::nextInputs(engine::Engine& eng, double now, std::vector<engine::ScriptCommand>& out) {
    if (!fault_.empty()) return;
    // A wait of 2 set on frame 10 is counted down on frames 11 and 12, and the next line goes out
    // on frame 13.
    if (wait_ > 0) {
        --wait_;
        return;
    }
    if (gesture_ == Gesture::None) {
        if (sent_ >= budget_) return;
        startGesture(eng);
        // The roll was a rest: only the wait was set, and it starts counting on the next frame.
        if (gesture_ == Gesture::None) return;
    }
    stepGesture(eng, now, out);
}

// Returns false from the first fault on, which ends the run. Peaks are taken before any check, so
// the report includes the frame that failed.
bool Monkey::checkFrame(engine::Engine& eng, double now) {
    if (!fault_.empty()) return false;
    ++frames_;
    engine::Stage& stage = eng.stage();
    const Counts counts{eng.liveNodes(), eng.actions().size(), eng.scheduler().size(),
                        eng.events().listenerCount()};
    peakNodes_ = std::max(peakNodes_, counts.nodes);
    peakActions_ = std::max(peakActions_, counts.actions);
    peakTimers_ = std::max(peakTimers_, counts.timers);
    peakListeners_ = std::max(peakListeners_, counts.listeners);
    peakScenes_ = std::max(peakScenes_, stage.sceneCount());

    if (stage.hasEnded())
        return fault(now, "the game ended, though the main screen never had Back");
    // Two is the normal limit: the running scene and, during a transition, the outgoing one.
    if (stage.sceneCount() > 2)
        return fault(now, std::to_string(stage.sceneCount()) + " scenes alive at once");
    if (counts.nodes > kCeiling || counts.actions > kCeiling || counts.timers > kCeiling ||
        counts.listeners > kCeiling) {
        return fault(now, "live counts beyond any screen's: " + std::to_string(counts.nodes) +
                              " nodes, " + std::to_string(counts.actions) + " actions, " +
                              std::to_string(counts.timers) + " timers, " +
                              std::to_string(counts.listeners) + " listeners");
    }

    const engine::Scene* running = stage.runningScene();
    // A change of scene starts a new visit, whose entry counts are taken later, once the
    // transition is over.
    if (running != scene_) {
        scene_ = running;
        screen_ = sceneName(running);
        ++visits_[screen_];
        settled_ = false;
    }
    // The first frame after the fade: the screen alone, before any input reached it.
    if (!settled_ && !stage.inTransition()) {
        settled_ = true;
        // The first visit only stores its counts as the low mark; there is nothing to compare them
        // with yet.
        auto [it, first] = entryLow_.try_emplace(screen_, counts);
        Counts& low = it->second;
        if (!first) {
            // With a low of 200 nodes, 300 still pass and 301 are a fault.
            if (counts.nodes > low.nodes + kEntrySlackNodes ||
                counts.actions > low.actions + kEntrySlackActions ||
                counts.timers > low.timers + kEntrySlackTimers ||
                counts.listeners > low.listeners + kEntrySlackListeners) {
                return fault(
                    now, "arriving at " + screen_ + " finds " + std::to_string(counts.nodes) +
                             " nodes, " + std::to_string(counts.actions) + " actions, " +
                             std::to_string(counts.timers) + " timers, " +
                             std::to_string(counts.listeners) +
                             " listeners; earlier visits found as few as " +
                             std::to_string(low.nodes) + ", " + std::to_string(low.actions) + ", " +
                             std::to_string(low.timers) + ", " + std::to_string(low.listeners));
            }
            // The mark only ever sinks. Were it to follow the latest visit, a leak of a few nodes
            // a visit would never exceed the slack; this way it adds up until it does.
            low = {std::min(low.nodes, counts.nodes), std::min(low.actions, counts.actions),
                   std::min(low.timers, counts.timers), std::min(low.listeners, counts.listeners)};
        }
    }

    if (stage.isAnimating() && !eng.events().isEnabled()) {
        // Only an unbroken stretch counts: one frame with input on, or with the game not
        // animating, starts it again from zero.
        if (++inputOffFrames_ > kInputOffLimitFrames)
            return fault(now, "input has been off for 30 s on " + screen_);
    } else {
        inputOffFrames_ = 0;
    }
    return true;
}

// Always returns false, so that checkFrame() can return it directly. A non-empty `fault_` is also
// the mark that a fault happened, so `why` must never be empty.
bool Monkey::fault(double now, const std::string& why) {
    if (!fault_.empty()) return false;
    fault_ = why;
    std::fprintf(stderr, "tinystage: monkey: fault at %.3f s with --seed %u: %s\n", now,
                 static_cast<unsigned>(seed_), engine::printable(why).c_str());
    writeReplay(now, why);
    return false;
}

void Monkey::interrupted(double now, const char* signalName) {
    if (!fault_.empty()) return;  // the fault's replay is written already
    writeReplay(now, std::string("interrupted by ") + signalName);
}

// Adds the closing line to the log itself, so a script written later by writeRequestedScript()
// ends with it too.
void Monkey::writeReplay(double now, const std::string& why) {
    // The replay ends on the frame the run ended on.
    appendReplay(frameTime(now) + " quit\n");
    const std::string path = defaultScriptPath(seed_);
    const std::string where = output_.folder() == "." ? path : output_.folder() + "/" + path;
    if (writeScript(output_, path, replayHeader(seed_, path, why)))
        std::fprintf(stderr, "tinystage: monkey: the replay script is %s\n",
                     engine::printable(where).c_str());
    else
        std::fprintf(stderr, "tinystage: monkey: cannot write the replay script %s\n",
                     engine::printable(where).c_str());
}

// Copies the log from its start without using it up, so the same run can be written to several
// places. The flush comes first because it brings in the latest lines and may itself set `failed`.
bool Monkey::writeScript(const OutputFolder& folder, const std::string& name,
                         const std::string& header) const {
    flushReplay();
    if (gReplay.failed) return false;
    std::string why;
    return folder.write(name, header, gReplay.fd, why, OutputFolder::Replace::AnyPlainFile);
}

// Does nothing when the variable is unset or empty. The path is split at its last slash, which
// stays with the folder: "a/b.script" gives "a/" and "b.script", and "/b.script" still gives the
// root folder.
void Monkey::writeRequestedScript() const {
    const char* path = std::getenv("TINYSTAGE_MONKEY_SCRIPT");
    if (!path || !*path) return;
    const std::string full = path;
    const std::size_t slash = full.rfind('/');
    const OutputFolder folder(slash == std::string::npos ? "." : full.substr(0, slash + 1));
    const std::string name = slash == std::string::npos ? full : full.substr(slash + 1);
    const std::string why = fault_.empty() ? "no fault" : fault_;
    if (writeScript(folder, name, replayHeader(seed_, full, why)))
        std::fprintf(stderr, "tinystage: monkey: the script is %s\n",
                     engine::printable(full).c_str());
    else
        std::fprintf(stderr, "tinystage: monkey: cannot write the script %s\n",
                     engine::printable(full).c_str());
}

void Monkey::report(std::FILE* out, double now, double wallSeconds) const {
    std::fprintf(out, "monkey: seed %u\n", static_cast<unsigned>(seed_));
    std::fprintf(out, "monkey: events %ld in %ld frames, simulated %.1f s (%.2f h), wall %.1f s\n",
                 sent_, frames_, now, now / 3600, wallSeconds);
    std::fprintf(out, "monkey: screens visited:");
    // An empty name stands for frames on which no scene was running.
    for (const auto& [name, count] : visits_)
        std::fprintf(out, " %s %ld", name.empty() ? "(none)" : name.c_str(), count);
    std::fprintf(out, "\n");
    std::fprintf(
        out, "monkey: peak live nodes %zu, actions %zu, timers %zu, listeners %zu, scenes %zu\n",
        peakNodes_, peakActions_, peakTimers_, peakListeners_, peakScenes_);
    long resident = 0;
    long peak = 0;
    residentKiB(resident, peak);
    std::fprintf(out, "monkey: resident memory %ld KiB at the end, %ld at the peak\n", resident,
                 peak);
    // Memory is flat per event: what a run holds comes from the screens, not from its length.
    if (!memory_.empty()) {
        // Figures that keep rising from one mark to the next would mean the run holds on to memory
        // for each event.
        std::fprintf(out,
                     "monkey: resident KiB, the median of the last %zu samples (one every %ld "
                     "events), by events sent:",
                     kMemoryWindow, kMemorySampleEvents);
        for (const MemoryMark& m : memory_) std::fprintf(out, " %ld: %ld", m.events, m.residentKiB);
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "monkey: %s\n",
                 fault_.empty() ? "no fault" : ("FAULT: " + engine::printable(fault_)).c_str());
}
