// Built with AVX2 where the build can target it (see CMakeLists.txt), and called only once the
// processor is known to have it. Nothing here may be shared with other files (no library
// templates, no inline functions of other headers): the linker could otherwise keep this file's
// AVX2 copy for every caller.
#include "engine/backends/sdl/wide_rows.h"

#include <cstddef>

#if defined(TINYSTAGE_WIDE_ROWS)
#include <immintrin.h>
#endif

namespace engine::sdl::wide {

#if defined(TINYSTAGE_WIDE_ROWS)

namespace {

// The sampled pixels `rgba` (16-bit R, G, B, A lanes, two pixels a half) tinted and laid over
// (or added to) `dst`, the half's two surface pixels in its low 64 bits.
template <bool Plain, bool Additive>
[[gnu::always_inline]] inline __m256i finishSampled(__m256i rgba, __m256i dst, __m256i mods,
                                                    bool solid) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(256);
    const __m256i keep = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    __m256i bgra = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(rgba, _MM_SHUFFLE(3, 0, 1, 2)),
                                          _MM_SHUFFLE(3, 0, 1, 2));
    if constexpr (!Plain) {
        const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(bgra, mods), _mm256_set1_epi16(128));
        bgra = _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
    }
    if (Plain && !Additive && solid) {
        return _mm256_or_si256(_mm256_andnot_si256(keep, _mm256_packus_epi16(bgra, zero)),
                               _mm256_and_si256(keep, dst));
    }
    __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(bgra, _MM_SHUFFLE(3, 3, 3, 3)),
                                       _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm256_add_epi16(a, _mm256_srli_epi16(a, 7));
    const __m256i d = _mm256_unpacklo_epi8(dst, zero);
    __m256i mixed;
    if constexpr (Additive) {
        mixed = _mm256_add_epi16(d, _mm256_srli_epi16(_mm256_mullo_epi16(bgra, a), 8));
    } else {
        mixed =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(bgra, a),
                                               _mm256_mullo_epi16(d, _mm256_sub_epi16(full, a))),
                              8);
    }
    return _mm256_or_si256(_mm256_andnot_si256(keep, _mm256_packus_epi16(mixed, zero)),
                           _mm256_and_si256(keep, dst));
}

// Two pixels in each 128-bit half, worked in that half exactly as the narrower loop works a
// pair: `top` holds texels (x0, y0) of the half's first and second pixel, then (x0 + 1, y0) of
// each; `bottom` the same a row down; `wx`, `wy` the weights; `dst` the half's two surface
// pixels in its low 64 bits.
template <bool Plain, bool Additive>
[[gnu::always_inline]] inline __m256i mixSampled(__m256i top, __m256i bottom, __m256i wx,
                                                 __m256i wy, __m256i dst, __m256i mods,
                                                 bool solid) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(256);
    const __m256i iwy = _mm256_sub_epi16(full, wy);
    const __m256i left = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(top, zero), iwy),
                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(bottom, zero), wy)),
        8);
    const __m256i right = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(top, zero), iwy),
                         _mm256_mullo_epi16(_mm256_unpackhi_epi8(bottom, zero), wy)),
        8);
    const __m256i rgba =
        _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(left, _mm256_sub_epi16(full, wx)),
                                           _mm256_mullo_epi16(right, wx)),
                          8);
    return finishSampled<Plain, Additive>(rgba, dst, mods, solid);
}

