/*
 * Wires the backends into one context and serves the jobs that need several of its parts: asset
 * reads, fault reports, particle descriptions and outgoing addresses. A backend left out is
 * replaced by its null one, so platform_ and files_ are never null. Contexts nest: the constructor
 * remembers the current one and the destructor puts it back.
 */
#include "engine/core/engine.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/core/particles.h"

namespace engine {

Engine::Engine(Backends backends)
    : events_(*this),
      audio_(*this, nullAudio_),
      host_(*this, nullHost_),
      renderer_(backends.renderer) {
    previous_ = current_;
    // Set before the stage is built, so Engine::current() already answers with this context during
    // that construction.
    current_ = this;
    setPlatform(backends.platform);
    setFiles(backends.files);
    setAudioDevice(backends.audio);
    setHostBridge(backends.host);
    trace_.setSink(backends.trace);
    images_.setMissingHandler(
        [this](const std::string& file, const std::string& why) { reportBrokenAsset(file, why); });
    // Built last, because it is handed an engine whose backends are already in place.
    stage_ = std::make_unique<Stage>(*this);
}

Engine::~Engine() {
    // Done while current_ still points here, so scene teardown that asks for the current engine
    // reaches this one.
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

void Engine::setAudioDevice(AudioDevice* d) {
    AudioDevice& device = d ? *d : nullAudio_;
    // setFiles passes a new file access on to the device in use, and this covers a new device, so
    // the two setters work in either order.
    device.setFiles(files_);
    audio_.setDevice(device);
}

void Engine::setFiles(FileAccess* f) {
    files_ = f ? f : &nullFiles_;
    images_.setFiles(files_);
    audio_.device().setFiles(files_);
}

bool Engine::openURL(const std::string& url) {
    const double now = platform_->now();
    // After an address at 10.0 s, one at 12.9 s is dropped and one at 13.0 s passes. A dropped
    // request does not move the mark, so repeated tries cannot put off the next opening.
    if (lastUrlOpened_ && now - *lastUrlOpened_ < kOpenUrlSpacing) return false;
    lastUrlOpened_ = now;
    trace_.emit("url", {{"url", url}});
    return platform_->openURL(url);
}

bool Engine::readAsset(const std::string& file, std::size_t maxBytes, Bytes& out,
                       std::string& why) {
    try {
        return files_->read(file, maxBytes, out, why);
    } catch (const std::bad_alloc&) {
        out.clear();
        why = "out of memory";
        return false;
    }
}

void Engine::reportBrokenAsset(const std::string& file, const std::string& why) {
    if (log_.writeOnce("asset:" + file, "engine", "cannot use asset '" + file + "': " + why)) {
        trace_.emit("asset_missing", {{"file", file}});
    }
}

std::shared_ptr<const ParticleDescription> Engine::particleDescription(const std::string& file) {
    if (auto it = particleDescs_.find(file); it != particleDescs_.end()) return it->second;
    std::shared_ptr<const ParticleDescription> result;
    Bytes data;
    std::string why;
    if (!readAsset(file, kMaxParticleFileBytes, data, why)) {
        why = "missing or unreadable particle description (" + why + ")";
    } else {
        try {
            auto desc = std::make_shared<ParticleDescription>();
            std::string error;
            if (parseParticleDescription(reinterpret_cast<const char*>(data.data()), data.size(),
                                         *desc, &error)) {
                result = std::move(desc);
            } else {
                why = "broken particle description (" + error + ")";
            }
        } catch (const std::bad_alloc&) {
            why = "broken particle description (out of memory)";
        }
    }
    if (!result) reportBrokenAsset(file, why);
    // A null result is cached too, so a broken file is neither read nor parsed again in this
    // context.
    particleDescs_.emplace(file, result);
    return result;
}

void Engine::registerParticles(ParticleSystem* p) {
    // An entry armed at frame 10 is skipped by update(10) and first stepped by update(11).
    particles_.add(std::make_unique<ParticleEntry>(ParticleEntry{p, stage_->frame()}));
}

void Engine::unregisterParticles(ParticleSystem* p) {
    // Must not use stage_, which is already null while the destructor tears the scenes down.
    // During an update the entry is only marked.
    particles_.remove([p](const ParticleEntry& e) { return e.target == p; });
}

void Engine::updateParticles(long frame, double dt) {
    particles_.update(frame, [dt](ParticleEntry& e) { e.target->update(dt); });
}

std::size_t Engine::activeParticleSystems() const { return particles_.size(); }

}  // namespace engine
