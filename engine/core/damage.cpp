#include "engine/core/damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

PixelRect PixelRect::united(const PixelRect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelRect PixelRect::intersection(const PixelRect& o) const {
    const PixelRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1),
                      std::min(y1, o.y1)};
    return r.empty() ? PixelRect{} : r;
}

PixelRect PixelRect::clipped(int width, int height) const {
    PixelRect r{std::max(x0, 0), std::max(y0, 0), std::min(x1, width), std::min(y1, height)};
    if (r.empty()) return {};
    return r;
}

PixelRect pixelBounds(const Affine& m, double width, double height, Size design, int outW, int outH,
                      int pad) {
    if (design.width <= 0 || design.height <= 0) return {};
    const double sx = outW / static_cast<double>(design.width);
    const double sy = outH / static_cast<double>(design.height);
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    const double xs[4] = {0, width, width, 0};
    const double ys[4] = {0, 0, height, height};
    for (int i = 0; i < 4; ++i) {
        const double x = (m.a * xs[i] + m.c * ys[i] + m.tx) * sx;
        const double y = (design.height - (m.b * xs[i] + m.d * ys[i] + m.ty)) * sy;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // Far off the output (or not a number): the whole output stands for it.
    constexpr double kFar = 1 << 24;
    if (!(minX > -kFar && maxX < kFar && minY > -kFar && maxY < kFar)) return {0, 0, outW, outH};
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
    return mix(h, colour << 8 | static_cast<std::uint64_t>(q.blend));
}

}  // namespace

void QuadMatcher::match(const std::vector<QuadState>& before, const std::vector<QuadState>& after,
                        std::vector<char>& beforeGone, std::vector<char>& afterNew) {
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
                next = it->index + 1;
                break;
            }
        }
    }
}

void DamageGrid::reset(int outW, int outH) {
    outW_ = std::max(0, outW);
    outH_ = std::max(0, outH);
    cols_ = (outW_ + kTile - 1) / kTile;
    rows_ = (outH_ + kTile - 1) / kTile;
    tiles_.assign(static_cast<std::size_t>(cols_) * rows_, 0);
    marked_ = 0;
}

void DamageGrid::mark(const PixelRect& r) {
    const PixelRect c = r.clipped(outW_, outH_);
    if (c.empty()) return;
    for (int ty = c.y0 / kTile; ty <= (c.y1 - 1) / kTile; ++ty) {
        for (int tx = c.x0 / kTile; tx <= (c.x1 - 1) / kTile; ++tx) {
            char& t = tiles_[static_cast<std::size_t>(ty) * cols_ + tx];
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

std::vector<PixelRect> DamageGrid::rects() const {
    std::vector<PixelRect> out;
    // Rectangles still growing downwards, as tile columns [c0, c1) from row r0.
    struct Open {
        int c0, c1, r0;
    };
    std::vector<Open> open;
    std::vector<Open> next;
    const auto close = [&](const Open& o, int rowEnd) {
        out.push_back(PixelRect{o.c0 * kTile, o.r0 * kTile, o.c1 * kTile, rowEnd * kTile}.clipped(
            outW_, outH_));
    };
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
                same->r0 = o.r0;
            } else {
                close(o, row);
            }
        }
        std::swap(open, next);
    }
    return out;
}

namespace {

// The first column of [from, to) where the colours differ, or `to`.
int firstDiffering(const std::uint32_t* a, const std::uint32_t* b, int from, int to) {
    int k = from;
#if defined(__SSE2__)
    const __m128i colour = _mm_set1_epi32(0x00ffffff);
    const __m128i zero = _mm_setzero_si128();
    for (; k + 4 <= to; k += 4) {
        const __m128i x =
            _mm_and_si128(_mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k))),
                          colour);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(x, zero)) != 0xffff) break;
    }
#endif
    for (; k < to; ++k)
        if ((a[k] ^ b[k]) & 0x00ffffffu) return k;
    return to;
}

// One past the last column of [from, to) where the colours differ, or `from`.
int lastDiffering(const std::uint32_t* a, const std::uint32_t* b, int from, int to) {
    int k = to;
#if defined(__SSE2__)
    const __m128i colour = _mm_set1_epi32(0x00ffffff);
    const __m128i zero = _mm_setzero_si128();
    for (; k - 4 >= from; k -= 4) {
        const __m128i x = _mm_and_si128(
            _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k - 4)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k - 4))),
            colour);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(x, zero)) != 0xffff) break;
    }
#endif
    for (; k > from; --k)
        if ((a[k - 1] ^ b[k - 1]) & 0x00ffffffu) return k;
    return from;
}

