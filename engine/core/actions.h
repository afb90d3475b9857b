// The concrete actions: moves, scales, rotations, fades, instant changes, delays, composition
// (sequence, spawn, repeat), eases and frame animation. Times are seconds, positions design units,
// angles degrees clockwise, opacity 0..255. Every `create` returns an owning pointer for runAction.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/types.h"

namespace engine {

// Defines the actions that change a node over time or at once, and those that hold and drive other
// actions. A constructor takes only the settings; the node arrives later through start, after
// which interval actions work in update, instant ones in fire, and Sequence, Spawn and Repeat in
// their own step. The inline clones rebuild an action from its settings alone, so progress such as
// a starting value or a pass count is not carried into the copy. Actions that contain others own
// them through unique_ptr.
class MoveTo final : public IntervalAction {
  public:
    static std::unique_ptr<MoveTo> create(double duration, Vec2 to) {
        return std::make_unique<MoveTo>(duration, to);
    }
    MoveTo(double duration, Vec2 to) : IntervalAction(duration), to_(to) {}
    void start(Node* target) override;
    void update(double t) override;
    std::unique_ptr<Action> clone() const override { return create(duration_, to_); }

  private:
    Vec2 from_, to_;
};

class ScaleTo final : public IntervalAction {
  public:
    // One factor serves both axes: create(0.5, 2) stores 2 in toX_ and in toY_.
    static std::unique_ptr<ScaleTo> create(double duration, float s) {
        return std::make_unique<ScaleTo>(duration, s, s);
    }
    static std::unique_ptr<ScaleTo> create(double duration, float sx, float sy) {
        return std::make_unique<ScaleTo>(duration, sx, sy);
    }
    ScaleTo(double duration, float sx, float sy) : IntervalAction(duration), toX_(sx), toY_(sy) {}
    void start(Node* target) override;
    void update(double t) override;
    // Uses the three-argument create so that a scale with unequal axes survives copying.
    std::unique_ptr<Action> clone() const override { return create(duration_, toX_, toY_); }

  private:
    float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

// Turns from the current rotation to an absolute angle, the plain way: +720 from 0 is two turns.
class RotateTo final : public IntervalAction {
  public:
    static std::unique_ptr<RotateTo> create(double duration, float degrees) {
        return std::make_unique<RotateTo>(duration, degrees);
    }
    RotateTo(double duration, float degrees) : IntervalAction(duration), to_(degrees) {}
    void start(Node* target) override;
    void update(double t) override;
    std::unique_ptr<Action> clone() const override { return create(duration_, to_); }

  private:
    float from_ = 0, to_;
};

// Keeps an amount to turn by, where RotateTo keeps the angle to end on, so a clone carries the
// amount and not a final angle.
class RotateBy final : public IntervalAction {
  public:
    static std::unique_ptr<RotateBy> create(double duration, float degrees) {
        return std::make_unique<RotateBy>(duration, degrees);
    }
    RotateBy(double duration, float degrees) : IntervalAction(duration), by_(degrees) {}
    void start(Node* target) override;
    void update(double t) override;
    std::unique_ptr<Action> clone() const override { return create(duration_, by_); }

  private:
    float from_ = 0, by_;
};

class FadeTo final : public IntervalAction {
  public:
    static std::unique_ptr<FadeTo> create(double duration, int opacity) {
        return std::make_unique<FadeTo>(duration, opacity);
    }
    // The opacity is stored as given, without clamping, so the caller has to keep it within
    // 0..255.
    FadeTo(double duration, int opacity) : IntervalAction(duration), to_(opacity) {}
    void start(Node* target) override;
    void update(double t) override;
    std::unique_ptr<Action> clone() const override { return create(duration_, to_); }

