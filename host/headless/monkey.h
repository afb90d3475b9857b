// The monkey: seeded random input for the headless runner, the way a child bangs on a tablet (taps
// on what shows, several fingers at once or one after another, drags, cancelled touches, Back,
// trips to the background), a few frames apart so fades, timers and curtains are always mid-way.
// It watches the engine's live counts and the stage after every frame, and on a fault writes the
// runner script that replays the run exactly.
//
// Every event is made as a script line first and read back by the script reader, so what the game
// receives is exactly what `--script` gives it on a replay with the same --seed.
//
// The game's one way out is Back on the main screen; the monkey never sends Back while the main
// screen shows (the e2e cases cover that ending), so a run that ends by itself is a fault.
//
// The replay script is written on a fault, a crash or an interruption (SIGTERM, SIGINT) to
// monkey-SEED.script in the runner's output folder, and at the end of every run to
// $TINYSTAGE_MONKEY_SCRIPT when that is set (the path is printed on stderr). Its lines go to an
// unnamed temporary file as they are made, so the monkey's memory stays flat however long it
// plays.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/backends/recording/script.h"

namespace engine {
class Engine;
}
class OutputFolder;

class Monkey {
  public:
    // Exit status of a run that found a fault.
    static constexpr int kFaultStatus = 3;

    // `output` is where the replay scripts go; it must outlive the monkey.
    Monkey(long events, std::uint32_t seed, const OutputFolder& output);
    ~Monkey();
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    // The input of the frame at `now` (seconds since launch), after the clock has advanced and
    // before anything is delivered; each command is already recorded in the replay script.
    void nextInputs(engine::Engine& eng, double now, std::vector<engine::ScriptCommand>& out);
    // Checks the engine after the frame at `now`; false once a fault is found (it is reported
    // and the replay script written).
    bool checkFrame(engine::Engine& eng, double now);
    // Every event sent and every finger lifted.
    bool done() const;

    // The run was stopped at `now` by the signal named: the replay script is written.
    void interrupted(double now, const char* signalName);
    // The run's figures: seed, events, simulated time, screens, peaks and resident memory.
    void report(std::FILE* out, double now, double wallSeconds) const;
    // Writes the replay script on demand when $TINYSTAGE_MONKEY_SCRIPT asks for it.
    void writeRequestedScript() const;

  private:
    struct Finger {
        int id;
        float x, y;
    };
    enum class Gesture { None, Tap, Together, OneByOne, Drag, Back, Away };

    void send(double now, const std::string& verbAndArgs, std::vector<engine::ScriptCommand>& out);
    void startGesture(engine::Engine& eng);
    void stepGesture(engine::Engine& eng, double now, std::vector<engine::ScriptCommand>& out);
    bool mainScreenShows(engine::Engine& eng) const;
    void pickPoint(engine::Engine& eng, float& x, float& y);
    std::string fingersText(const std::vector<Finger>& fingers) const;
    bool fault(double now, const std::string& why);
    // The replay script so far, ended by a quit at `now`, as monkey-SEED.script.
    void writeReplay(double now, const std::string& why);
    bool writeScript(const OutputFolder& folder, const std::string& name,
                     const std::string& header) const;
    void noteMemory();

    std::uint64_t next();
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }

    long budget_;
    std::uint32_t seed_;
    std::uint64_t state_;
    long sent_ = 0;
    long wait_ = 0;  // frames until the next line
    Gesture gesture_ = Gesture::None;
    int steps_ = 0;  // lines left in the gesture
    std::vector<Finger> down_;
    std::vector<Finger> waiting_;  // fingers of a one-by-one gesture not yet down
    float dragToX_ = 0, dragToY_ = 0;
    const OutputFolder& output_;

    // Figures.
    long frames_ = 0;
    const void* scene_ = nullptr;
    std::string screen_;
    bool settled_ = false;
    std::map<std::string, long> visits_;
    std::size_t peakNodes_ = 0, peakActions_ = 0, peakTimers_ = 0, peakListeners_ = 0;
    std::size_t peakScenes_ = 0;
    struct Counts {
        std::size_t nodes, actions, timers, listeners;
    };
    std::map<std::string, Counts> entryLow_;  // the lowest counts seen on arriving at a screen
    long inputOffFrames_ = 0;
    std::string fault_;
    // Resident memory in KiB, sampled every kMemorySampleEvents events; at 10^4, 10^5, ...
    // events the median of the last kMemoryWindow samples is kept, so that marks far apart
    // compare like with like whatever screen shows at the moment of the mark.
    static constexpr long kMemorySampleEvents = 1000;
    static constexpr std::size_t kMemoryWindow = 50;
    struct MemoryMark {
        long events;
        long residentKiB;
    };
    std::vector<long> samples_;  // the last kMemoryWindow, oldest first
    std::vector<MemoryMark> memory_;
    long nextMark_ = 10000;
};
