/*
 * Works out which part of the output has to be painted again between two frames. QuadMatcher pairs
 * equal quads of both frames in paint order, pixelBounds gives the output box of a quad, and the
 * boxes are gathered either by DamageGrid in tiles or by joinOverlapping as merged boxes. Boxes
 * are half-open pixel ranges with y down, and the grid must be reset to the output size before it
 * is marked.
 */
#include "engine/core/damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

PixelRect PixelRect::united(const PixelRect& o) const {
    // An empty box must not stretch the result: uniting {0,0,0,0} with {100,100,110,110} by plain
    // min and max would give {0,0,110,110}.
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelRect PixelRect::intersection(const PixelRect& o) const {
    const PixelRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1),
                      std::min(y1, o.y1)};
    // Boxes that do not meet give crossed edges here; they are turned into all zeros so that every
    // empty result compares equal.
    return r.empty() ? PixelRect{} : r;
}

PixelRect PixelRect::clipped(int width, int height) const {
    PixelRect r{std::max(x0, 0), std::max(y0, 0), std::min(x1, width), std::min(y1, height)};
    if (r.empty()) return {};
    return r;
}

PixelRect pixelBounds(const Affine& m, double width, double height, Size design, int outW, int outH,
                      int pad) {
    // Both sizes are divisors below, so a design without area yields an empty box.
    if (design.width <= 0 || design.height <= 0) return {};
    const double sx = outW / static_cast<double>(design.width);
    const double sy = outH / static_cast<double>(design.height);
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    const double xs[4] = {0, width, width, 0};
    const double ys[4] = {0, 0, height, height};
    // All four corners are mapped, since under rotation or mirroring any of them can be the
    // outermost.
    for (int i = 0; i < 4; ++i) {
        const double x = (m.a * xs[i] + m.c * ys[i] + m.tx) * sx;
        // Design units run upwards and output pixels downwards, so y is flipped before scaling: in
        // a design 768 high, y = 768 lands on row 0.
        const double y = (design.height - (m.b * xs[i] + m.d * ys[i] + m.ty)) * sy;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // Far off the output (or not a number): the whole output stands for it.
    constexpr double kFar = 1 << 24;
    if (!(minX > -kFar && maxX < kFar && minY > -kFar && maxY < kFar)) return {0, 0, outW, outH};
    // Rounds outwards so that partly covered pixels count: 10.2 to 20.1 with a pad of 1 becomes 9
    // to 22.
    return {static_cast<int>(std::floor(minX)) - pad, static_cast<int>(std::floor(minY)) - pad,
            static_cast<int>(std::ceil(maxX)) + pad, static_cast<int>(std::ceil(maxY)) + pad};
}

namespace {

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    // splitmix64's finaliser over a running sum: cheap, and every input bit reaches every output
    // bit, so transforms a rounding apart land far apart.
    h += v + 0x9e3779b97f4a7c15ULL;
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ULL;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebULL;
    return h ^ (h >> 31);
}

// Condenses a quad for lookup. A hash only proposes a partner and match confirms it with ==, so a
// collision costs time but never pairs different quads.
std::uint64_t hashOf(const QuadState& q) {
    std::uint64_t h = mix(0, reinterpret_cast<std::uintptr_t>(q.picture));
    for (double v : {q.transform.a, q.transform.b, q.transform.c, q.transform.d, q.transform.tx,
                     q.transform.ty}) {
        // The bits by memcpy: the browser toolchain's library has no std::bit_cast.
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        h = mix(h, bits);
    }
    const std::uint64_t colour = static_cast<std::uint64_t>(q.color.r) << 24 |
                                 static_cast<std::uint64_t>(q.color.g) << 16 |
                                 static_cast<std::uint64_t>(q.color.b) << 8 | q.color.a;
    // The shift leaves the low eight bits to the blend mode, clear of alpha: opaque red,
    // 0xFF0000FF, becomes 0xFF0000FF00 before the mode is added.
    return mix(h, colour << 8 | static_cast<std::uint64_t>(q.blend));
}

}  // namespace

void QuadMatcher::match(const std::vector<QuadState>& before, const std::vector<QuadState>& after,
                        std::vector<char>& beforeGone, std::vector<char>& afterNew) {
    // Every quad starts as unmatched, and finding a partner clears its flag.
    beforeGone.assign(before.size(), 1);
    afterNew.assign(after.size(), 1);
    // The quads both frames open with (the background, the frame) need no search.
    std::size_t same = 0;
    while (same < before.size() && same < after.size() && before[same] == after[same]) {
        beforeGone[same] = 0;
        afterNew[same] = 0;
        ++same;
    }
    sorted_.clear();
    for (std::size_t i = same; i < before.size(); ++i)
        sorted_.push_back({hashOf(before[i]), static_cast<std::uint32_t>(i)});
    // Ties in hash are ordered by index, so repeated quads lie in paint order and a search for {h,
    // next} lands on the first one not yet passed.
    const auto less = [](const Entry& x, const Entry& y) {
        return x.hash != y.hash ? x.hash < y.hash : x.index < y.index;
    };
    std::sort(sorted_.begin(), sorted_.end(), less);
    // Each quad of `after` takes the first equal quad of `before` past the last one taken.
    std::uint32_t next = static_cast<std::uint32_t>(same);
    for (std::size_t j = same; j < after.size(); ++j) {
        const std::uint64_t h = hashOf(after[j]);
        for (auto it = std::lower_bound(sorted_.begin(), sorted_.end(), Entry{h, next}, less);
             it != sorted_.end() && it->hash == h; ++it) {
            if (before[it->index] == after[j]) {
                beforeGone[it->index] = 0;
                afterNew[j] = 0;
                // Later quads may only match further on, which keeps the pairs in the same order
                // in both frames. With A B C before and B A C after, B and C match; A lies behind
                // B by then, so it counts as gone and as new.
                next = it->index + 1;
                break;
            }
        }
    }
}

