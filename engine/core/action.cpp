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
    raw->start(target);
    entries_.push_back(std::make_unique<Entry>(Entry{target, std::move(action), frame}));
    return raw;
}

void ActionManager::removeAllFor(Node* target) {
    for (auto& e : entries_) {
        if (e->target == target && !e->removed) {
            e->removed = true;
            graveyard_.push_back(std::move(e->action));
        }
    }
    if (!updating_) {
        std::erase_if(entries_, [](const auto& e) { return e->removed; });
        graveyard_.clear();
    }
}

std::size_t ActionManager::runningCountFor(const Node* target) const {
    return static_cast<std::size_t>(std::count_if(
        entries_.begin(), entries_.end(),
        [&](const auto& e) { return e->target == target && !e->removed && !e->action->isDone(); }));
}

std::size_t ActionManager::size() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->removed; }));
}

void ActionManager::arm(Node* target, long frame) {
    for (auto& e : entries_) {
        if (e->target == target) e->armedFrame = frame;
    }
}

void ActionManager::update(long frame, double dt) {
    updating_ = true;
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Entry* e = entries_[i].get();
        if (e->removed || e->armedFrame >= frame || !e->target->isRunning()) continue;
        e->action->step(dt);
        // The step may have stopped this very action (a call-back that stops its node's actions).
        if (!e->removed && e->action->isDone()) {
            e->removed = true;
            graveyard_.push_back(std::move(e->action));
        }
    }
    updating_ = false;
    std::erase_if(entries_, [](const auto& e) { return e->removed; });
    graveyard_.clear();
}

}  // namespace engine
