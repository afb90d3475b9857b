#include "game/Particle.h"

#include "game/ScreenFrame.h"

std::unique_ptr<Particle> Particle::create() { return screen::make<Particle>(); }
std::unique_ptr<engine::Scene> Particle::createScene() { return screen::sceneOf<Particle>(); }

bool Particle::init() { return true; }
void Particle::showParticle(const engine::Vec2& position, bool, float) { effectPosition = position; }
void Particle::eventCompleteParticle() {}
void Particle::levelCompleteParticle() {}
void Particle::rainbowParticle() {}
