#include "engine/core/engine.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/core/particles.h"

namespace engine {

Engine::Engine(Backends backends, std::string assetRoot)
    : events_(*this), audio_(*this), host_(*this), renderer_(backends.renderer) {
    previous_ = current_;
    current_ = this;
    setAssetRoot(std::move(assetRoot));
    audio_.setDevice(backends.audio);
    host_.setBridge(backends.host);
    trace_.setSink(backends.trace);
    images_.setMissingHandler([this](const std::string& file) {
        reportBrokenAsset(file, "missing or unreadable picture");
    });
    stage_ = std::make_unique<Stage>(*this);
}

Engine::~Engine() {
    stage_.reset();
    if (current_ == this) current_ = previous_;
}

Engine& Engine::current() {
    if (!current_) {
        std::fputs("engine: no engine context exists\n", stderr);
        std::abort();
    }
    return *current_;
}

void Engine::setAssetRoot(std::string dir) {
    assetRoot_ = std::move(dir);
    images_.setRoot(assetRoot_);
}

std::string Engine::assetPath(const std::string& file) const {
    return assetRoot_.empty() ? file : assetRoot_ + "/" + file;
}

void Engine::reportBrokenAsset(const std::string& file, const std::string& why) {
    if (log_.writeOnce("asset:" + file, "engine", "cannot use asset '" + file + "': " + why)) {
        trace_.emit("asset_missing", {{"file", file}});
    }
}

std::shared_ptr<const ParticleDescription> Engine::particleDescription(const std::string& file) {
    if (auto it = particleDescs_.find(file); it != particleDescs_.end()) return it->second;
    std::shared_ptr<const ParticleDescription> result;
    std::ifstream in(assetPath(file), std::ios::binary);
    std::string why = "missing particle description";
    if (in) {
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto desc = std::make_shared<ParticleDescription>();
        std::string error;
        if (parseParticleDescription(data.data(), data.size(), *desc, &error)) {
            result = std::move(desc);
        } else {
            why = "broken particle description (" + error + ")";
        }
    }
    if (!result) reportBrokenAsset(file, why);
    particleDescs_.emplace(file, result);
    return result;
}

void Engine::registerParticles(ParticleSystem* p) { particles_.push_back({p, stage_->frame()}); }

void Engine::unregisterParticles(ParticleSystem* p) {
    for (auto& e : particles_) {
        if (e.system == p) e.system = nullptr;
    }
    if (!updatingParticles_) std::erase_if(particles_, [](const auto& e) { return !e.system; });
}

void Engine::updateParticles(long frame, double dt) {
    updatingParticles_ = true;
    const std::size_t n = particles_.size();
    for (std::size_t i = 0; i < n; ++i) {
        ParticleSystem* p = particles_[i].system;
        if (!p || particles_[i].armedFrame >= frame || !p->isRunning()) continue;
        p->update(dt);
    }
    updatingParticles_ = false;
    std::erase_if(particles_, [](const auto& e) { return !e.system; });
}

std::size_t Engine::activeParticleSystems() const { return particles_.size(); }

std::size_t Engine::liveNodes() { return liveNodes_; }
void Engine::nodeCreated() { ++liveNodes_; }
void Engine::nodeDestroyed() { --liveNodes_; }

}  // namespace engine
