// The engine's random source: a seedable 32-bit generator, so that a run with the same seed
// draws the same numbers (the headless runner and the tests rely on this).
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
  public:
    explicit Random(std::uint32_t seed = 5489u) : gen_(seed) {}
    void seed(std::uint32_t s) { gen_.seed(s); }
    // A uniform 32-bit value.
    std::uint32_t next32() { return static_cast<std::uint32_t>(gen_()); }
    // A uniform integer in [lo, hi], both inclusive; lo when hi < lo.
    int uniformInt(int lo, int hi);
    // A uniform value in [0, 1).
    double unit() { return next32() / 4294967296.0; }
    // A uniform value in [-1, 1).
    double symmetric() { return unit() * 2.0 - 1.0; }

  private:
    std::mt19937 gen_;
};

}  // namespace engine
