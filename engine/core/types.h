// Small value types shared by the whole engine: points, sizes, boxes, colours and 2-D affine
// transforms. Coordinates are design units (1024 x 768), origin bottom left, y up.
#pragma once

#include <cstdint>

namespace engine {

// Seconds. Frame times are sums of a fixed step and delays often arrive as floats; comparisons of
// times allow this much so that a 0.2 s timer fires on the 12th frame, not the 13th.
inline constexpr double kTimeEpsilon = 1e-5;

struct Vec2 {
    float x = 0;
    float y = 0;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Size {
    float width = 0;
    float height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Axis-aligned box; edges are inclusive, so a point on an edge is inside. A box without area
// (a node scaled to 0) contains nothing.
struct Rect {
    float minX = 0;
    float minY = 0;
    float maxX = 0;
    float maxY = 0;
    bool contains(Vec2 p) const {
        return maxX > minX && maxY > minY && p.x >= minX && p.x <= maxX && p.y >= minY &&
               p.y <= maxY;
    }
    float width() const { return maxX - minX; }
    float height() const { return maxY - minY; }
};

struct Color4B {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;
    friend bool operator==(const Color4B&, const Color4B&) = default;
};

enum class BlendMode { Normal, Additive };

// Maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Degrees, positive = clockwise on screen (y up, so the math angle is negated).
    static Affine rotateClockwise(double degrees);

    Vec2 apply(Vec2 p) const {
        return {static_cast<float>(a * p.x + c * p.y + tx),
                static_cast<float>(b * p.x + d * p.y + ty)};
    }
    // this ∘ other: apply `other` first, then `this`.
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine inverse() const;
    // The axis-aligned box around the rectangle (0, 0)-(size) once transformed.
    Rect boxOf(Size size) const;
    friend bool operator==(const Affine&, const Affine&) = default;
};

}  // namespace engine