  private:
    int from_ = 255, to_;
};

// Only a factory, not an action type: the result is a plain FadeTo whose target is 0, and its
// clones are FadeTo as well.
struct FadeOut {
    static std::unique_ptr<FadeTo> create(double duration) { return FadeTo::create(duration, 0); }
};

// Has no effect on the node; its duration is what counts, for example to hold back the next action
// of a Sequence.
class DelayTime final : public IntervalAction {
  public:
    static std::unique_ptr<DelayTime> create(double duration) {
        return std::make_unique<DelayTime>(duration);
    }
    using IntervalAction::IntervalAction;
    void update(double) override {}
    std::unique_ptr<Action> clone() const override { return create(duration_); }
};

// Shows a sprite's pictures one after another, `delay` seconds each, and ends on the last one.
class Animate final : public IntervalAction {
  public:
    static std::unique_ptr<Animate> create(std::vector<std::string> frames, double delayPerFrame) {
        return std::make_unique<Animate>(std::move(frames), delayPerFrame);
    }
    // The base class is initialised before frames_, so frames.size() is read while the parameter
    // still holds its names; moving first would lose the count. Five frames at 0.2 s give a
    // duration of 1 s, and an empty list gives 0.
    Animate(std::vector<std::string> frames, double delayPerFrame)
        : IntervalAction(delayPerFrame * static_cast<double>(frames.size())),
          frames_(std::move(frames)),
          delay_(delayPerFrame) {}
    void start(Node* target) override;
    void update(double t) override;
    std::unique_ptr<Action> clone() const override { return create(frames_, delay_); }

  private:
    std::vector<std::string> frames_;
    // Kept beside the total duration because clone passes it to the constructor, which multiplies
    // by the frame count again.
    double delay_;
    // -1 is no index into frames_, so "nothing shown yet" stays distinct from frame 0.
    int shown_ = -1;
};

class Place final : public InstantAction {
  public:
    static std::unique_ptr<Place> create(Vec2 at) { return std::make_unique<Place>(at); }
    explicit Place(Vec2 at) : at_(at) {}
    std::unique_ptr<Action> clone() const override { return create(at_); }

  protected:
    void fire() override;

  private:
    Vec2 at_;
};

class Hide final : public InstantAction {
  public:
    static std::unique_ptr<Hide> create() { return std::make_unique<Hide>(); }
    std::unique_ptr<Action> clone() const override { return create(); }

  protected:
    void fire() override;
};

class Show final : public InstantAction {
  public:
    static std::unique_ptr<Show> create() { return std::make_unique<Show>(); }
    std::unique_ptr<Action> clone() const override { return create(); }

  protected:
    void fire() override;
};

// Runs a caller's function as an instant action. Whatever the function captures by reference or
// pointer must live until the action has fired, and a clone copies the function, so it refers to
// the same captured objects.
class CallFunc final : public InstantAction {
  public:
    static std::unique_ptr<CallFunc> create(std::function<void()> fn) {
        return std::make_unique<CallFunc>(std::move(fn));
    }
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    std::unique_ptr<Action> clone() const override { return create(fn_); }

  protected:
    void fire() override {
        // An empty std::function throws std::bad_function_call when called, so an action made
        // without a function does nothing instead.
        if (fn_) fn_();
    }

  private:
    std::function<void()> fn_;
};

// Runs its actions one after another; time left over by one goes to the next in the same step.
class Sequence final : public Action {
  public:
    // Accepts a mix of action types, each deduced as its own A. The pointers are taken by value,
    // so a caller passes temporaries or moves named ones in, and gives up ownership.
    template <class... A>
    static std::unique_ptr<Sequence> create(std::unique_ptr<A>... actions) {
        // Filled by a fold of push_back calls, which runs left to right and so keeps the argument
        // order as the running order. A braced list would not compile, since it copies its
        // elements and unique_ptr cannot be copied.
        std::vector<std::unique_ptr<Action>> v;
        (v.push_back(std::move(actions)), ...);
        return std::make_unique<Sequence>(std::move(v));
    }
    explicit Sequence(std::vector<std::unique_ptr<Action>> actions);
    void start(Node* target) override;
    // Overrides step itself, since the class derives from Action and not IntervalAction: unspent
    // time has to be handed on between children, which a progress value could not express.
    double step(double dt) override;
    double duration() const override;
    std::unique_ptr<Action> clone() const override;

