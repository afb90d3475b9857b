/*
 * Implements the concrete actions: timed changes to a node, instant ones, and the containers that
 * combine them. A timed action reads its starting value from the node in start() and blends from
 * there in update(), so it must be started before it is updated. Sequence and Repeat pass the
 * unused part of a step on to what follows, while Spawn gives each child the whole step.
 * EaseAction bends the progress its inner action sees.
 */
#include "engine/core/actions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/ease.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"

namespace engine {

namespace {
float lerp(float from, float to, double t) {
    if (t == 1.0) return to;  // land exactly on the end value (eases overshoot 1 before it)
    // Worked in double and not clamped: from 10 to 20 at t = 1.1 gives 21, which is how an
    // overshoot shows.
    return static_cast<float>(from + (static_cast<double>(to) - from) * t);
}
}  // namespace

void MoveTo::start(Node* target) {
    IntervalAction::start(target);
    from_ = target->position();
}

void MoveTo::update(double t) {
    target_->setPosition(lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t));
}

void ScaleTo::start(Node* target) {
    IntervalAction::start(target);
    fromX_ = target->scaleX();
    fromY_ = target->scaleY();
}

void ScaleTo::update(double t) { target_->setScale(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t)); }

void RotateTo::start(Node* target) {
    IntervalAction::start(target);
    from_ = target->rotation();
}

void RotateTo::update(double t) { target_->setRotation(lerp(from_, to_, t)); }

void RotateBy::start(Node* target) {
    IntervalAction::start(target);
    // Read afresh at each start, so repeats add up: 90 degrees run twice from 0 ends at 180.
    from_ = target->rotation();
}

void RotateBy::update(double t) { target_->setRotation(lerp(from_, from_ + by_, t)); }

void FadeTo::start(Node* target) {
    IntervalAction::start(target);
    from_ = target->opacity();
}

void FadeTo::update(double t) {
    const double v = t == 1.0 ? to_ : from_ + (to_ - from_) * t;
    // An eased t above 1 can carry the value out of range, and the cast would wrap it, so it is
    // held to 0..255 first.
    target_->setOpacity(static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)));
}

void Animate::start(Node* target) {
    IntervalAction::start(target);
    // No index equals -1, so a restart sets its first texture again.
    shown_ = -1;
}

void Animate::update(double t) {
    if (frames_.empty()) return;
    const int n = static_cast<int>(frames_.size());
    // Four frames at t = 0.5 give index 2; t = 1 would give 4, one past the end, so it is held to
    // 3.
    const int index = std::min(n - 1, static_cast<int>(std::floor(t * n)));
    if (index == shown_) return;
    shown_ = index;
    if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setTexture(frames_[index]);
}

void Place::fire() { target_->setPosition(at_); }
void Hide::fire() { target_->setVisible(false); }
void Show::fire() { target_->setVisible(true); }

Sequence::Sequence(std::vector<std::unique_ptr<Action>> actions) : actions_(std::move(actions)) {
    std::erase(actions_, nullptr);
}

void Sequence::start(Node* target) {
    Action::start(target);
    current_ = 0;
    // Only the first child starts here; each later one starts when its predecessor ends, and so
    // reads the values that one left.
    if (!actions_.empty()) actions_[0]->start(target);
}

double Sequence::step(double dt) {
    if (done_) return dt;
    double left = dt;
    while (current_ < actions_.size()) {
        Action* a = actions_[current_].get();
        // Two 0.5 s children and dt 0.7: the first hands back 0.2, which the second uses in the
        // same step. Even with 0 left the next child is stepped, so an instant action fires
        // without waiting a frame.
        left = a->step(left);
        if (!a->isDone()) return 0;
        if (++current_ < actions_.size()) actions_[current_]->start(target_);
    }
    done_ = true;
    return left;
}

double Sequence::duration() const {
    double d = 0;
    for (const auto& a : actions_) d += a->duration();
    return d;
}

std::unique_ptr<Action> Sequence::clone() const {
    std::vector<std::unique_ptr<Action>> copy;
    for (const auto& a : actions_) copy.push_back(a->clone());
    return std::make_unique<Sequence>(std::move(copy));
}

Spawn::Spawn(std::vector<std::unique_ptr<Action>> actions) : actions_(std::move(actions)) {
    std::erase(actions_, nullptr);
}

void Spawn::start(Node* target) {
    Action::start(target);
    for (auto& a : actions_) a->start(target);
}

double Spawn::step(double dt) {
    if (done_) return dt;
    bool allDone = true;
    double left = dt;
    for (auto& a : actions_) {
        if (a->isDone()) continue;
        const double l = a->step(dt);
        if (a->isDone()) {
            // The child that ends last leaves the least time: children of 0.25 and 0.5 s with dt
            // 0.75 hand back 0.5 and 0.25, and 0.25 is returned.
            left = std::min(left, l);
        } else {
            allDone = false;
        }
    }
    if (!allDone) return 0;
    done_ = true;
    return left;
}

double Spawn::duration() const {
    double d = 0;
    for (const auto& a : actions_) d = std::max(d, a->duration());
    return d;
}

std::unique_ptr<Action> Spawn::clone() const {
    std::vector<std::unique_ptr<Action>> copy;
    for (const auto& a : actions_) copy.push_back(a->clone());
    return std::make_unique<Spawn>(std::move(copy));
}

void Repeat::start(Node* target) {
    Action::start(target);
    passes_ = 0;
    // Zero passes means done at once, with the inner action never started; a negative count
    // repeats forever.
    if (times_ == 0) {
        done_ = true;
        return;
    }
    inner_->start(target);
}

double Repeat::step(double dt) {
    if (done_) return dt;
    double left = dt;
    for (;;) {
        // With a 0.5 s inner action and dt 1.2, two passes end in this step and the third receives
        // 0.2.
        left = inner_->step(left);
        if (!inner_->isDone()) return 0;
        ++passes_;
        if (times_ >= 0 && passes_ >= times_) {
            done_ = true;
            return left;
        }
        inner_->start(target_);
        // A zero-length pass uses no time, so repeating it forever would never leave this loop; it
        // gets one pass a step instead.
        if (inner_->duration() <= 0) return 0;
    }
}

double Repeat::duration() const {
    if (times_ < 0) return std::numeric_limits<double>::infinity();
    return inner_->duration() * static_cast<double>(times_);
}

void EaseAction::start(Node* target) {
    IntervalAction::start(target);
    // The inner action is started for its starting values but never stepped: this action's clock
    // drives it through update().
    inner_->start(target);
}

void EaseAction::update(double t) {
    double e = t;
    switch (curve_) {
        case Curve::Out:
            e = ease::powerOut(t, param_);
            break;
        case Curve::BackOut:
            e = ease::backOut(t);
            break;
        case Curve::ElasticOut:
            e = ease::elasticOut(t, param_);
            break;
    }
    inner_->update(e);
}

}  // namespace engine
