// The recording backend's platform: a frame size chosen by the test or the runner, a simulated
// clock the caller moves, scripted input delivered when it falls due, and every address the game
// asks to open kept in a list instead of reaching a browser.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/backends/recording/recent.h"
#include "engine/backends/recording/script.h"
#include "engine/core/platform.h"

namespace engine {

class RecordingPlatform final : public Platform {
  public:
    explicit RecordingPlatform(Size frame = {1024, 768}) : frame_(frame) {}

    Size frameSize() const override { return frame_; }
    void setFrameSize(Size frame) { frame_ = frame; }
    double now() const override { return now_; }
    // Seconds since launch; the caller moves the clock before each step.
    void setNow(double seconds) { now_ = seconds; }

    // Delivers every scripted line due by now(), in script order; a tap's lift goes before any
    // line of a later or equal time. Screenshots and dumps are kept for after the frame's draw
    // (captures()). Nothing is delivered once a quit line has run.
    void takeInput(Engine& engine) override;
    bool quitRequested() const override { return quit_; }
    void requestQuit() override { quit_ = true; }
    bool openURL(const std::string& url) override;

    // The script to play; replaces what is left of the last one.
    void play(std::vector<ScriptCommand> commands);
    // A checked script (checkScript()), read a line at a time as its lines fall due.
    void play(ScriptReader script);
    // A line made during the run (the monkey's), fed before the step that takes it. What was
    // delivered is dropped first, so an hour of input never piles up.
    void feed(ScriptCommand cmd);
    // The screenshot and dump lines of the last takeInput, to be done once the frame is drawn.
    const std::vector<ScriptCommand>& captures() const { return afterDraw_; }
    // Every line delivered and every finger lifted: nothing is left for the script to do.
    bool finished() const { return !upcoming() && nextLift_ >= lifts_.size(); }

    // The latest addresses asked for: at least the last `window` (kRecentCalls unless set;
    // recent.h).
    const std::vector<std::string>& urls() const { return urls_; }
    void setCallWindow(std::size_t window) { window_ = window > 0 ? window : 1; }
    void clearUrls() { urls_.clear(); }

  private:
    struct Lift {
        double time;
        Touch touch;
    };
    void liftTaps(Engine& engine, double upTo);
    void run(Engine& engine, const ScriptCommand& cmd);
    // The next line to deliver, from the list or the reader; null when there is none.
    const ScriptCommand* upcoming() const;
    void delivered();

    Size frame_;
    double now_ = 0;
    bool quit_ = false;
    std::vector<ScriptCommand> commands_;
    std::size_t next_ = 0;
    // The reader's next line, read ahead to see when it falls due.
    mutable ScriptReader reader_;
    mutable std::optional<ScriptCommand> readAhead_;
    // Lifts keep the order of their taps, since script times never decrease; the ones done are
    // dropped in bulk, so taking a lift costs the same however many wait.
    std::vector<Lift> lifts_;
    std::size_t nextLift_ = 0;
    std::vector<ScriptCommand> afterDraw_;
    std::vector<std::string> urls_;
    std::size_t window_ = kRecentCalls;
};

}  // namespace engine
