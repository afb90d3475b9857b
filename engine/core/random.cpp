#include "engine/core/random.h"

namespace engine {

int Random::uniformInt(int lo, int hi) {
    if (hi <= lo) return lo;
    // Rejection keeps the draw uniform and, unlike std::uniform_int_distribution, identical
    // across standard libraries.
    const std::uint64_t range = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
    const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % range);
    std::uint64_t v;
    do {
        v = next32();
    } while (v >= limit);
    return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(v % range));
}

}  // namespace engine