// A row's pixels sampled and blended four at a time, for any pixel whose centre lies on the
// picture, at its edges too: the four texels are held to the picture as `tapsAt` holds them, by
// taking the 2 x 2 block inside it nearest the pixel's place and weighting 0 the block's texels
// farther from the place (a weight of 0 or 256 rather than the place's fraction). The texels left
// out weigh nothing, so the blend is the same, and a block whose texels are all clear or all opaque
// holds the pixel's own, so the shortcuts still hold. The last pixels short of a four are worked
// in a copy.
template <bool Plain, bool Additive>
void sampledRow(const SampledRow& r, std::int64_t u, std::int64_t v, int k, int end,
                std::uint32_t* out) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaque = _mm256_set1_epi8(static_cast<char>(0xff));
    const __m256i fraction = _mm256_set1_epi32(0xff);
    const __m256i whole = _mm256_set1_epi32(256);
    // The last block's first texel: column stride - 2, row height - 2.
    const __m256i last = _mm256_setr_epi32(r.stride - 2, r.stride - 2, r.height - 2, r.height - 2,
                                           r.stride - 2, r.stride - 2, r.height - 2, r.height - 2);
    const __m256i stride = _mm256_set1_epi32(r.stride);
    const __m256i mods = _mm256_set1_epi64x(static_cast<long long>(
        static_cast<std::uint64_t>(r.mods[0]) | static_cast<std::uint64_t>(r.mods[1]) << 16 |
        static_cast<std::uint64_t>(r.mods[2]) << 32 | static_cast<std::uint64_t>(r.mods[3]) << 48));
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(r.stride) * 4;
    const std::int64_t du = r.du, dv = r.dv;
    // Each half's places (u, u + du, v, v + dv) in 32-bit lanes.
    __m256i places = _mm256_setr_epi32(static_cast<int>(u), static_cast<int>(u + du),
                                       static_cast<int>(v), static_cast<int>(v + dv),
                                       static_cast<int>(u + 2 * du), static_cast<int>(u + 3 * du),
                                       static_cast<int>(v + 2 * dv), static_cast<int>(v + 3 * dv));
    const int su = static_cast<int>(4 * du), sv = static_cast<int>(4 * dv);
    const __m256i steps = _mm256_setr_epi32(su, su, sv, sv, su, su, sv, sv);
    const auto load = [](const std::uint8_t* from) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
    };
    const auto four = [&](std::uint32_t* to) {
        const __m256i at = _mm256_srai_epi32(places, 16);
        const __m256i before = _mm256_cmpgt_epi32(zero, at);
        const __m256i beyond = _mm256_cmpgt_epi32(at, last);
        __m256i w =
            _mm256_andnot_si256(before, _mm256_and_si256(_mm256_srli_epi32(places, 8), fraction));
        w = _mm256_or_si256(_mm256_andnot_si256(beyond, w), _mm256_and_si256(beyond, whole));
        const __m256i block = _mm256_min_epi32(_mm256_max_epi32(at, zero), last);
        // Lanes 0 and 1 of each half: the first texel of each pixel's block.
        const __m256i index = _mm256_add_epi32(
            _mm256_mullo_epi32(_mm256_shuffle_epi32(block, _MM_SHUFFLE(3, 2, 3, 2)), stride),
            block);
        const __m128i lo = _mm256_castsi256_si128(index);
        const __m128i hi = _mm256_extracti128_si256(index, 1);
        const std::uint8_t* p0 = r.src + static_cast<std::ptrdiff_t>(_mm_cvtsi128_si32(lo)) * 4;
        const std::uint8_t* p1 = r.src + static_cast<std::ptrdiff_t>(_mm_extract_epi32(lo, 1)) * 4;
        const std::uint8_t* p2 = r.src + static_cast<std::ptrdiff_t>(_mm_cvtsi128_si32(hi)) * 4;
        const std::uint8_t* p3 = r.src + static_cast<std::ptrdiff_t>(_mm_extract_epi32(hi, 1)) * 4;
        const __m256i top =
            _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi32(load(p0), load(p1))),
                                    _mm_unpacklo_epi32(load(p2), load(p3)), 1);
        const __m256i bottom = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_unpacklo_epi32(load(p0 + row), load(p1 + row))),
            _mm_unpacklo_epi32(load(p2 + row), load(p3 + row)), 1);
        // All four clear when all sixteen alphas (the last byte of each texel) are 0.
        const unsigned zeros = static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_or_si256(top, bottom), zero)));
        if ((zeros & 0x88888888u) == 0x88888888u) return;
        const __m256i w16 = _mm256_packs_epi32(w, w);
        const __m256i doubled = _mm256_unpacklo_epi16(w16, w16);
        bool solid = false;
        if constexpr (Plain && !Additive) {
            const __m256i both = _mm256_and_si256(top, bottom);
            solid = (static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(both, opaque))) &
                     0x88888888u) == 0x88888888u;
        }
        // Pixels k, k + 1 to the low half's low 64 bits, k + 2, k + 3 to the high half's.
        const __m256i dst = _mm256_permute4x64_epi64(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(to))),
            _MM_SHUFFLE(1, 1, 0, 0));
        const __m256i px =
            mixSampled<Plain, Additive>(top, bottom, _mm256_unpacklo_epi32(doubled, doubled),
                                        _mm256_unpackhi_epi32(doubled, doubled), dst, mods, solid);
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(to),
            _mm256_castsi256_si128(_mm256_permute4x64_epi64(px, _MM_SHUFFLE(3, 1, 2, 0))));
    };
    for (; k + 4 <= end; k += 4, places = _mm256_add_epi32(places, steps)) four(out + k);
    if (k < end) {
        std::uint32_t copy[4] = {};
        const int n = end - k;
        for (int i = 0; i < n; ++i) copy[i] = out[k + i];
        four(copy);
        for (int i = 0; i < n; ++i) out[k + i] = copy[i];
    }
}

