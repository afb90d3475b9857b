/*
 * Turns frame time into progress for timed actions and keeps the running ones. The manager starts
 * an action as it is added, steps it from update() and moves it to the graveyard once it finishes
 * or is removed. The graveyard is emptied after the steps, so an action can be removed from inside
 * its own step.
 */
#include "engine/core/action.h"

#include <algorithm>

#include "engine/core/node.h"
#include "engine/core/types.h"

namespace engine {

void IntervalAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0;
}

double IntervalAction::step(double dt) {
    if (done_) return dt;
    const double remaining = duration_ - elapsed_;
    // With a duration of 1, 0.9 elapsed and dt 0.25, the action ends and hands back 0.15. A zero
    // duration ends here too, so the division below never meets it.
    if (dt >= remaining - kTimeEpsilon) {
        elapsed_ = duration_;
        done_ = true;
        update(1.0);
        return std::max(0.0, dt - remaining);
    }
    elapsed_ += dt;
    update(elapsed_ / duration_);
    return 0;
}

double InstantAction::step(double dt) {
    if (!done_) {
        done_ = true;
        fire();
    }
    return dt;
}

Action* ActionManager::add(std::unique_ptr<Action> action, Node* target, long frame) {
    Action* raw = action.get();
    // Starting values are read now, not at the first step; `action` must not be null.
    raw->start(target);
    entries_.add(std::make_unique<Entry>(Entry{target, std::move(action), frame}));
    return raw;
}

void ActionManager::removeAllFor(Node* target) {
    entries_.remove([&](const Entry& e) { return e.target == target; },
                    [&](Entry& e) { graveyard_.push_back(std::move(e.action)); });
    if (!entries_.updating()) graveyard_.clear();
}

std::size_t ActionManager::runningCountFor(const Node* target) const {
    return entries_.count(
        [&](const Entry& e) { return e.target == target && !e.action->isDone(); });
}

std::size_t ActionManager::size() const { return entries_.size(); }

void ActionManager::arm(Node* target, long frame) { entries_.arm(target, frame); }

void ActionManager::update(long frame, double dt) {
    entries_.update(frame, [&](Entry& e) {
        e.action->step(dt);
        // The step may have stopped this very action (a call-back that stops its node's actions).
        if (!e.removed && e.action->isDone()) {
            e.removed = true;
            graveyard_.push_back(std::move(e.action));
        }
    });
    graveyard_.clear();
}

}  // namespace engine
