#include "engine/core/scheduler.h"

#include <algorithm>

#include "engine/core/node.h"
#include "engine/core/types.h"

namespace engine {

void Scheduler::scheduleOnce(Node* target, std::string key, std::function<void()> fn, double delay,
                             long frame) {
    if (isScheduled(target, key)) return;  // keeps the pending due time
    timers_.add(std::make_unique<Timer>(
        Timer{target, std::move(key), std::move(fn), delay < 0 ? 0 : delay, 0, frame}));
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return timers_.any([&](const Timer& t) { return t.target == target && t.key == key; });
}

void Scheduler::unscheduleAllFor(Node* target) {
    timers_.remove([&](const Timer& t) { return t.target == target; });
}

std::size_t Scheduler::pendingCountFor(const Node* target) const {
    return timers_.count([&](const Timer& t) { return t.target == target; });
}

std::size_t Scheduler::size() const { return timers_.size(); }

void Scheduler::arm(Node* target, long frame) { timers_.arm(target, frame); }

void Scheduler::update(long frame, double dt) {
    // Timers asked for during this pass wait for the next frame.
    timers_.update(frame, [dt](Timer& t) {
        t.elapsed += dt;
        if (t.elapsed < t.delay - kTimeEpsilon) return;
        // Removed before the call, so that the callback may ask for itself again.
        t.removed = true;
        auto fn = std::move(t.fn);
        if (fn) fn();
    });
}

}  // namespace engine
