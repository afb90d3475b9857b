// Particle systems made from a description file: an XML property list (read with libplist) that
// names an emitter (rate, life, speed, angle, gravity, sizes, colours, spin, blend, texture). The
// keys and their defaults are listed in ParticleDescription. A system that has finished emitting
// and whose particles have all died stops updating and frees its particle storage, so finished
// systems cost nothing per frame however many are kept.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/images.h"
#include "engine/core/node.h"

namespace engine {

struct ParticleDescription {
    std::string texture;                    // "texture"
    int maxParticles = 100;                 // "maxParticles"
    double emissionRate = 50;               // "emissionRate", particles per second
    double duration = -1;                   // "duration", seconds; -1 = forever
    double life = 1, lifeVariance = 0;      // "life", "lifeVariance", seconds
    double speed = 100, speedVariance = 0;  // "speed", "speedVariance", design units per second
    double angle = 90,
           angleVariance = 0;  // "angle", "angleVariance", degrees counter-clockwise from +x
    double gravityX = 0, gravityY = 0;  // "gravityX", "gravityY", units per second squared
    double positionVarianceX = 0,
           positionVarianceY = 0;                  // "positionVarianceX", "positionVarianceY"
    double startSize = 32, startSizeVariance = 0;  // "startSize", "startSizeVariance", units
    double endSize = -1, endSizeVariance = 0;      // "endSize" (-1 = startSize), "endSizeVariance"
    double startSpin = 0, startSpinVariance = 0, endSpin = 0, endSpinVariance = 0;  // degrees
    std::array<double, 4> startColor{1, 1, 1, 1};          // "startColor", r g b a in 0..1
    std::array<double, 4> startColorVariance{0, 0, 0, 0};  // "startColorVariance"
    std::array<double, 4> endColor{1, 1, 1, 0};            // "endColor"
    std::array<double, 4> endColorVariance{0, 0, 0, 0};    // "endColorVariance"
    BlendMode blend = BlendMode::Normal;                   // "blend": "normal" or "additive"
};

// Parses a description; returns false with a reason on a malformed document. Unknown keys are
// ignored and values are clamped into sane ranges, so any document that parses is safe to run:
// sizes are at most 1024 units and maxParticles is lowered until the particles at their largest
// cover at most four 1024 x 768 screens.
bool parseParticleDescription(const char* data, std::size_t size, ParticleDescription& out,
                              std::string* error = nullptr);

class ParticleSystem : public Node {
  public:
    // Never empty: a missing or broken description gives a system that emits nothing.
    static std::unique_ptr<ParticleSystem> create(const std::string& file);
    explicit ParticleSystem(const std::string& file);
    ~ParticleSystem() override;

    void setDuration(float seconds) { duration_ = seconds; }
    float duration() const { return static_cast<float>(duration_); }
    const std::string& file() const { return file_; }
    // Emitting or with live particles.
    bool isActive() const { return active_; }
    std::size_t liveParticles() const { return particles_.size(); }
    std::size_t storageCapacity() const { return particles_.capacity(); }
    const char* kind() const override { return "Particles"; }

    void onEnter() override;
    void onExit() override;
    // One step of the simulation; called by the engine for active running systems only.
    void update(double dt);

  protected:
    void draw(DrawList& out, const Affine& world) override;

  private:
    struct Particle {
        float x, y;  // relative to the emitter, in its own space
        float vx, vy;
        float size, dSize;
        float spin, dSpin;
        float r, g, b, a, dr, dg, db, da;
        float life, left;
    };
    void emitOne();
    void finish();

    std::string file_;
    std::shared_ptr<const ParticleDescription> desc_;
    std::shared_ptr<const Image> texture_;
    std::vector<Particle> particles_;
    double duration_ = -1;
    double elapsed_ = 0;
    double emitDebt_ = 0;
    bool active_ = true;
    bool registered_ = false;
};

}  // namespace engine
