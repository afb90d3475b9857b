// Built with AVX2 where the build can target it (see CMakeLists.txt), and called only once the
// processor is known to have it. Nothing here may be shared with other files (no library
// templates, no inline functions of other headers): the linker could otherwise keep this file's
// AVX2 copy for every caller.
#include "engine/backends/sdl/wide_rows.h"

#if defined(TINYSTAGE_WIDE_ROWS)
#include <immintrin.h>
#endif

namespace engine::sdl::wide {

#if defined(TINYSTAGE_WIDE_ROWS)

namespace {

// Two pixels in each 128-bit half, worked in that half exactly as the narrower loop works a
// pair: `top` holds texels (x0, y0) of the half's first and second pixel, then (x0 + 1, y0) of
// each; `bottom` the same a row down; `wx`, `wy` the weights; `dst` the half's two surface
// pixels in its low 64 bits.
template <bool Plain, bool Additive>
__m256i mixSampled(__m256i top, __m256i bottom, __m256i wx, __m256i wy, __m256i dst, __m256i mods,
                   bool solid) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(256);
    const __m256i keep = _mm256_set1_epi32(static_cast<int>(0xff000000u));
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

template <bool Plain, bool Additive>
int sampledFours(const SampledRow& r, std::int64_t& u, std::int64_t& v, int k, int end,
                 std::uint32_t* out) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaque = _mm256_set1_epi8(static_cast<char>(0xff));
    const __m256i fraction = _mm256_set1_epi32(0xff);
    const __m256i mods = _mm256_setr_epi16(
        static_cast<short>(r.mods[0]), static_cast<short>(r.mods[1]), static_cast<short>(r.mods[2]),
        static_cast<short>(r.mods[3]), static_cast<short>(r.mods[0]), static_cast<short>(r.mods[1]),
        static_cast<short>(r.mods[2]), static_cast<short>(r.mods[3]), static_cast<short>(r.mods[0]),
        static_cast<short>(r.mods[1]), static_cast<short>(r.mods[2]), static_cast<short>(r.mods[3]),
        static_cast<short>(r.mods[0]), static_cast<short>(r.mods[1]), static_cast<short>(r.mods[2]),
        static_cast<short>(r.mods[3]));
    const std::int64_t du = r.du, dv = r.dv;
    const std::int64_t row = static_cast<std::int64_t>(r.stride) * 4;
    // Each half's places (u, u + du, v, v + dv) in 32-bit lanes, for their weights: inside the
    // picture they are positive and fit.
    __m256i places = _mm256_setr_epi32(static_cast<int>(u), static_cast<int>(u + du),
                                       static_cast<int>(v), static_cast<int>(v + dv),
                                       static_cast<int>(u + 2 * du), static_cast<int>(u + 3 * du),
                                       static_cast<int>(v + 2 * dv), static_cast<int>(v + 3 * dv));
    const __m256i steps = _mm256_setr_epi32(static_cast<int>(4 * du), static_cast<int>(4 * du),
                                            static_cast<int>(4 * dv), static_cast<int>(4 * dv),
                                            static_cast<int>(4 * du), static_cast<int>(4 * du),
                                            static_cast<int>(4 * dv), static_cast<int>(4 * dv));
    const auto at = [&](std::int64_t uu, std::int64_t vv) {
        return r.src + ((vv >> 16) * r.stride + (uu >> 16)) * 4;
    };
    const auto load = [](const std::uint8_t* from) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
    };
    for (; k + 4 <= end;
         k += 4, u += 4 * du, v += 4 * dv, places = _mm256_add_epi32(places, steps)) {
        const std::uint8_t* p0 = at(u, v);
        const std::uint8_t* p1 = at(u + du, v + dv);
        const std::uint8_t* p2 = at(u + 2 * du, v + 2 * dv);
        const std::uint8_t* p3 = at(u + 3 * du, v + 3 * dv);
        const __m256i top =
            _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi32(load(p0), load(p1))),
                                    _mm_unpacklo_epi32(load(p2), load(p3)), 1);
        const __m256i bottom = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_unpacklo_epi32(load(p0 + row), load(p1 + row))),
            _mm_unpacklo_epi32(load(p2 + row), load(p3 + row)), 1);
        // All four clear when all sixteen alphas (the last byte of each texel) are 0.
        const unsigned zeros = static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_or_si256(top, bottom), zero)));
        if ((zeros & 0x88888888u) == 0x88888888u) continue;
        const __m256i w = _mm256_and_si256(_mm256_srli_epi32(places, 8), fraction);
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
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out + k))),
            _MM_SHUFFLE(1, 1, 0, 0));
        const __m256i px =
            mixSampled<Plain, Additive>(top, bottom, _mm256_unpacklo_epi32(doubled, doubled),
                                        _mm256_unpackhi_epi32(doubled, doubled), dst, mods, solid);
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out + k),
            _mm256_castsi256_si128(_mm256_permute4x64_epi64(px, _MM_SHUFFLE(3, 1, 2, 0))));
    }
    return k;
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

}  // namespace

int blendSampled(const SampledRow& row, bool plain, bool additive, std::int64_t& u, std::int64_t& v,
                 int k, int end, std::uint32_t* out) {
    if (plain) {
        return additive ? sampledFours<true, true>(row, u, v, k, end, out)
                        : sampledFours<true, false>(row, u, v, k, end, out);
    }
    return additive ? sampledFours<false, true>(row, u, v, k, end, out)
                    : sampledFours<false, false>(row, u, v, k, end, out);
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

int blendSampled(const SampledRow&, bool, bool, std::int64_t&, std::int64_t&, int k, int,
                 std::uint32_t*) {
    return k;
}

int blendPixels(const std::uint32_t*, std::uint32_t*, int, const std::uint16_t[4], bool, bool) {
    return 0;
}

#endif

}  // namespace engine::sdl::wide
