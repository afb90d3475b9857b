/*
 * Reads particle descriptions from XML property lists and simulates and draws the systems built on
 * them. Parsing clamps each number, so the simulation can divide by lifetimes and bound its
 * storage without further checks. A system registers with the engine on entering a running scene;
 * each update then emits, ages and moves particles, and draw turns them into textured quads. When
 * emission is over and the last particle has died, the system frees its storage, turns idle and
 * unregisters.
 */
#include "engine/core/particles.h"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/core/draw_list.h"
#include "engine/core/engine.h"

namespace engine {

namespace {

// Accepts integers as well as reals and refuses infinities and NaN, which a later clamp could not
// repair. On false, out may already have been written, so callers pass a scratch variable.
bool readNumber(plist_t node, double& out) {
    if (!node) return false;
    switch (plist_get_node_type(node)) {
        case PLIST_REAL:
            plist_get_real_val(node, &out);
            return std::isfinite(out);
        case PLIST_UINT: {
            std::uint64_t v = 0;
            plist_get_uint_val(node, &v);
            // Negative integers come back in two's complement.
            out = static_cast<double>(static_cast<std::int64_t>(v));
            return true;
        }
        default:
            return false;
    }
}

// A missing key or a value of the wrong type leaves the field at its default.
void number(plist_t dict, const char* key, double& field, double lo, double hi) {
    double v;
    if (readNumber(plist_dict_get_item(dict, key), v)) field = std::clamp(v, lo, hi);
}

// An array without exactly four entries is ignored whole, but within a good array a bad entry only
// keeps that component's default.
void colour(plist_t dict, const char* key, std::array<double, 4>& field) {
    plist_t arr = plist_dict_get_item(dict, key);
    if (!arr || plist_get_node_type(arr) != PLIST_ARRAY || plist_array_get_size(arr) != 4) return;
    for (std::uint32_t i = 0; i < 4; ++i) {
        double v;
        if (readNumber(plist_array_get_item(arr, i), v)) field[i] = std::clamp(v, 0.0, 1.0);
    }
}

// Returns a copy, which stays valid after the property list is freed.
std::string text(plist_t dict, const char* key) {
    plist_t node = plist_dict_get_item(dict, key);
    if (!node || plist_get_node_type(node) != PLIST_STRING) return {};
    std::uint64_t len = 0;
    const char* s = plist_get_string_ptr(node, &len);
    return s ? std::string(s, len) : std::string{};
}

// Limits that keep any parsed document cheap and finite to run: no particle wider than the design
// area, and no system whose live particles together could cover more than four screens, so that
// one frame's painting stays bounded on any window (the game's largest burst covers a quarter of
// one).
constexpr double kMaxParticles = 2000;
constexpr double kMaxParticleSize = 1024;
constexpr double kMaxCoverage = 4.0 * 1024 * 768;
constexpr double kBig = 1e5;

}  // namespace

bool parseParticleDescription(const char* data, std::size_t size, ParticleDescription& out,
                              std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (!data || size == 0) return fail("empty file");
    if (size > kMaxParticleFileBytes) return fail("file too large");
    // libplist's XML reader wants to see the XML header; anything else is not ours.
    if (size < 6 || std::memcmp(data, "<?xml", 5) != 0) return fail("not an XML property list");
    plist_t root = nullptr;
    plist_from_xml(data, static_cast<std::uint32_t>(size), &root);
    if (!root) return fail("unreadable property list");
    if (plist_get_node_type(root) != PLIST_DICT) {
        plist_free(root);
        return fail("top level is not a dictionary");
    }
    // Values are gathered in a local description, so a failed parse leaves the caller's out
    // untouched.
    ParticleDescription d;
    d.texture = text(root, "texture");
    // number() works on doubles, so the count passes through one and loses its fraction: 12.9
    // becomes 12.
    double maxP = d.maxParticles;
    number(root, "maxParticles", maxP, 0, kMaxParticles);
    d.maxParticles = static_cast<int>(maxP);
    number(root, "emissionRate", d.emissionRate, 0, 10000);
    number(root, "duration", d.duration, -1, kBig);
    // Any negative duration means forever, so -0.5 is stored as -1 too.
    if (d.duration < 0) d.duration = -1;
    // The lower bound stays above zero because emitOne divides by the lifetime.
    number(root, "life", d.life, 0.001, 600);
    number(root, "lifeVariance", d.lifeVariance, 0, 600);
    number(root, "speed", d.speed, -kBig, kBig);
    number(root, "speedVariance", d.speedVariance, 0, kBig);
    number(root, "angle", d.angle, -kBig, kBig);
    number(root, "angleVariance", d.angleVariance, 0, kBig);
    number(root, "gravityX", d.gravityX, -kBig, kBig);
    number(root, "gravityY", d.gravityY, -kBig, kBig);
    number(root, "positionVarianceX", d.positionVarianceX, 0, kBig);
    number(root, "positionVarianceY", d.positionVarianceY, 0, kBig);
    number(root, "startSize", d.startSize, 0, kMaxParticleSize);
    number(root, "startSizeVariance", d.startSizeVariance, 0, kMaxParticleSize);
    // The range reaches down to -1 because a negative end size means "same as the start".
    number(root, "endSize", d.endSize, -1, kMaxParticleSize);
    number(root, "endSizeVariance", d.endSizeVariance, 0, kMaxParticleSize);
    // A particle's size moves from its start to its end, so its largest is one of the two.
    const double largestStart = d.startSize + d.startSizeVariance;
    const double largest =
        std::max(largestStart, d.endSize < 0 ? largestStart : d.endSize + d.endSizeVariance);
    // A size of zero covers nothing and would divide by zero below.
    if (largest > 0) {
        // Four screens are 3145728 square units: size 100 allows 314 particles and size 1024
        // allows 3. The smaller value is chosen as a double because a tiny size makes fit too
        // large for an int.
        const double fit = std::floor(kMaxCoverage / (largest * largest));
        d.maxParticles = static_cast<int>(std::min<double>(d.maxParticles, fit));
    }
    number(root, "startSpin", d.startSpin, -kBig, kBig);
    number(root, "startSpinVariance", d.startSpinVariance, 0, kBig);
    number(root, "endSpin", d.endSpin, -kBig, kBig);
    number(root, "endSpinVariance", d.endSpinVariance, 0, kBig);
    colour(root, "startColor", d.startColor);
    colour(root, "startColorVariance", d.startColorVariance);
    colour(root, "endColor", d.endColor);
    colour(root, "endColorVariance", d.endColorVariance);
    // Text other than "additive", including a missing key, gives normal blending.
    d.blend = text(root, "blend") == "additive" ? BlendMode::Additive : BlendMode::Normal;
    plist_free(root);
    out = std::move(d);
    return true;
}

std::unique_ptr<ParticleSystem> ParticleSystem::create(const std::string& file) {
    return std::make_unique<ParticleSystem>(file);
}

ParticleSystem::ParticleSystem(const std::string& file) : file_(file) {
    desc_ = engine().particleDescription(file);
    // Without a description desc_ stays null; clearing active_ keeps the system from registering
    // and update from reading it.
    if (!desc_) {
        active_ = false;
        setIdle(true);
        return;
    }
    // Copied so that setDuration changes this system alone, not the description, which may be
    // shared.
    duration_ = desc_->duration;
    if (!desc_->texture.empty()) texture_ = engine().images().get(desc_->texture);
}

// ~Node does not call onExit, so a system destroyed while registered must withdraw its pointer
// here.
ParticleSystem::~ParticleSystem() {
    if (registered_) engine().unregisterParticles(this);
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    if (engine().trace().enabled()) {
        // position() is in the parent's space, so the parent converts it to world coordinates.
        const Vec2 at = parent() ? parent()->convertToWorldSpace(position()) : position();
        engine().trace().emit("particles", {{"file", file_}, {"x", at.x}, {"y", at.y}});
    }
    // A finished system that enters again is not registered, and the flag prevents registering
    // twice.
    if (active_ && !registered_) {
        engine().registerParticles(this);
        registered_ = true;
    }
}

// Particles and elapsed time are kept, so a system that enters again continues where it stopped.
void ParticleSystem::onExit() {
    if (registered_) {
        engine().unregisterParticles(this);
        registered_ = false;
    }
    Node::onExit();
}

// Needs a non-null desc_. The random draws come from the engine's generator in a fixed order, so
// reordering these lines changes the effect a given random sequence produces.
void ParticleSystem::emitOne() {
    const ParticleDescription& d = *desc_;
    Random& r = engine().random();
    Particle p{};
    // The floor matters again here, since the variance can take the lifetime to zero or below.
    p.life = p.left = static_cast<float>(std::max(0.001, d.life + d.lifeVariance * r.symmetric()));
    const double angle = (d.angle + d.angleVariance * r.symmetric()) * std::numbers::pi / 180.0;
    const double speed = d.speed + d.speedVariance * r.symmetric();
    p.vx = static_cast<float>(std::cos(angle) * speed);
    p.vy = static_cast<float>(std::sin(angle) * speed);
    p.x = static_cast<float>(d.positionVarianceX * r.symmetric());
    p.y = static_cast<float>(d.positionVarianceY * r.symmetric());
    const double start = std::max(0.0, d.startSize + d.startSizeVariance * r.symmetric());
    // With a negative endSize the size stays constant and no random number is drawn for it.
    const double end =
        d.endSize < 0 ? start : std::max(0.0, d.endSize + d.endSizeVariance * r.symmetric());
    p.size = static_cast<float>(start);
    // Rates are per second and reach the end value as the life runs out: from size 32 to 0 over 2
    // seconds is -16.
    p.dSize = static_cast<float>((end - start) / p.life);
    const double spin0 = d.startSpin + d.startSpinVariance * r.symmetric();
    const double spin1 = d.endSpin + d.endSpinVariance * r.symmetric();
    p.spin = static_cast<float>(spin0);
    p.dSpin = static_cast<float>((spin1 - spin0) / p.life);
    // The two tables pair each colour component with its rate, so one loop fills both.
    float* c0[4] = {&p.r, &p.g, &p.b, &p.a};
    float* dc[4] = {&p.dr, &p.dg, &p.db, &p.da};
    for (int i = 0; i < 4; ++i) {
        const double s =
            std::clamp(d.startColor[i] + d.startColorVariance[i] * r.symmetric(), 0.0, 1.0);
        const double e =
            std::clamp(d.endColor[i] + d.endColorVariance[i] * r.symmetric(), 0.0, 1.0);
        *c0[i] = static_cast<float>(s);
        *dc[i] = static_cast<float>((e - s) / p.life);
    }
    particles_.push_back(p);
}

void ParticleSystem::update(double dt) {
    if (!active_) return;
    const ParticleDescription& d = *desc_;
    const double before = elapsed_;
    elapsed_ += dt;
    const bool forever = duration_ < 0;
    // Only the part of the step before the end of the duration emits: with duration 1, 0.9 elapsed
    // and a step of 0.25, that is 0.1 seconds.
    const double emitTime = forever ? dt : std::clamp(duration_ - before, 0.0, dt);
    if (emitTime > 0 && d.maxParticles > 0) {
        // Fractions carry over between steps. At 50 per second and 60 steps a second each adds
        // about 0.83, so the first step emits nothing and the second emits one and keeps 0.67.
        emitDebt_ += d.emissionRate * emitTime;
        while (emitDebt_ >= 1.0 && particles_.size() < static_cast<std::size_t>(d.maxParticles)) {
            emitOne();
            emitDebt_ -= 1.0;
        }
        if (emitDebt_ > 1.0) emitDebt_ = 1.0;  // a full system does not save up a flood
    }
    const float fdt = static_cast<float>(dt);
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.left -= fdt;
        if (p.left <= 0) {
            // The last particle fills the gap, which avoids shifting the rest but does not keep
            // their order. The index stays put so that the moved particle gets its step too.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        // Velocity changes before position, so gravity already affects this step's movement.
        p.vx += static_cast<float>(d.gravityX) * fdt;
        p.vy += static_cast<float>(d.gravityY) * fdt;
        p.x += p.vx * fdt;
        p.y += p.vy * fdt;
        p.size = std::max(0.0f, p.size + p.dSize * fdt);
        p.spin += p.dSpin * fdt;
        p.r += p.dr * fdt;
        p.g += p.dg * fdt;
        p.b += p.db * fdt;
        p.a += p.da * fdt;
        ++i;
    }
    const bool emitting = forever || elapsed_ < duration_;
    // setDuration may have changed the duration meanwhile, so the end is judged afresh on each
    // step.
    if (!emitting && particles_.empty()) finish();
}

// Called from update, so the engine's registration changes while the engine is stepping this
// system.
void ParticleSystem::finish() {
    active_ = false;
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<Particle>().swap(particles_);
    setIdle(true);
    if (registered_) {
        engine().unregisterParticles(this);
        registered_ = false;
    }
}

void ParticleSystem::draw(DrawList& out, const Affine& world) {
    if (particles_.empty() || !texture_) return;
    const double tw = texture_->width, th = texture_->height;
    // update lets colours drift slightly past 0..1 through rounding, so they are clamped before
    // narrowing to eight bits; 0.5 gives 128.
    auto channel = [](float v) {
        return static_cast<std::uint8_t>(std::clamp(std::lround(v * 255.0f), 0L, 255L));
    };
    for (const Particle& p : particles_) {
        if (p.size <= 0) continue;
        // translate(x, y) * rotateClockwise(spin) * scale(size / tw, size / th) *
        // translate(-tw / 2, -th / 2), multiplied out: a thousand particles a frame is common.
        const Affine r = Affine::rotateClockwise(p.spin);
        const double size = p.size;
        // The texture size cancels out of the offsets, which put the particle's centre at (x, y):
        // unrotated at size 32, the corner lands at (x - 16, y - 16).
        const Affine local{r.a * size / tw,
                           r.b * size / tw,
                           r.c * size / th,
                           r.d * size / th,
                           p.x - (r.a + r.c) * size / 2,
                           p.y - (r.b + r.d) * size / 2};
        const Affine t = world * local;
        // The node's opacity scales alpha only: 200 at opacity 128 gives 100.
        Color4B c{channel(p.r), channel(p.g), channel(p.b),
                  static_cast<std::uint8_t>(channel(p.a) * opacity() / 255)};
        // The quad holds a bare image pointer, so texture_ must outlive the use of the draw list.
        out.quads.push_back({texture_.get(), t, c, desc_->blend});
    }
}

}  // namespace engine
