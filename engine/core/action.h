// Actions animate a node over time. Each step consumes the time it needs and hands back the rest,
// so a sequence lands on the same values whatever the frame length; a zero-length action jumps
// to its end. Actions are owned by the ActionManager, which steps them once per frame while their
// node is part of a showing scene (a scene's actions are held until the scene starts to show).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/held.h"

namespace engine {

class Node;

class Action {
  public:
    virtual ~Action() = default;
    // (Re)starts the action on `target`; called before its first step and by repeats.
    virtual void start(Node* target) {
        target_ = target;
        done_ = false;
    }
    // Advances by `dt` seconds and returns the part of `dt` it did not use (0 unless it finished).
    virtual double step(double dt) = 0;
    // Seconds the action lasts; infinite for repeat-forever.
    virtual double duration() const = 0;
    virtual std::unique_ptr<Action> clone() const = 0;
    bool isDone() const { return done_; }
    Node* target() const { return target_; }

  protected:
    Node* target_ = nullptr;
    bool done_ = false;
};

// An action with a fixed duration, driven through update(t) with t from 0 to 1.
class IntervalAction : public Action {
  public:
    explicit IntervalAction(double duration) : duration_(duration < 0 ? 0 : duration) {}
    void start(Node* target) override;
    double step(double dt) override;
    double duration() const override { return duration_; }
    // Shows the action at progress t (0..1); t = 1 is its exact end state.
    virtual void update(double t) = 0;
    std::unique_ptr<IntervalAction> cloneInterval() const {
        return std::unique_ptr<IntervalAction>(static_cast<IntervalAction*>(clone().release()));
    }

  protected:
    double duration_;
    double elapsed_ = 0;
};

// An action that does its work at once.
class InstantAction : public Action {
  public:
    double step(double dt) override;
    double duration() const override { return 0; }

  protected:
    virtual void fire() = 0;
};

class ActionManager {
  public:
    Action* add(std::unique_ptr<Action> action, Node* target, long frame);
    void removeAllFor(Node* target);
    std::size_t runningCountFor(const Node* target) const;
    std::size_t size() const;
    // Holds back the node's actions until the next frame, so that they count from `frame`.
    void arm(Node* target, long frame);
    // Steps every action of a running node that was armed before `frame`.
    void update(long frame, double dt);

  private:
    struct Entry {
        Node* target;
        std::unique_ptr<Action> action;
        long armedFrame;
        bool started = false;
        bool removed = false;
    };
    HeldEntries<Entry> entries_;
    // Actions stopped while a step is running die after the step, not inside it.
    std::vector<std::unique_ptr<Action>> graveyard_;
};

}  // namespace engine