template <bool Plain, bool Additive>
__m256i mixPixels(__m256i s, __m256i d, __m256i m) {
    const __m256i full = _mm256_set1_epi16(256);
    if constexpr (!Plain) {
        const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(s, m), _mm256_set1_epi16(128));
        s = _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
    }
    __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)),
                                       _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm256_add_epi16(a, _mm256_srli_epi16(a, 7));
    if constexpr (Additive) {
        return _mm256_add_epi16(d, _mm256_srli_epi16(_mm256_mullo_epi16(s, a), 8));
    } else {
        return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(s, a),
                                                  _mm256_mullo_epi16(d, _mm256_sub_epi16(full, a))),
                                 8);
    }
}

template <bool Plain, bool Additive>
int pixelEights(const std::uint32_t* from, std::uint32_t* to, int n, const std::uint16_t mods[4]) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i m = _mm256_setr_epi16(
        static_cast<short>(mods[0]), static_cast<short>(mods[1]), static_cast<short>(mods[2]),
        static_cast<short>(mods[3]), static_cast<short>(mods[0]), static_cast<short>(mods[1]),
        static_cast<short>(mods[2]), static_cast<short>(mods[3]), static_cast<short>(mods[0]),
        static_cast<short>(mods[1]), static_cast<short>(mods[2]), static_cast<short>(mods[3]),
        static_cast<short>(mods[0]), static_cast<short>(mods[1]), static_cast<short>(mods[2]),
        static_cast<short>(mods[3]));
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + k));
        const __m256i sa = _mm256_and_si256(s, alphas);
        if (static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, zero))) ==
            0xffffffffu)
            continue;  // all clear
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to + k));
        __m256i px;
        if (Plain && !Additive &&
            static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, alphas))) ==
                0xffffffffu) {
            px = s;  // all opaque
        } else {
            // Per half: pixels 0, 1 then 2, 3, packed back in order.
            px = _mm256_packus_epi16(mixPixels<Plain, Additive>(_mm256_unpacklo_epi8(s, zero),
                                                                _mm256_unpacklo_epi8(d, zero), m),
                                     mixPixels<Plain, Additive>(_mm256_unpackhi_epi8(s, zero),
                                                                _mm256_unpackhi_epi8(d, zero), m));
        }
        px = _mm256_or_si256(_mm256_andnot_si256(alphas, px), _mm256_and_si256(alphas, d));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + k), px);
    }
    return k;
}

// The row's texel columns c.first to c.first + c.count mixed down between rows y0 and y0 + 1 at
// weight `wy` (0..256), as mixSampled's `left` and `right`: four 16-bit lanes R, G, B, A each.
void mixDown(const SampledRow& r, const Columns& c, int y0, int wy) {
    const std::uint8_t* top = r.src + (static_cast<std::ptrdiff_t>(y0) * r.stride + c.first) * 4;
    const std::uint8_t* bottom = top + static_cast<std::ptrdiff_t>(r.stride) * 4;
    const __m256i w = _mm256_set1_epi16(static_cast<short>(wy));
    const __m256i iw = _mm256_set1_epi16(static_cast<short>(256 - wy));
    const auto four = [&](const __m128i t, const __m128i b, std::uint16_t* to) {
        const __m256i mixed =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(t), iw),
                                               _mm256_mullo_epi16(_mm256_cvtepu8_epi16(b), w)),
                              8);
        _mm256_store_si256(reinterpret_cast<__m256i*>(to), mixed);
    };
    const int texels = c.count + 1;  // each column's right neighbour too
    int t = 0;
    for (; t + 4 <= texels; t += 4)
        four(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + t * 4)),
             _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + t * 4)), c.mixed + t * 4);
    if (t < texels) {
        // The last few, read no further than the picture's own texels.
        alignas(16) std::uint32_t a[4] = {}, b[4] = {};
        for (int i = 0; t + i < texels; ++i) {
            __builtin_memcpy(&a[i], top + (t + i) * 4, 4);
            __builtin_memcpy(&b[i], bottom + (t + i) * 4, 4);
        }
        four(_mm_load_si128(reinterpret_cast<const __m128i*>(a)),
             _mm_load_si128(reinterpret_cast<const __m128i*>(b)), c.mixed + t * 4);
    }
}

