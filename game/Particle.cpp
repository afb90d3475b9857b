#include "game/Particle.h"

#include <string>
#include <vector>

#include "engine/core/actions.h"
#include "engine/core/engine.h"
#include "engine/core/particles.h"
#include "engine/core/sprite.h"
#include "game/NumberedFile.h"
#include "game/ScreenKit.h"

namespace {

// How long each burst emits, in seconds.
constexpr float kEmitSeconds = 0.5f;

std::vector<std::string> rainbowFrames() {
    std::vector<std::string> frames;
    for (int i = 2; i <= 15; ++i) frames.push_back(numberedFile("Rainbow%d.png", i));
    return frames;
}

}  // namespace

std::unique_ptr<Particle> Particle::create() { return kit::make<Particle>("Particle"); }
std::unique_ptr<engine::Scene> Particle::createScene() { return kit::sceneOf(create()); }

bool Particle::init() {
    const kit::Scale s = kit::scaleFactors();
    sx = s.sx;
    sy = s.sy;
    savg = s.savg;
    kit::TouchOn();
    return true;
}

void Particle::showParticle(const engine::Vec2& position, bool levelComplete, float delay) {
    // Read again when the timer fires: a later request moves a pending effect instead of adding
    // one.
    effectPosition = position;
    if (levelComplete) {
        scheduleOnce(&Particle::levelCompleteParticle, delay);
    } else {
        scheduleOnce(&Particle::eventCompleteParticle, delay);
    }
}

void Particle::eventCompleteParticle() {
    auto burst = engine::ParticleSystem::create("fruit.plist");
    burst->setPosition(effectPosition);
    burst->setDuration(kEmitSeconds);
    addChild(std::move(burst));
}

void Particle::levelCompleteParticle() {
    auto sparkle = engine::ParticleSystem::create("successSparkle_fullScreen.plist");
    sparkle->setPosition(effectPosition);
    sparkle->setDuration(kEmitSeconds);
    addChild(std::move(sparkle));
    rainbowParticle();
}

void Particle::rainbowParticle() {
    using namespace engine;
    // Always the middle of the design area, whatever point the sparkle used.
    Sprite* rainbow = addChild(Sprite::create("Rainbow1.png"));
    rainbow->setScale(sx, sy);
    rainbow->setPosition(512, 384);
    rainbow->runAction(
        Sequence::create(Animate::create(rainbowFrames(), 0.1), FadeOut::create(0.2)));
    // Set after the sequence starts, so the fade-out runs from 180.
    rainbow->setOpacity(180);
    Engine::current().audio().playEffect("success_particle_4.mp3");
}
