#include "engine/core/scheduler.h"

#include <algorithm>

#include "engine/core/node.h"
#include "engine/core/types.h"

namespace engine {

void Scheduler::scheduleOnce(Node* target, std::string key, std::function<void()> fn, double delay,
                             long frame) {
    if (isScheduled(target, key)) return;  // keeps the pending due time
    timers_.push_back(std::make_unique<Timer>(
        Timer{target, std::move(key), std::move(fn), delay < 0 ? 0 : delay, 0, frame}));
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const auto& t) {
        return !t->removed && t->target == target && t->key == key;
    });
}

void Scheduler::unscheduleAllFor(Node* target) {
    for (auto& t : timers_) {
        if (t->target == target) t->removed = true;
    }
    if (!updating_) std::erase_if(timers_, [](const auto& t) { return t->removed; });
}

std::size_t Scheduler::pendingCountFor(const Node* target) const {
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(),
                      [&](const auto& t) { return !t->removed && t->target == target; }));
}

std::size_t Scheduler::size() const {
    return static_cast<std::size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const auto& t) { return !t->removed; }));
}

void Scheduler::arm(Node* target, long frame) {
    for (auto& t : timers_) {
        if (t->target == target) t->armedFrame = frame;
    }
}

void Scheduler::update(long frame, double dt) {
    updating_ = true;
    // Timers asked for during this pass wait for the next frame.
    const std::size_t n = timers_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Timer* t = timers_[i].get();
        if (t->removed || t->armedFrame >= frame || !t->target->isRunning()) continue;
        t->elapsed += dt;
        if (t->elapsed < t->delay - kTimeEpsilon) continue;
        // Removed before the call, so that the callback may ask for itself again.
        t->removed = true;
        auto fn = std::move(t->fn);
        if (fn) fn();
    }
    updating_ = false;
    std::erase_if(timers_, [](const auto& t) { return t->removed; });
}

}  // namespace engine