template <bool Plain, bool Additive>
void columnsRow(const SampledRow& r, const Columns& c, std::uint32_t* out) {
    const __m256i mods = _mm256_set1_epi64x(static_cast<long long>(
        static_cast<std::uint64_t>(r.mods[0]) | static_cast<std::uint64_t>(r.mods[1]) << 16 |
        static_cast<std::uint64_t>(r.mods[2]) << 32 | static_cast<std::uint64_t>(r.mods[3]) << 48));
    const auto pair = [&](int k) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.mixed + c.index[k] * 4));
    };
    const auto weights = [&](int k) {
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(c.weights + k * 8));
    };
    // Pixels k and k + 2 in the halves of one register, k + 1 and k + 3 in the other: each half
    // a pixel's left and right texels, weighted and summed into its low 64 bits.
    const auto four = [&](int k, std::uint32_t* to) {
        const __m256i a = _mm256_mullo_epi16(
            _mm256_inserti128_si256(_mm256_castsi128_si256(pair(k)), pair(k + 2), 1), weights(k));
        const __m256i b = _mm256_mullo_epi16(
            _mm256_inserti128_si256(_mm256_castsi128_si256(pair(k + 1)), pair(k + 3), 1),
            weights(k + 2));
        const __m256i rgba =
            _mm256_srli_epi16(_mm256_unpacklo_epi64(_mm256_add_epi16(a, _mm256_srli_si256(a, 8)),
                                                    _mm256_add_epi16(b, _mm256_srli_si256(b, 8))),
                              8);
        const __m256i dst = _mm256_permute4x64_epi64(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(to))),
            _MM_SHUFFLE(1, 1, 0, 0));
        const __m256i px = finishSampled<Plain, Additive>(rgba, dst, mods, false);
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(to),
            _mm256_castsi256_si128(_mm256_permute4x64_epi64(px, _MM_SHUFFLE(3, 1, 2, 0))));
    };
    int k = 0;
    for (; k + 4 <= c.n; k += 4) four(k, out + k);
    if (k < c.n) {
        std::uint32_t copy[4] = {};
        const int n = c.n - k;
        for (int i = 0; i < n; ++i) copy[i] = out[k + i];
        four(k, copy);
        for (int i = 0; i < n; ++i) out[k + i] = copy[i];
    }
}

// Along one axis, as blendSampledRow's lanes take it: the first texel of the pair a place
// (16.16) mixes, held to the picture's last pair, and its weight (0 before the picture's first
// texel, 256 past its last).
inline void placeOf(std::int64_t place, int last, int& at, int& weight) {
    const int whole = static_cast<int>(place >> 16);
    weight = whole < 0 ? 0 : whole > last ? 256 : static_cast<int>((place >> 8) & 0xff);
    at = whole < 0 ? 0 : whole > last ? last : whole;
}

}  // namespace

long columnsBytes(int n, int stride) {
    const long four = (static_cast<long>(n) + 3) / 4 * 4;
    return four * 4 + four * 16 + (static_cast<long>(stride) + 4) / 4 * 4 * 8 + 3 * 32;
}

