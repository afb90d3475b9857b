// libFuzzer target: the particle description reader must turn any bytes into either a clear
// refusal or a description whose values are safe to run.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/core/particles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::ParticleDescription d;
    std::string why;
    if (!engine::parseParticleDescription(reinterpret_cast<const char*>(data), size, d, &why)) {
        if (why.empty()) std::abort();
        return 0;
    }
    const double values[] = {d.emissionRate, d.duration, d.life,    d.speed,
                             d.startSize,    d.endSize,  d.gravityY};
    for (double v : values) {
        if (!std::isfinite(v)) std::abort();
    }
    if (d.maxParticles < 0 || d.maxParticles > 2000 || d.life <= 0) std::abort();
    // One frame's painting is bounded: the particles at their largest cover at most four screens.
    const double start = d.startSize + d.startSizeVariance;
    const double largest = std::max(start, d.endSize < 0 ? start : d.endSize + d.endSizeVariance);
    if (d.maxParticles * largest * largest > 4.0 * 1024 * 768) std::abort();
    return 0;
}
