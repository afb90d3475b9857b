// The software painter's busiest loops again, eight 16-bit lanes wider, for processors that have
// AVX2: chosen when the program runs, so one build serves every x86-64 machine. Each pixel comes
// out exactly as the narrower loops give it; only the number of pixels worked at once differs.
#pragma once

#include <cstdint>

namespace engine::sdl::wide {

// Whether the wide loops run here: the processor has them and they are not switched off.
bool on();
// Switches the wide loops off (or back on where the processor has them), so that tests can
// compare both ways.
void allow(bool allowed);

// A sampled row's texels: straight RGBA, `stride` texels a row and `height` rows, places 16.16
// stepping (du, dv) a pixel; the tint (B, G, R, A) where the quad is not plain.
struct SampledRow {
    const std::uint8_t* src;
    int stride;
    int height;
    std::int64_t du;
    std::int64_t dv;
    std::uint16_t mods[4];
};

// Samples and blends the pixels k0 to k1 of `out`, those of a row whose centres lie on the
// picture, (u, v) being pixel k0's place: four at a time, each as the narrower loops give it,
// its texels held to the picture's edges as a GPU clamps them. False, having done nothing, when
// the picture or the places are too large for its 32-bit lanes.
bool blendSampledRow(const SampledRow& row, bool plain, bool additive, std::int64_t u,
                     std::int64_t v, int k0, int k1, std::uint32_t* out);

// A picture scaled without turning samples the same columns on every row: each pixel's texel
// column and weight are worked out once for all rows (`prepareColumns`), each row's two texel rows
// are mixed down once a texel column, and a pixel then mixes two of those across
// (`blendColumnsRow`). The arithmetic is blendSampledRow's, in its order, so each pixel comes out
// the same.
struct Columns {
    // The caller's memory, 32-byte aligned: `index` (int32) and `weights` (16 bytes) for `n`
    // pixels rounded up to four, and the row of mixed texels (8 bytes each) for `count` + 1
    // texels rounded up to four.
    std::int32_t* index;
    std::uint16_t* weights;
    std::uint16_t* mixed;
    int first = 0;  // the first texel column mixed
    int count = 0;  // texel columns whose pixels start at them (each mixed with its right one)
    int n = 0;
};
// How much memory `prepareColumns` needs for a row of `n` pixels of a picture `stride` texels
// wide, in bytes.
long columnsBytes(int n, int stride);
// Fills `c` (its memory set) for the pixels of a row whose first is at place `u` (16.16) stepping
// `du`, `n` of them, all with centres on the picture, on rows at places `v0` to `v1`; false,
// having done nothing, when the picture or the places are too large for the 32-bit lanes of
// blendSampledRow.
bool prepareColumns(const SampledRow& row, std::int64_t u, int n, std::int64_t v0, std::int64_t v1,
                    Columns& c);
// Samples and blends the pixels of `c` into `out` for the row at place `v` (16.16, within the
// places `c` was prepared for), whose centre lies on the picture.
void blendColumnsRow(const SampledRow& row, const Columns& c, bool plain, bool additive,
                     std::int64_t v, std::uint32_t* out);

// Lays `n` ARGB pixels over (or adds them to) the surface's XRGB eight at a time, tinted by
// `mods` (B, G, R, A) unless `plain`; returns how many it did (a multiple of eight).
int blendPixels(const std::uint32_t* from, std::uint32_t* to, int n, const std::uint16_t mods[4],
                bool plain, bool additive);

}  // namespace engine::sdl::wide