bool prepareColumns(const SampledRow& row, std::int64_t u, int n, std::int64_t v0, std::int64_t v1,
                    Columns& c) {
    constexpr std::int64_t kFits = std::int64_t{1} << 30;
    const std::int64_t reach = static_cast<std::int64_t>(n) + 3;
    const auto fits = [&](std::int64_t a) { return a > -kFits && a < kFits; };
    if (row.stride < 2 || row.height < 2 || row.stride >= 1 << 14 || row.height >= 1 << 14 ||
        n <= 0 || !fits(u) || !fits(u + reach * row.du) || !fits(v0) || !fits(v1))
        return false;
    int lo = row.stride, hi = 0;
    int at = 0, weight = 0;
    for (int k = 0; k < n; ++k) {
        placeOf(u + k * row.du, row.stride - 2, at, weight);
        c.index[k] = at;
        lo = at < lo ? at : lo;
        hi = at > hi ? at : hi;
        // The weights for the register halves columnsRow puts the pixel in.
        const int group = k / 4 * 4, i = k % 4;
        std::uint16_t* w = c.weights + (group + (i % 2) * 2) * 8 + (i / 2) * 8;
        for (int lane = 0; lane < 4; ++lane) {
            w[lane] = static_cast<std::uint16_t>(256 - weight);
            w[lane + 4] = static_cast<std::uint16_t>(weight);
        }
    }
    // The places that pad the last four read the last pixel's texels at weight 0 (into a copy).
    for (int k = n; k % 4; ++k) {
        c.index[k] = c.index[n - 1];
        const int group = k / 4 * 4, i = k % 4;
        std::uint16_t* w = c.weights + (group + (i % 2) * 2) * 8 + (i / 2) * 8;
        for (int lane = 0; lane < 8; ++lane) w[lane] = 0;
    }
    for (int k = 0; k < (n + 3) / 4 * 4; ++k) c.index[k] -= lo;
    c.first = lo;
    c.count = hi - lo + 1;
    c.n = n;
    return true;
}

void blendColumnsRow(const SampledRow& row, const Columns& c, bool plain, bool additive,
                     std::int64_t v, std::uint32_t* out) {
    int at = 0, weight = 0;
    placeOf(v, row.height - 2, at, weight);
    mixDown(row, c, at, weight);
    if (plain) {
        if (additive) {
            columnsRow<true, true>(row, c, out);
        } else {
            columnsRow<true, false>(row, c, out);
        }
    } else if (additive) {
        columnsRow<false, true>(row, c, out);
    } else {
        columnsRow<false, false>(row, c, out);
    }
}

bool blendSampledRow(const SampledRow& row, bool plain, bool additive, std::int64_t u,
                     std::int64_t v, int k0, int k1, std::uint32_t* out) {
    // Every place of the row's fours, of the last one past `k1` too, must fit a 32-bit lane.
    constexpr std::int64_t kFits = std::int64_t{1} << 30;
    const std::int64_t reach = k1 - k0 + 3;
    const auto fits = [&](std::int64_t a, std::int64_t d) {
        return a > -kFits && a < kFits && a + reach * d > -kFits && a + reach * d < kFits;
    };
    if (row.stride < 2 || row.height < 2 || row.stride >= 1 << 14 || row.height >= 1 << 14 ||
        !fits(u, row.du) || !fits(v, row.dv))
        return false;
    if (plain) {
        if (additive) {
            sampledRow<true, true>(row, u, v, k0, k1, out);
        } else {
            sampledRow<true, false>(row, u, v, k0, k1, out);
        }
    } else if (additive) {
        sampledRow<false, true>(row, u, v, k0, k1, out);
    } else {
        sampledRow<false, false>(row, u, v, k0, k1, out);
    }
    return true;
}

int blendPixels(const std::uint32_t* from, std::uint32_t* to, int n, const std::uint16_t mods[4],
                bool plain, bool additive) {
    if (plain) {
        return additive ? pixelEights<true, true>(from, to, n, mods)
                        : pixelEights<true, false>(from, to, n, mods);
    }
    return additive ? pixelEights<false, true>(from, to, n, mods)
                    : pixelEights<false, false>(from, to, n, mods);
}

#else

bool blendSampledRow(const SampledRow&, bool, bool, std::int64_t, std::int64_t, int, int,
                     std::uint32_t*) {
    return false;
}

long columnsBytes(int, int) { return 0; }
bool prepareColumns(const SampledRow&, std::int64_t, int, std::int64_t, std::int64_t, Columns&) {
    return false;
}
void blendColumnsRow(const SampledRow&, const Columns&, bool, bool, std::int64_t, std::uint32_t*) {}

int blendPixels(const std::uint32_t*, std::uint32_t*, int, const std::uint16_t[4], bool, bool) {
    return 0;
}

#endif

}  // namespace engine::sdl::wide