void DamageGrid::reset(int outW, int outH) {
    outW_ = std::max(0, outW);
    outH_ = std::max(0, outH);
    // Rounds up so that a partial tile covers the rest: 100 pixels need 4 columns, the last
    // reaching beyond the edge.
    cols_ = (outW_ + kTile - 1) / kTile;
    rows_ = (outH_ + kTile - 1) / kTile;
    tiles_.assign(static_cast<std::size_t>(cols_) * rows_, 0);
    marked_ = 0;
}

void DamageGrid::mark(const PixelRect& r) {
    // Clipping first keeps the tile indices below inside tiles_.
    const PixelRect c = r.clipped(outW_, outH_);
    if (c.empty()) return;
    // The end edges are exclusive, hence the -1: a box from 0 to 32 touches tile 0 only.
    for (int ty = c.y0 / kTile; ty <= (c.y1 - 1) / kTile; ++ty) {
        for (int tx = c.x0 / kTile; tx <= (c.x1 - 1) / kTile; ++tx) {
            char& t = tiles_[static_cast<std::size_t>(ty) * cols_ + tx];
            // Counted only on the first marking, because anyMarked and allMarked rely on marked_
            // being the exact number of set tiles.
            if (!t) {
                t = 1;
                ++marked_;
            }
        }
    }
}

void DamageGrid::markAll() {
    std::fill(tiles_.begin(), tiles_.end(), 1);
    marked_ = static_cast<long>(tiles_.size());
}

// Sweeps the rows from the top, carrying the runs of the row above in open. Columns 2 and 3 marked
// in rows 1 and 2 become one box, {64, 32, 128, 96}, on an output that large.
std::vector<PixelRect> DamageGrid::rects() const {
    std::vector<PixelRect> out;
    // Rectangles still growing downwards, as tile columns [c0, c1) from row r0.
    struct Open {
        int c0, c1, r0;
    };
    std::vector<Open> open;
    std::vector<Open> next;
    const auto close = [&](const Open& o, int rowEnd) {
        // Clipped because the last row and column of tiles may reach past the output.
        out.push_back(PixelRect{o.c0 * kTile, o.r0 * kTile, o.c1 * kTile, rowEnd * kTile}.clipped(
            outW_, outH_));
    };
    // Goes one row past the end: that row has no runs, so whatever is still open gets closed.
    for (int row = 0; row <= rows_; ++row) {
        next.clear();
        int col = 0;
        while (row < rows_ && col < cols_) {
            if (!tiles_[static_cast<std::size_t>(row) * cols_ + col]) {
                ++col;
                continue;
            }
            const int c0 = col;
            while (col < cols_ && tiles_[static_cast<std::size_t>(row) * cols_ + col]) ++col;
            next.push_back({c0, col, row});
        }
        // A run that spans the same columns as one open above extends it; the rest close.
        for (const Open& o : open) {
            auto same = std::find_if(next.begin(), next.end(),
                                     [&](const Open& n) { return n.c0 == o.c0 && n.c1 == o.c1; });
            if (same != next.end()) {
                // The run takes over the top row of the one above, so the rectangle grows instead
                // of starting again.
                same->r0 = o.r0;
            } else {
                close(o, row);
            }
        }
        std::swap(open, next);
    }
    return out;
}

std::vector<PixelRect> joinOverlapping(std::vector<PixelRect> boxes) {
    boxes.erase(
        std::remove_if(boxes.begin(), boxes.end(), [](const PixelRect& r) { return r.empty(); }),
        boxes.end());
    bool joined = true;
    // A box that has grown may now overlap one it was already compared with, so passes repeat
    // until one joins nothing. Each join removes a box, so this ends. Boxes that merely share an
    // edge stay apart.
    while (joined) {
        joined = false;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            for (std::size_t j = i + 1; j < boxes.size();) {
                if (boxes[i].intersects(boxes[j])) {
                    boxes[i] = boxes[i].united(boxes[j]);
                    // Erasing moves the next box into position j, so j is not advanced here.
                    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                } else {
                    ++j;
                }
            }
        }
    }
    return boxes;
}

}  // namespace engine