// Bit k set where pixel from + k differs, for the `n` (at most 64) pixels from `from`.
std::uint64_t differingMask(const std::uint32_t* a, const std::uint32_t* b, int from, int n) {
    std::uint64_t mask = 0;
    int k = 0;
#if defined(__SSE2__)
    const __m128i colour = _mm_set1_epi32(0x00ffffff);
    const __m128i zero = _mm_setzero_si128();
    for (; k + 4 <= n; k += 4) {
        const __m128i x = _mm_and_si128(
            _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + from + k)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + from + k))),
            colour);
        const int same = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(x, zero)));
        mask |= static_cast<std::uint64_t>(~same & 0xf) << k;
    }
#endif
    for (; k < n; ++k)
        if ((a[from + k] ^ b[from + k]) & 0x00ffffffu) mask |= std::uint64_t{1} << k;
    return mask;
}

}  // namespace

void differingRects(const std::uint32_t* before, int beforeStride, const std::uint32_t* after,
                    int afterStride, const PixelRect& r, int rectCost,
                    std::vector<PixelRect>& out) {
    if (r.empty()) return;
    const int w = r.x1 - r.x0;
    // Pixels that differ less than this far apart along a row go in one span.
    constexpr int kGap = 16;
    // Bands still open (each grew on the row above), left to right and apart; this row's spans.
    struct Band {
        PixelRect box;
        long held;  // pixels of its spans
    };
    thread_local std::vector<Band> open, next;
    thread_local std::vector<PixelRect> spans;
    open.clear();
    for (int y = r.y0; y <= r.y1; ++y) {
        spans.clear();
        if (y < r.y1) {
            const std::uint32_t* a = before + static_cast<std::ptrdiff_t>(y - r.y0) * beforeStride;
            const std::uint32_t* b = after + static_cast<std::ptrdiff_t>(y - r.y0) * afterStride;
            const int from = firstDiffering(a, b, 0, w);
            // Most rows differ in one run or none: its far end is found from the far side, and
            // only what lies between is looked at pixel by pixel, 64 at a time.
            const int end = from < w ? lastDiffering(a, b, from + 1, w) : w;
            int start = -1, last = -1;  // the span open, and its last differing pixel
            for (int base = from; base < end; base += 64) {
                std::uint64_t mask = differingMask(a, b, base, std::min(64, end - base));
                while (mask) {
                    // Not <bit>: the browser toolchain's library lacks it.
                    const int i = __builtin_ctzll(mask);
                    const std::uint64_t rest = ~(mask >> i);
                    const int run = rest ? __builtin_ctzll(rest) : 64 - i;  // to the word's end
                    const int p = base + i;
                    if (start < 0) {
                        start = p;
                    } else if (p - last > kGap) {
                        spans.push_back({r.x0 + start, y, r.x0 + last + 1, y + 1});
                        start = p;
                    }
                    last = p + run - 1;
                    mask = i + run >= 64 ? 0 : mask & (~std::uint64_t{0} << (i + run));
                }
            }
            if (start >= 0) spans.push_back({r.x0 + start, y, r.x0 + last + 1, y + 1});
        }
        // The spans and bands that overlap, in groups: a band whose group holds no other band
        // grows down over its spans while it holds no more than a rectangle's cost of pixels
        // that do not differ; any other band is finished, and the spans start bands of their own.
        next.clear();
        std::size_t i = 0, j = 0;
        while (i < spans.size() || j < open.size()) {
            const std::size_t s0 = i, b0 = j;
            int reach = i < spans.size() && (j == open.size() || spans[i].x0 < open[j].box.x0)
                            ? spans[i++].x1
                            : open[j++].box.x1;
            for (;;) {
                if (i < spans.size() && spans[i].x0 < reach) {
                    reach = std::max(reach, spans[i++].x1);
                } else if (j < open.size() && open[j].box.x0 < reach) {
                    reach = std::max(reach, open[j++].box.x1);
                } else {
                    break;
                }
            }
            if (j - b0 == 1 && i > s0) {
                Band joined = open[b0];
                for (std::size_t k = s0; k < i; ++k) {
                    joined.box = joined.box.united(spans[k]);
                    joined.held += spans[k].area();
                }
                if (joined.box.area() <= joined.held + rectCost) {
                    next.push_back(joined);
                    continue;
                }
            }
            for (std::size_t k = b0; k < j; ++k) out.push_back(open[k].box);
            for (std::size_t k = s0; k < i; ++k) next.push_back({spans[k], spans[k].area()});
        }
        std::swap(open, next);
    }
}

std::vector<PixelRect> joinOverlapping(std::vector<PixelRect> boxes) {
    boxes.erase(
        std::remove_if(boxes.begin(), boxes.end(), [](const PixelRect& r) { return r.empty(); }),
        boxes.end());
    bool joined = true;
    while (joined) {
        joined = false;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            for (std::size_t j = i + 1; j < boxes.size();) {
                if (boxes[i].intersects(boxes[j])) {
                    boxes[i] = boxes[i].united(boxes[j]);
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
