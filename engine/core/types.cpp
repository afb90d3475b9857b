/*
 * Builds rotations, inverts transforms and finds the box around a transformed rectangle.
 */
#include "engine/core/types.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

Affine Affine::rotateClockwise(double degrees) {
    if (degrees == 0) return {};
    // At 90 degrees sn is -1, so (1, 0) goes to (0, -1): right turns to down.
    const double r = -degrees * std::numbers::pi / 180.0;
    const double cs = std::cos(r);
    const double sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
}

Affine Affine::inverse() const {
    const double det = a * d - b * c;
    if (det == 0) return {0, 0, 0, 0, 0, 0};  // a node scaled to 0 maps everything to one point
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The offset is undone after the linear part: scale 2 with tx 10 inverts to scale 0.5 with tx
    // -5.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Rect Affine::boxOf(Size size) const {
    const Vec2 corners[4] = {apply({0, 0}), apply({size.width, 0}), apply({0, size.height}),
                             apply({size.width, size.height})};
    // Starts from a real corner; starting from zeros would stretch the box to the origin.
    Rect r{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const Vec2& c : corners) {
        r.minX = std::min(r.minX, c.x);
        r.minY = std::min(r.minY, c.y);
        r.maxX = std::max(r.maxX, c.x);
        r.maxY = std::max(r.maxY, c.y);
    }
    return r;
}

}  // namespace engine
