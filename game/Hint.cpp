#include "game/Hint.h"

#include "engine/core/actions.h"
#include "game/ScreenKit.h"

// Where a host adds the layer and when it shows or hides the hints is up to the host. The desktop
// player's demo adds it over the main screen, above everything, with the ring on Play and the hand
// sliding from Play to more apps (DemoComponents.cpp).

namespace {

// Enough passes for close to a week even at the shortest pass (0.6 s): forever, for a child.
constexpr long kPasses = 1000000;
constexpr float kParked = 100000;  // design units, far outside any screen

constexpr double kPulse = 0.3;  // each half of the ring's pulse
constexpr double kSlide = 2;    // the hand's slide from start to end
constexpr double kPush = 0.5;   // each half of the hand's press

}  // namespace

std::unique_ptr<Hint> Hint::create() { return kit::make<Hint>("Hint"); }
std::unique_ptr<engine::Scene> Hint::createScene() { return kit::sceneOf(create()); }

bool Hint::init() {
    sx = sy = savg = 1.0f;
    // The layer has no listener of its own, but it must not leave a host deaf: input goes on.
    kit::TouchOn();

    auto r = engine::Sprite::create("RoundHint.png");
    r->setScale(static_cast<float>(savg * 0.4));
    r->setPosition(parking());
    ring = addChild(std::move(r));

    auto h = engine::Sprite::create("HandHint.png");
    h->setScaleX(sx);
    h->setScaleY(sy);
    h->setPosition(parking());
    hand = addChild(std::move(h));
    return true;
}

engine::Vec2 Hint::parking() const { return {kParked * sx, kParked * sy}; }

void Hint::show(engine::Sprite* s, float delay, engine::Vec2 start,
                std::unique_ptr<engine::Action> pass) {
    using namespace engine;
    s->runAction(Sequence::create(DelayTime::create(delay), Place::create(start),
                                  Repeat::create(std::move(pass), kPasses)));
}

void Hint::hide(engine::Sprite* s) {
    s->stopAllActions();
    s->setPosition(parking());
}

void Hint::ShowRoundHint(float delay, const engine::Vec2& position) {
    using namespace engine;
    // 0.4 in double and rounded after, 0.5 in single precision.
    show(ring, delay, position,
         Sequence::create(ScaleTo::create(kPulse, savg * 0.5f),
                          ScaleTo::create(kPulse, static_cast<float>(savg * 0.4))));
}

void Hint::OneWayHint(float delay, const engine::Vec2& start, const engine::Vec2& end) {
    using namespace engine;
    show(hand, delay, start,
         Sequence::create(MoveTo::create(kSlide, end), MoveTo::create(0, start)));
}

void Hint::TwoWayHint(float delay, const engine::Vec2& start, const engine::Vec2& end) {
    using namespace engine;
    show(hand, delay, start,
         Sequence::create(MoveTo::create(kSlide, end), MoveTo::create(kSlide, start)));
}

void Hint::pressHint(float delay, const engine::Vec2& position) {
    using namespace engine;
    show(hand, delay, position,
         Sequence::create(
             ScaleTo::create(kPush, static_cast<float>(0.9 * sx), static_cast<float>(0.9 * sy)),
             ScaleTo::create(kPush, sx, sy)));
}

void Hint::HideRoundHint() { hide(ring); }
void Hint::HideHandHint() { hide(hand); }
