/*
 * Plays a script against a clock that the caller moves. Each takeInput delivers the lines that
 * have fallen due, lifts the fingers of earlier taps in time order, and sets captures aside for
 * after the draw. Lines come from the list first, then from the reader.
 */
#include "engine/backends/recording/platform.h"

#include "engine/core/application.h"
#include "engine/core/engine.h"

namespace engine {

namespace {
// Script times and frame times are both decimal fractions in binary; this keeps a line written
// for 1.05 s on the frame that shows 1.05 s.
constexpr double kDueSlack = 1e-9;
}  // namespace

// Clearing readAhead_ keeps a line already read from the old script out of the new one. Pending
// lifts stay, so a finger still down is lifted.
void RecordingPlatform::play(std::vector<ScriptCommand> commands) {
    commands_ = std::move(commands);
    next_ = 0;
    reader_ = ScriptReader();
    readAhead_.reset();
    afterDraw_.clear();
}

void RecordingPlatform::play(ScriptReader script) {
    play(std::vector<ScriptCommand>{});
    reader_ = std::move(script);
}

const ScriptCommand* RecordingPlatform::upcoming() const {
    if (next_ < commands_.size()) return &commands_[next_];
    if (!readAhead_) {
        ScriptCommand cmd;
        if (reader_.next(cmd)) readAhead_ = std::move(cmd);
    }
    return readAhead_ ? &*readAhead_ : nullptr;
}

// Tests the same condition as upcoming(), so it drops the line that upcoming() returned; that
// pointer must not be used afterwards.
void RecordingPlatform::delivered() {
    if (next_ < commands_.size()) {
        ++next_;
    } else {
        readAhead_.reset();
    }
}

void RecordingPlatform::feed(ScriptCommand cmd) {
    // Fed before the step that takes it, so the last step's captures have been done.
    afterDraw_.clear();
    // The list is emptied only once all of it is delivered; lines still waiting keep their place
    // ahead of the new one.
    if (next_ >= commands_.size()) {
        commands_.clear();
        next_ = 0;
    }
    commands_.push_back(std::move(cmd));
}

bool RecordingPlatform::openURL(const std::string& url) {
    urls_.push_back(url);
    keepRecent(urls_, window_);
    return true;
}

void RecordingPlatform::takeInput(Engine& engine) {
    afterDraw_.clear();
    while (!quit_) {
        const ScriptCommand* cmd = upcoming();
        if (!cmd || cmd->time > now_ + kDueSlack) break;
        // Lifts due by this line's time go first, so a late step that covers several lines still
        // sends events in order.
        liftTaps(engine, cmd->time);
        run(engine, *cmd);
        delivered();
    }
    // Catches lifts that fall due after the last delivered line but within this step.
    if (!quit_) liftTaps(engine, now_);
}

void RecordingPlatform::liftTaps(Engine& engine, double upTo) {
    while (nextLift_ < lifts_.size() && lifts_[nextLift_].time <= upTo + kDueSlack) {
        const Touch touch = lifts_[nextLift_++].touch;
        engine.events().dispatchTouches(TouchPhase::Ended, {touch});
    }
    if (nextLift_ == lifts_.size()) {
        lifts_.clear();
        nextLift_ = 0;
    }
}

void RecordingPlatform::run(Engine& engine, const ScriptCommand& cmd) {
    using Verb = ScriptCommand::Verb;
    switch (cmd.verb) {
        case Verb::Tap:
            engine.events().dispatchTouches(TouchPhase::Began, cmd.touches);
            // Only the first touch gets a lift, so a tap line must hold at least one. The lift
            // counts from the line's time, not from now_, and so does not depend on the frame
            // rate.
            lifts_.push_back({cmd.time + kTapSeconds, cmd.touches.front()});
            break;
        case Verb::Touches:
            engine.events().dispatchTouches(cmd.phase, cmd.touches);
            break;
        case Verb::Key:
            engine.events().dispatchKey(cmd.keyCode, true);
            engine.events().dispatchKey(cmd.keyCode, false);
            break;
        case Verb::Background:
            if (Application* app = engine.application()) app->applicationDidEnterBackground();
            break;
        case Verb::Foreground:
            if (Application* app = engine.application()) app->applicationWillEnterForeground();
            break;
        // The frame is not drawn yet, so these wait in captures() until the next takeInput clears
        // them.
        case Verb::Screenshot:
        case Verb::Dump:
            afterDraw_.push_back(cmd);
            break;
        case Verb::Quit:
            quit_ = true;
            break;
    }
}

}  // namespace engine
