/*
 * Gives a menu screen its common base of key forwarding, scale factors, background and particles;
 * begin must run before selectionBurst, which adds to the screen stored there.
 */
#include "game/MenuFrame.h"

#include "engine/core/particles.h"
#include "game/Particle.h"

void MenuFrame::begin(engine::Layer* screen, const std::string& backgroundFile) {
    screen_ = screen;
    kit::listenForKeys(screen, [screen](int keyCode) { screen->onKeyReleased(keyCode); });
    scale = kit::scaleFactors();
    particles = screen->addChild(Particle::create(), kit::kParticleZ);
    background = kit::addSprite(screen, backgroundFile, {512, 384}, scale);

    auto dust = engine::ParticleSystem::create("backDustyParticles.plist");
    // Read from the placed background, so the dust stays centred on it at whatever scale applies.
    dust->setPosition(background->position());
    screen->addChild(std::move(dust), 0);
}

void MenuFrame::selectionBurst(engine::Vec2 at) {
    auto burst = engine::ParticleSystem::create("mapSelection.plist");
    burst->setPosition(at);
    burst->setDuration(0.5f);
    screen_->addChild(std::move(burst), 0);
}
