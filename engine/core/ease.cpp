/*
 * Computes the easing curves, returning the end values directly so that rounding cannot disturb
 * them.
 */
#include "engine/core/ease.h"

#include <cmath>
#include <numbers>

namespace engine::ease {

double powerOut(double t, double rate) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return std::pow(t, 1.0 / rate);
}

double backOut(double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    constexpr double s = 1.70158;
    const double u = t - 1;
    return u * u * ((s + 1) * u + s) + 1;
}

double elasticOut(double t, double period) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // A quarter period makes the sine -1 at t = 0, so the formula starts at 0.
    const double s = period / 4;
    return std::pow(2.0, -10 * t) * std::sin((t - s) * 2 * std::numbers::pi / period) + 1;
}

}  // namespace engine::ease
