// What a renderer needs to paint only what changed between two frames: which quads of the new
// frame have no equal in the last one (and which of the last one's are gone), where a quad lands
// on the output, and a grid that gathers those places into a few rectangles.
//
// A pixel that only quads matched between the two frames cover shows the same in both, since the
// matched quads are a common subsequence: the same quads over it, in the same order. So painting
// again the pixels under the unmatched quads of either frame gives the same picture as painting
// the whole new frame.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/draw_list.h"
#include "engine/core/types.h"

namespace engine {

// A quad as the renderer draws it. `picture` names the pixels drawn (the renderer's texture, which
// the renderer keeps alive while it compares, so an address is never reused for other pixels).
struct QuadState {
    const void* picture = nullptr;
    Affine transform;
    Color4B color;
    BlendMode blend = BlendMode::Normal;
    friend bool operator==(const QuadState&, const QuadState&) = default;
};

// Output pixels, y down, half-open: x0 <= x < x1.
struct PixelRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool intersects(const PixelRect& o) const {
        return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    bool contains(const PixelRect& o) const {
        return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1;
    }
    PixelRect united(const PixelRect& o) const;
    // The part of both (empty, all zero, when none).
    PixelRect intersection(const PixelRect& o) const;
    PixelRect clipped(int width, int height) const;
    long area() const { return empty() ? 0 : static_cast<long>(x1 - x0) * (y1 - y0); }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Where a `width` x `height` picture drawn through `transform` (design units, y up) lands on an
// output of `outW` x `outH` pixels showing `design` stretched on each axis, widened by `pad`
// pixels on every side for the renderer's rounding. Not clipped to the output.
PixelRect pixelBounds(const Affine& transform, double width, double height, Size design, int outW,
                      int outH, int pad);

// Matches the quads of `after` to those of `before` in order, each to at most one; sets
// `beforeGone[i]` for each quad of `before` left without a partner and `afterNew[j]` likewise.
// Scratch space is kept between calls, so a renderer that compares every frame allocates nothing.
class QuadMatcher {
  public:
    void match(const std::vector<QuadState>& before, const std::vector<QuadState>& after,
               std::vector<char>& beforeGone, std::vector<char>& afterNew);

  private:
    struct Entry {
        std::uint64_t hash;
        std::uint32_t index;
    };
    std::vector<Entry> sorted_;
};

// Marks the changed parts of an output in square tiles and hands them back as disjoint
// rectangles: runs of marked tiles along a row, joined with the run below when they span the
// same columns.
class DamageGrid {
  public:
    static constexpr int kTile = 32;  // pixels

    void reset(int outW, int outH);
    void mark(const PixelRect& r);
    void markAll();
    bool anyMarked() const { return marked_ > 0; }
    bool allMarked() const { return marked_ == static_cast<long>(tiles_.size()); }
    // Disjoint, clipped to the output, covering every marked tile.
    std::vector<PixelRect> rects() const;

  private:
    int outW_ = 0;
    int outH_ = 0;
    int cols_ = 0;
    int rows_ = 0;
    long marked_ = 0;
    std::vector<char> tiles_;
};

// Joins boxes that overlap until none do: a few moving things give a few rectangles that follow
// their shapes more closely than tiles would.
std::vector<PixelRect> joinOverlapping(std::vector<PixelRect> boxes);

}  // namespace engine