  private:
    std::vector<std::unique_ptr<Action>> actions_;
    // One index is enough because the children run singly; Spawn, whose children run together, has
    // no counterpart.
    std::size_t current_ = 0;
};

// Runs its actions together; it ends when the longest one ends.
class Spawn final : public Action {
  public:
    template <class... A>
    static std::unique_ptr<Spawn> create(std::unique_ptr<A>... actions) {
        // Built like the list in Sequence::create, but here the order does not decide when a child
        // begins.
        std::vector<std::unique_ptr<Action>> v;
        (v.push_back(std::move(actions)), ...);
        return std::make_unique<Spawn>(std::move(v));
    }
    explicit Spawn(std::vector<std::unique_ptr<Action>> actions);
    void start(Node* target) override;
    double step(double dt) override;
    double duration() const override;
    std::unique_ptr<Action> clone() const override;

  private:
    std::vector<std::unique_ptr<Action>> actions_;
};

// Runs its action `times` passes (forever when times < 0), restarting it after each pass. A pass
// that takes no time runs at most once per step, so repeating an instant action cannot hang.
class Repeat final : public Action {
  public:
    static std::unique_ptr<Repeat> create(std::unique_ptr<Action> action, long times) {
        return std::make_unique<Repeat>(std::move(action), times);
    }
    // The action must not be null, as clone dereferences it.
    Repeat(std::unique_ptr<Action> action, long times) : inner_(std::move(action)), times_(times) {}
    void start(Node* target) override;
    double step(double dt) override;
    double duration() const override;
    // Copies the inner action too, so the two repeats share no state. The copy's passes_ begins at
    // 0: cloning a repeat of 5 after 3 passes gives one with all 5 ahead of it.
    std::unique_ptr<Action> clone() const override { return create(inner_->clone(), times_); }
    long passesDone() const { return passes_; }

  private:
    std::unique_ptr<Action> inner_;
    long times_;
    long passes_ = 0;
};

// A factory for a Repeat with a negative count, the endless case, so passesDone is available on
// the result.
struct RepeatForever {
    static std::unique_ptr<Repeat> create(std::unique_ptr<Action> action) {
        return Repeat::create(std::move(action), -1);
    }
};

// Wraps an interval action and bends its progress through an easing curve.
class EaseAction final : public IntervalAction {
  public:
    enum class Curve { Out, BackOut, ElasticOut };
    // The base reads inner->duration() before inner_ takes the pointer over; base classes are
    // initialised first, and after the move the parameter would be null. The inner action itself
    // must not be null.
    EaseAction(std::unique_ptr<IntervalAction> inner, Curve curve, double param)
        : IntervalAction(inner->duration()),
          inner_(std::move(inner)),
          curve_(curve),
          param_(param) {}
    void start(Node* target) override;
    void update(double t) override;
    std::unique_ptr<Action> clone() const override {
        // cloneInterval is needed because the constructor wants an IntervalAction, and the Action
        // pointer that clone returns does not convert to one.
        return std::make_unique<EaseAction>(inner_->cloneInterval(), curve_, param_);
    }

  private:
    // Typed as IntervalAction because easing works by altering the value given to update. A
    // Sequence or Repeat therefore cannot be eased as a whole; passing one does not compile.
    std::unique_ptr<IntervalAction> inner_;
    Curve curve_;
    // Its meaning depends on curve_: the rate for Out, the period for ElasticOut, and nothing for
    // BackOut, whose factory passes 0.
    double param_;
};

struct EaseOut {
    static std::unique_ptr<EaseAction> create(std::unique_ptr<IntervalAction> a, double rate) {
        return std::make_unique<EaseAction>(std::move(a), EaseAction::Curve::Out, rate);
    }
};
struct EaseBackOut {
    static std::unique_ptr<EaseAction> create(std::unique_ptr<IntervalAction> a) {
        return std::make_unique<EaseAction>(std::move(a), EaseAction::Curve::BackOut, 0);
    }
};
struct EaseElasticOut {
    static std::unique_ptr<EaseAction> create(std::unique_ptr<IntervalAction> a,
                                              double period = 0.3) {
        return std::make_unique<EaseAction>(std::move(a), EaseAction::Curve::ElasticOut, period);
    }
};

}  // namespace engine
