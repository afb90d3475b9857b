#include "engine/backends/sdl/renderer.h"

#include <SDL.h>

#include "engine/backends/sdl/wide_rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>
#include <vector>

#include "engine/core/engine.h"

namespace engine::sdl {

namespace {

bool allOpaque(const std::vector<std::uint8_t>& rgba) {
    for (std::size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] != 255) return false;
    }
    return true;
}

void logOnce(const std::string& key, const std::string& message) {
    if (Engine* e = Engine::currentOrNull()) {
        e->log().writeOnce(key, "sdl", message);
    } else {
        SDL_Log("%s", message.c_str());
    }
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Window* window)
    : renderer_(renderer),
      window_(window),
      life_(std::make_shared<Life>()),
      textureFormat_(SDL_PIXELFORMAT_RGBA32) {
    SDL_RendererInfo info{};
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
        for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
            if (info.texture_formats[i] == SDL_PIXELFORMAT_ARGB8888) {
                textureFormat_ = SDL_PIXELFORMAT_ARGB8888;
                break;
            }
        }
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0 ||
                    (info.name && SDL_strcmp(info.name, "software") == 0);
    }
    // Only the software renderer draws to the window surface; others present their own way.
    if (!software_) window_ = nullptr;
}

SdlRenderer::~SdlRenderer() {
    if (sampled_) SDL_DestroyTexture(sampled_);
    if (cache_) SDL_DestroyTexture(cache_);
    if (checker_) SDL_DestroyTexture(checker_);
}

// What an image's backendData holds: its texture (or, when this paints the window surface
// itself, its pixels in the surface's layout), where its visible pixels lie, and who may free it.
struct SdlRenderer::Picture {
    SDL_Texture* texture = nullptr;
    std::vector<std::uint32_t> pixels;  // ARGB, rows top to bottom
    int width = 0;
    bool opaque = false;
    // The texels whose alpha is not 0: their box (columns, rows top to bottom, half-open) and
    // how far their centres lie from the picture's centre at most.
    PixelRect shown;
    double reach = 0;
    // A largest box of texels whose alpha is 255 (found when first asked, from `pixels`).
    PixelRect solid;
    bool solidFound = false;
    std::size_t bytes = 0;
    // The picture as last sampled whole for a scale that neither turns nor skews it: the
    // sampler's ARGB for every output pixel of `box`, and what it was sampled for.
    struct Scaled {
        double key[9] = {};
        PixelRect box;
        std::vector<std::uint32_t> pixels;
        bool built = false;
    };
    Scaled scaled;
    // The box of the texels where this picture differs from another of its size (an animation's
    // next frame), for the last few asked.
    struct Differs {
        std::weak_ptr<void> other;
        PixelRect texels;
    };
    std::vector<Differs> differs;
    std::weak_ptr<Life> owner;
    ~Picture() {
        // Once the SDL renderer is gone it has freed its textures itself.
        if (auto life = owner.lock()) {
            if (texture) SDL_DestroyTexture(texture);
            life->textureBytes -= bytes;
            life->scaledBytes -= scaled.pixels.size() * 4;
        }
    }
};

namespace wide {

namespace {
bool allowed = true;
}  // namespace

bool on() {
#if defined(TINYSTAGE_WIDE_ROWS)
    static const bool has = __builtin_cpu_supports("avx2");
    return allowed && has;
#else
    return false;
#endif
}

void allow(bool yes) { allowed = yes; }

}  // namespace wide

namespace {

// Where the texels of `rgba` that are not clear lie, and how far from the centre at most.
void findShown(const std::uint8_t* rgba, int w, int h, PixelRect& box, double& reach) {
    box = {w, h, 0, 0};
    double far2 = 0;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = rgba + static_cast<std::size_t>(y) * w * 4;
        int first = 0;
        while (first < w && row[first * 4 + 3] == 0) ++first;
        if (first == w) continue;
        int last = w - 1;
        while (row[last * 4 + 3] == 0) --last;
        box = {std::min(box.x0, first), std::min(box.y0, y), std::max(box.x1, last + 1), y + 1};
        const double dy = y + 0.5 - h / 2.0;
        const double dx = std::max(std::abs(first + 0.5 - w / 2.0), std::abs(last + 0.5 - w / 2.0));
        far2 = std::max(far2, dx * dx + dy * dy);
    }
    if (box.empty()) box = {};
    reach = std::sqrt(far2);
}

// A largest box of ARGB texels whose alpha is 255: for each row, the opaque run above each column
// is a bar, and the widest rectangle under those bars is found with a stack.
PixelRect largestSolid(const std::uint32_t* argb, int w, int h) {
    PixelRect best;
    std::vector<int> height(static_cast<std::size_t>(w) + 1, 0);  // one bar of 0 past the end
    std::vector<int> stack;
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* row = argb + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x) height[x] = row[x] >> 24 == 255 ? height[x] + 1 : 0;
        stack.clear();
        for (int x = 0; x <= w; ++x) {
            while (!stack.empty() && height[stack.back()] >= height[x]) {
                const int bar = height[stack.back()];
                stack.pop_back();
                const int from = stack.empty() ? 0 : stack.back() + 1;
                const PixelRect r{from, y + 1 - bar, x, y + 1};
                if (r.area() > best.area()) best = r;
            }
            stack.push_back(x);
        }
    }
    return best;
}

}  // namespace

SdlRenderer::Texture SdlRenderer::textureFor(const Image& image) {
    if (auto* cached = static_cast<Picture*>(image.backendData.get())) {
        if (cached->owner.lock() == life_) return textureOf(*cached);
    }
    // A picture without a texture still gets an entry, with no texture: the frames compared
    // tell its pixels (the checker) by it, and a texture that cannot be made is not tried again.
    const auto noTexture = [&] {
        auto none = std::make_shared<Picture>();
        none->owner = life_;
        image.backendData = none;
        return Texture{};
    };
    if (image.placeholder || image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4) {
        return noTexture();
    }
    auto cached = std::make_shared<Picture>();
    const int pitch = image.width * 4;
    bool opaque = true;
    const void* pixels = image.rgba.data();
    // Painting the window surface itself, the picture is kept in the surface's layout and no
    // texture is made unless SDL has to draw it after all.
    const bool direct = textureFormat_ == SDL_PIXELFORMAT_ARGB8888 && directFormat();
    if (textureFormat_ == SDL_PIXELFORMAT_RGBA32) {
        opaque = allOpaque(image.rgba);
    } else {
        // Our own loop rather than SDL_ConvertPixels: it is several times quicker, and a screen's
        // pictures all pass through here on its first frame.
        const std::size_t n = static_cast<std::size_t>(image.width) * image.height;
        std::vector<std::uint32_t>& into = direct ? cached->pixels : scratch_;
        try {
            into.resize(n);
        } catch (const std::bad_alloc&) {
            logOnce("texture:" + image.file,
                    "cannot make a texture for " + image.file + ": out of memory");
            return noTexture();
        }
        const std::uint8_t* s = image.rgba.data();
        std::uint8_t alphas = 255;
        for (std::size_t i = 0; i < n; ++i, s += 4) {
            alphas &= s[3];
            into[i] = static_cast<std::uint32_t>(s[3]) << 24 |
                      static_cast<std::uint32_t>(s[0]) << 16 |
                      static_cast<std::uint32_t>(s[1]) << 8 | s[2];
        }
        opaque = alphas == 255;
        pixels = into.data();
    }
    cached->width = image.width;
    cached->opaque = opaque;
    if (opaque) {
        cached->shown = {0, 0, image.width, image.height};
        cached->reach = std::hypot(image.width - 1, image.height - 1) / 2;
    } else {
        findShown(image.rgba.data(), image.width, image.height, cached->shown, cached->reach);
    }
    if (!direct) {
        // An opaque picture in the window surface's own layout is copied to it row by row, with
        // no conversion (the same bytes, the alpha byte unread).
        const std::uint32_t format = opaque && textureFormat_ == SDL_PIXELFORMAT_ARGB8888 &&
                                             windowFormat() == SDL_PIXELFORMAT_RGB888
                                         ? static_cast<std::uint32_t>(SDL_PIXELFORMAT_RGB888)
                                         : textureFormat_;
        cached->texture = makeTexture(image.file, format, image.width, image.height, pixels, pitch);
        // A background's worth of room is worth keeping between pictures, not more.
        if (scratch_.capacity() > 1024u * 1024u) std::vector<std::uint32_t>().swap(scratch_);
        if (!cached->texture) return noTexture();
    }
    cached->owner = life_;
    cached->bytes = image.rgba.size();
    life_->textureBytes += cached->bytes;
    image.backendData = cached;
    return textureOf(*cached);
}

SdlRenderer::Texture SdlRenderer::textureOf(Picture& p) {
    return {p.texture, p.pixels.empty() ? nullptr : p.pixels.data(), p.width, p.opaque, &p};
}

SDL_Texture* SdlRenderer::makeTexture(const std::string& file, std::uint32_t format, int w, int h,
                                      const void* pixels, int pitch) {
    SDL_Texture* t = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) {
        logOnce("texture:" + file, "cannot make a texture for " + file + ": " + SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(t, nullptr, pixels, pitch);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

SDL_Texture* SdlRenderer::sdlTexture(const DrawQuad& q, const Texture& found) {
    if (found.texture || !found.pixels) return found.texture;
    // A picture kept for painting the surface directly, which SDL must draw after all.
    Picture& p = *found.picture;
    p.texture = makeTexture(q.image->file, SDL_PIXELFORMAT_ARGB8888, p.width, q.image->height,
                            p.pixels.data(), p.width * 4);
    return p.texture;
}

bool SdlRenderer::directFormat() { return window_ && windowFormat() == SDL_PIXELFORMAT_RGB888; }

SDL_Surface* SdlRenderer::directSurface(const PixelRect& r) {
    SDL_Surface* surface = window_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (!surface || !surface->format || surface->format->format != SDL_PIXELFORMAT_RGB888 ||
        SDL_MUSTLOCK(surface) || r.x0 < 0 || r.y0 < 0 || r.x1 > surface->w || r.y1 > surface->h)
        return nullptr;
    // What SDL has queued lands first.
    SDL_RenderFlush(renderer_);
    return surface;
}

std::uint32_t SdlRenderer::windowFormat() {
    if (!window_) return SDL_PIXELFORMAT_UNKNOWN;
    const SDL_Surface* surface = SDL_GetWindowSurface(window_);
    return surface && surface->format ? surface->format->format
                                      : static_cast<std::uint32_t>(SDL_PIXELFORMAT_UNKNOWN);
}

SDL_Texture* SdlRenderer::checkerTexture() {
    if (checker_) return checker_;
    // A 4 x 4 magenta and white checker, scaled without smoothing: a missing picture is obvious.
    std::array<std::uint8_t, 4 * 4 * 4> px{};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* p = &px[static_cast<std::size_t>((y * 4 + x) * 4)];
            const bool magenta = (x + y) % 2 == 0;
            p[0] = 255;
            p[1] = magenta ? 0 : 255;
            p[2] = 255;
            p[3] = 255;
        }
    }
    checker_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 4, 4);
    if (checker_) {
        SDL_UpdateTexture(checker_, nullptr, px.data(), 4 * 4);
        SDL_SetTextureScaleMode(checker_, SDL_ScaleModeNearest);
    }
    return checker_;
}

bool SdlRenderer::layout(const DrawList& frame) {
    outW_ = 0;
    outH_ = 0;
    SDL_GetRendererOutputSize(renderer_, &outW_, &outH_);
    if (outW_ <= 0 || outH_ <= 0 || frame.designSize.width <= 0 || frame.designSize.height <= 0) {
        return false;
    }
    sx_ = outW_ / static_cast<double>(frame.designSize.width);
    sy_ = outH_ / static_cast<double>(frame.designSize.height);
    designH_ = frame.designSize.height;
    return true;
}

void SdlRenderer::paint(const DrawList& frame) {
    last_.valid = false;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (!layout(frame)) return;
    lastBreak_ = SDL_GetPerformanceCounter();
    for (const DrawQuad& q : frame.quads) {
        maybeBreak(false);
        if (!q.image || q.color.a == 0) continue;
        const Texture found = textureFor(*q.image);
        if (sampledOnSoftware(q, found)) {
            drawSampled(q, pixelBounds(q.transform, q.image->width, q.image->height,
                                       frame.designSize, outW_, outH_, 2));
        } else {
            drawQuad(q, found, {0, 0, outW_, outH_});
        }
    }
    if (frame.veil > 0) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, frame.veil);
        SDL_RenderFillRect(renderer_, nullptr);
    }
}

void SdlRenderer::drawQuad(const DrawQuad& q, const Texture& found, const PixelRect& clip) {
    if (found.pixels && copyDirect(q, found, clip)) return;
    SDL_Texture* tex = found.shows() ? sdlTexture(q, found) : checkerTexture();
    if (!tex) return;
    // An opaque picture drawn at full opacity is a plain copy: no blending to pay for.
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    if (q.blend == BlendMode::Additive) {
        mode = SDL_BLENDMODE_ADD;
    } else if (found.opaque && q.color.a == 255) {
        mode = SDL_BLENDMODE_NONE;
    }
    SDL_SetTextureBlendMode(tex, mode);
    SDL_SetTextureColorMod(tex, q.color.r, q.color.g, q.color.b);
    SDL_SetTextureAlphaMod(tex, q.color.a);
    const double w = q.image->width;
    const double h = q.image->height;
    const Affine& m = q.transform;
    const double sx = sx_;
    const double sy = sy_;
    // Pictures that are only moved, scaled, flipped and turned (nearly all of them) are copied
    // as rectangles: SDL draws those exactly with every renderer, while its software renderer's
    // textured triangles leave a visible seam along a stretched picture's diagonal. Skewed ones
    // (a turned parent over a child scaled unevenly) go as two triangles.
    // On the output (y down): where one picture pixel to the right and one pixel down go.
    const double ux = m.a * sx, uy = -m.b * sy;
    const double dx = -m.c * sx, dy = m.d * sy;
    const double lenU = std::hypot(ux, uy);
    const double lenD = std::hypot(dx, dy);
    if (lenU * w < 1e-3 || lenD * h < 1e-3) return;
    if (std::abs(ux * dx + uy * dy) <= 1e-6 * lenU * lenD) {
        const double angle = std::atan2(uy, ux);
        // Down in the picture is either the rotated down (no flip) or its opposite.
        const bool flipped = (-std::sin(angle) * dx + std::cos(angle) * dy) < 0;
        const Vec2 c = m.apply({static_cast<float>(w / 2), static_cast<float>(h / 2)});
        const double cx = c.x * sx;
        const double cy = (designH_ - c.y) * sy;
        const double dw = w * lenU;
        const double dh = h * lenD;
        const SDL_FRect dst{static_cast<float>(cx - dw / 2), static_cast<float>(cy - dh / 2),
                            static_cast<float>(dw), static_cast<float>(dh)};
        if (std::abs(angle) < 1e-9 && !flipped) {
            SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
        } else {
            SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, angle * 180.0 / std::numbers::pi,
                              nullptr, flipped ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
        }
        return;
    }
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    // Picture corners (y up) and their texture coordinates (rows top to bottom).
    const Vec2 corners[4] = {{0, 0}, {fw, 0}, {fw, fh}, {0, fh}};
    const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // Triangles take their tint from the vertices; the texture's own mod stays neutral.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    const SDL_Color color{q.color.r, q.color.g, q.color.b, q.color.a};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 d = m.apply(corners[i]);
        v[i] = SDL_Vertex{{static_cast<float>(d.x * sx), static_cast<float>((designH_ - d.y) * sy)},
                          color,
                          uv[i]};
    }
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, tex, v, 4, kIndices, 6);
}

namespace {

// Whether a quad is a plain copy of its picture, pixel for pixel (moved only): SDL's software
// renderer draws those exactly however they are clipped. Its scaled copies are sampled from where
// the clip starts, and its turned ones cost it several scratch pictures a quad, so the software
// path samples every other quad itself.
bool plainCopy(const Affine& m, double w, double h, double texW, double texH, double sx,
               double sy) {
    const double ux = m.a * sx, uy = -m.b * sy;
    const double dx = -m.c * sx, dy = m.d * sy;
    if (std::abs(uy) > 1e-12 || std::abs(dx) > 1e-12 || ux <= 0 || dy <= 0) return false;
    return static_cast<int>(w * ux) == static_cast<int>(texW) &&
           static_cast<int>(h * dy) == static_cast<int>(texH);
}

// a + (b - a) * f / 256 on each of the four bytes of two pixels.
inline std::uint32_t lerpPacked(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
    const std::uint32_t g = 256 - f;
    const std::uint32_t rb = ((a & 0x00ff00ffu) * g + (b & 0x00ff00ffu) * f) >> 8;
    const std::uint32_t ag = ((a >> 8) & 0x00ff00ffu) * g + ((b >> 8) & 0x00ff00ffu) * f;
    return (rb & 0x00ff00ffu) | (ag & 0xff00ff00u);
}

// The placeholder's checker, as the sampler reads it: 4 x 4, magenta and white.
const std::array<std::uint8_t, 64>& checkerPixels() {
    static const std::array<std::uint8_t, 64> px = [] {
        std::array<std::uint8_t, 64> p{};
        for (int i = 0; i < 16; ++i) {
            const bool magenta = (i % 4 + i / 4) % 2 == 0;
            p[static_cast<std::size_t>(i) * 4 + 0] = 255;
            p[static_cast<std::size_t>(i) * 4 + 1] = magenta ? 0 : 255;
            p[static_cast<std::size_t>(i) * 4 + 2] = 255;
            p[static_cast<std::size_t>(i) * 4 + 3] = 255;
        }
        return p;
    }();
    return px;
}

struct SampleJob {
    const std::uint8_t* src;  // straight RGBA
    int tw;
    int th;
    bool nearest;
    std::int64_t du;  // texel steps per output pixel, 16.16
    std::int64_t dv;
};

// a / b rounded down, for b > 0.
inline std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Narrows [k0, k1) to the columns k for which lo <= a + k * d < hi, exactly (whole numbers, so
// no pixel is kept or lost by a rounding).
inline void narrowTo(std::int64_t a, std::int64_t d, std::int64_t lo, std::int64_t hi, int& k0,
                     int& k1) {
    if (d == 0) {
        if (a < lo || a >= hi) k1 = k0;
        return;
    }
    // Held within the row before turning into ints: far-off pictures give huge quotients.
    std::int64_t from, to;  // from <= k < to
    if (d > 0) {
        from = -floorDiv(a - lo, d);
        to = floorDiv(hi - 1 - a, d) + 1;
    } else {
        from = floorDiv(a - hi, -d) + 1;
        to = floorDiv(a - lo, -d) + 1;
    }
    k0 = static_cast<int>(std::clamp<std::int64_t>(from, k0, k1));
    k1 = static_cast<int>(std::clamp<std::int64_t>(to, k0, k1));
}

// A texel as one word (the picture's bytes, R lowest); clear beyond the picture's edges.
inline std::uint32_t texelAt(const SampleJob& j, std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= j.tw || y >= j.th) return 0;
    std::uint32_t t;
    std::memcpy(&t, j.src + (y * j.tw + x) * 4, 4);
    return t;
}

// Whether the output pixel whose centre samples (u, v) lies on the picture: as a GPU fills a
// quad, by the pixel's centre.
inline bool covers(const SampleJob& j, std::int64_t u, std::int64_t v) {
    const std::int64_t cu = u + 0x8000;
    const std::int64_t cv = v + 0x8000;
    return cu >= 0 && cv >= 0 && cu < (static_cast<std::int64_t>(j.tw) << 16) &&
           cv < (static_cast<std::int64_t>(j.th) << 16);
}

// The four texels around (u, v), 16.16, held to the picture's edge (as a GPU clamps to the
// edge), so a stretched picture keeps its colour out to its sides.
struct Taps {
    std::uint32_t t00, t10, t01, t11;
};
inline Taps tapsAt(const SampleJob& j, std::int64_t u, std::int64_t v) {
    const std::int64_t x0 = u >> 16;
    const std::int64_t y0 = v >> 16;
    const std::size_t row = static_cast<std::size_t>(j.tw) * 4;
    Taps t;
    if (static_cast<std::uint64_t>(x0) < static_cast<std::uint64_t>(j.tw - 1) &&
        static_cast<std::uint64_t>(y0) < static_cast<std::uint64_t>(j.th - 1)) {
        const std::uint8_t* p00 = j.src + (y0 * j.tw + x0) * 4;
        std::memcpy(&t.t00, p00, 4);
        std::memcpy(&t.t10, p00 + 4, 4);
        std::memcpy(&t.t01, p00 + row, 4);
        std::memcpy(&t.t11, p00 + row + 4, 4);
        return t;
    }
    const std::int64_t xa = std::clamp<std::int64_t>(x0, 0, j.tw - 1);
    const std::int64_t xb = std::clamp<std::int64_t>(x0 + 1, 0, j.tw - 1);
    const std::int64_t ya = std::clamp<std::int64_t>(y0, 0, j.th - 1);
    const std::int64_t yb = std::clamp<std::int64_t>(y0 + 1, 0, j.th - 1);
    std::memcpy(&t.t00, j.src + ya * static_cast<std::int64_t>(row) + xa * 4, 4);
    std::memcpy(&t.t10, j.src + ya * static_cast<std::int64_t>(row) + xb * 4, 4);
    std::memcpy(&t.t01, j.src + yb * static_cast<std::int64_t>(row) + xa * 4, 4);
    std::memcpy(&t.t11, j.src + yb * static_cast<std::int64_t>(row) + xb * 4, 4);
    return t;
}

// The columns [k0, k1) of a row of `n` whose centres lie on the picture (those `covers` takes);
// (u, v) moved on to k0.
inline void rowSpan(const SampleJob& j, std::int64_t& u, std::int64_t& v, int n, int& k0, int& k1) {
    constexpr std::int64_t kHalf = 1 << 15;
    k0 = 0;
    k1 = n;
    narrowTo(u, j.du, -kHalf, (static_cast<std::int64_t>(j.tw) << 16) - kHalf, k0, k1);
    narrowTo(v, j.dv, -kHalf, (static_cast<std::int64_t>(j.th) << 16) - kHalf, k0, k1);
    u += k0 * j.du;
    v += k0 * j.dv;
}

// One row of `n` sampled pixels, from (u, v) at its first pixel stepping (du, dv) a pixel:
// bilinear over straight RGBA, nearest for the checker, clear off the picture. Each
// pixel goes to `sink(k, rgba)` as the picture's bytes in one word (R lowest); the columns
// certainly clear go to `sink.clear(from, to)`.
template <class Sink>
void sampleRow(const SampleJob& j, std::int64_t u, std::int64_t v, int n, Sink& sink) {
    int k0, k1;
    rowSpan(j, u, v, n, k0, k1);
    sink.clear(0, k0);
    sink.clear(k1, n);
    for (int k = k0; k < k1; ++k, u += j.du, v += j.dv) {
        if (!covers(j, u, v)) {
            sink(k, 0);
            continue;
        }
        if (j.nearest) {
            sink(k, texelAt(j, (u + 0x8000) >> 16, (v + 0x8000) >> 16));
            continue;
        }
        const std::uint32_t fx = static_cast<std::uint32_t>(u >> 8) & 0xff;
        const std::uint32_t fy = static_cast<std::uint32_t>(v >> 8) & 0xff;
        const Taps t = tapsAt(j, u, v);
        sink(k, lerpPacked(lerpPacked(t.t00, t.t10, fx), lerpPacked(t.t01, t.t11, fx), fy));
    }
}

// The picture's bytes R, G, B, A as the texture's word A, R, G, B.
inline std::uint32_t toArgb(std::uint32_t p) {
    return (p & 0xff00ff00u) | (p & 0xffu) << 16 | ((p >> 16) & 0xffu);
}

// Writes sampled pixels into a texture row as ARGB.
struct RowWriter {
    std::uint32_t* out;
    void clear(int from, int to) { std::fill(out + from, out + to, 0u); }
    void operator()(int k, std::uint32_t p) { out[k] = toArgb(p); }
};

// x * y / 255, rounded, for bytes.
inline std::uint32_t mul255(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// Blends sampled pixels straight into a window surface row (XRGB), tinted and faded as the quad
// asks: over it (normal) or added to it (additive).
struct RowBlender {
    std::uint32_t* out;
    std::uint32_t tintR, tintG, tintB, alpha;
    bool white;  // no tint
    bool additive;
    void clear(int, int) {}
    void operator()(int k, std::uint32_t p) {
        std::uint32_t a = mul255(p >> 24, alpha);
        if (a == 0) return;
        std::uint32_t s = toArgb(p) & 0x00ffffffu;
        if (!white) {
            s = mul255((s >> 16) & 0xff, tintR) << 16 | mul255((s >> 8) & 0xff, tintG) << 8 |
                mul255(s & 0xff, tintB);
        }
        const std::uint32_t d = out[k];
        if (additive) {
            const std::uint32_t r =
                std::min(255u, ((d >> 16) & 0xff) + mul255((s >> 16) & 0xff, a));
            const std::uint32_t g = std::min(255u, ((d >> 8) & 0xff) + mul255((s >> 8) & 0xff, a));
            const std::uint32_t b = std::min(255u, (d & 0xff) + mul255(s & 0xff, a));
            out[k] = (d & 0xff000000u) | r << 16 | g << 8 | b;
            return;
        }
        if (a == 255) {
            out[k] = (d & 0xff000000u) | s;
            return;
        }
        const std::uint32_t w = a + (a >> 7);  // 0..256
        const std::uint32_t rb =
            (((s & 0x00ff00ffu) * w + (d & 0x00ff00ffu) * (256 - w)) >> 8) & 0x00ff00ffu;
        const std::uint32_t g =
            (((s & 0x0000ff00u) * w + (d & 0x0000ff00u) * (256 - w)) >> 8) & 0x0000ff00u;
        out[k] = (d & 0xff000000u) | rb | g;
    }
};

#if defined(__SSE2__)
// Each of two pixels' weight in its four 16-bit lanes.
inline __m128i pairWeights(std::uint32_t first, std::uint32_t second) {
    const __m128i w = _mm_shufflelo_epi16(_mm_cvtsi32_si128(static_cast<int>(first | second << 16)),
                                          _MM_SHUFFLE(1, 1, 0, 0));
    return _mm_unpacklo_epi32(w, w);
}

// The fraction (0..255) of a 16.16 place.
inline std::uint32_t weightOf(std::int64_t place) {
    return static_cast<std::uint32_t>(place >> 8) & 0xff;
}

// Bilinear sample and blend over the surface's XRGB in one pass, two pixels at a time in 16-bit
// lanes: tinted and faded by `mods` (B, G, R, A lanes) unless `Plain`, added rather than laid over
// when `Additive`. A pixel comes out the same whether it is worked alone or beside another.
template <bool Plain, bool Additive>
void blendRow(const SampleJob& j, std::int64_t u, std::int64_t v, int n, std::uint32_t* out,
              __m128i mods) {
    const std::int64_t u0 = u;
    const std::int64_t v0 = v;
    int k0, k1;
    rowSpan(j, u, v, n, k0, k1);
    if (wide::on()) {
        alignas(16) std::uint16_t m[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(m), mods);
        const wide::SampledRow row{j.src, j.tw, j.th, j.du, j.dv, {m[0], m[1], m[2], m[3]}};
        if (wide::blendSampledRow(row, Plain, Additive, u, v, k0, k1, out)) return;
    }
    // Where all four texels lie inside the picture, no pixel needs a check of its own.
    int i0 = k0, i1 = k1;
    narrowTo(u0, j.du, 0, static_cast<std::int64_t>(j.tw - 1) << 16, i0, i1);
    narrowTo(v0, j.dv, 0, static_cast<std::int64_t>(j.th - 1) << 16, i0, i1);
    if (i1 <= i0) i0 = i1 = k1;
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(256);
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xff));
    const std::size_t row = static_cast<std::size_t>(j.tw) * 4;
    // Two pixels: `top` holds the texels (x0, y0) of the first and the second, then (x0 + 1, y0)
    // of each; `bottom` the same a row down; `dst` the two surface pixels in its low half.
    // `solid` when all eight texels are opaque: laid over at full weight, the sample replaces
    // what is there (the same as the blend at weight 256 gives).
    const auto mix = [&](__m128i top, __m128i bottom, __m128i wx, __m128i wy, __m128i dst,
                         bool solid) {
        const __m128i iwy = _mm_sub_epi16(full, wy);
        // Each lane's sum stays within 255 * 256: no 16-bit overflow.
        const __m128i left =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top, zero), iwy),
                                         _mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero), wy)),
                           8);
        const __m128i right =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(top, zero), iwy),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(bottom, zero), wy)),
                           8);
        const __m128i rgba =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(left, _mm_sub_epi16(full, wx)),
                                         _mm_mullo_epi16(right, wx)),
                           8);
        // R, G, B, A lanes to the surface's B, G, R order; the weight is A scaled to 0..256.
        __m128i bgra = _mm_shufflehi_epi16(_mm_shufflelo_epi16(rgba, _MM_SHUFFLE(3, 0, 1, 2)),
                                           _MM_SHUFFLE(3, 0, 1, 2));
        if constexpr (!Plain) {
            // x * m / 255, rounded, in each lane (x * m + 128 stays within 16 bits).
            const __m128i t = _mm_add_epi16(_mm_mullo_epi16(bgra, mods), _mm_set1_epi16(128));
            bgra = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        }
        if (Plain && !Additive && solid) {
            return _mm_or_si128(_mm_andnot_si128(keep, _mm_packus_epi16(bgra, zero)),
                                _mm_and_si128(keep, dst));
        }
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(bgra, _MM_SHUFFLE(3, 3, 3, 3)),
                                        _MM_SHUFFLE(3, 3, 3, 3));
        a = _mm_add_epi16(a, _mm_srli_epi16(a, 7));
        const __m128i d = _mm_unpacklo_epi8(dst, zero);
        __m128i mixed;
        if constexpr (Additive) {
            // Saturated when packed back to bytes.
            mixed = _mm_add_epi16(d, _mm_srli_epi16(_mm_mullo_epi16(bgra, a), 8));
        } else {
            mixed = _mm_srli_epi16(
                _mm_add_epi16(_mm_mullo_epi16(bgra, a), _mm_mullo_epi16(d, _mm_sub_epi16(full, a))),
                8);
        }
        return _mm_or_si128(_mm_andnot_si128(keep, _mm_packus_epi16(mixed, zero)),
                            _mm_and_si128(keep, dst));
    };
    const auto edge = [&](int from, int to) {
        for (int k = from; k < to; ++k, u += j.du, v += j.dv) {
            if (!covers(j, u, v)) continue;
            const auto [t00, t10, t01, t11] = tapsAt(j, u, v);
            if ((t00 | t10 | t01 | t11) >> 24 == 0) continue;  // clear there
            const __m128i px =
                mix(_mm_set_epi32(0, static_cast<int>(t10), 0, static_cast<int>(t00)),
                    _mm_set_epi32(0, static_cast<int>(t11), 0, static_cast<int>(t01)),
                    pairWeights(weightOf(u), 0), pairWeights(weightOf(v), 0),
                    _mm_cvtsi32_si128(static_cast<int>(out[k])), false);
            out[k] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(px));
        }
    };
    const auto at = [&](std::int64_t uu, std::int64_t vv) {
        return j.src + ((vv >> 16) * j.tw + (uu >> 16)) * 4;
    };
    edge(k0, i0);
    int k = i0;
    // The pair's places (u, u + du, v, v + dv) in 32-bit lanes, for their weights: inside the
    // picture they are positive and fit, as do two steps.
    __m128i places = _mm_setr_epi32(static_cast<int>(u), static_cast<int>(u + j.du),
                                    static_cast<int>(v), static_cast<int>(v + j.dv));
    const __m128i steps = _mm_setr_epi32(static_cast<int>(2 * j.du), static_cast<int>(2 * j.du),
                                         static_cast<int>(2 * j.dv), static_cast<int>(2 * j.dv));
    const __m128i fraction = _mm_set1_epi32(0xff);
    for (; k + 2 <= i1;
         k += 2, u += 2 * j.du, v += 2 * j.dv, places = _mm_add_epi32(places, steps)) {
        const std::uint8_t* p = at(u, v);
        const std::uint8_t* q = at(u + j.du, v + j.dv);
        const auto load = [](const std::uint8_t* from) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
        };
        const __m128i top = _mm_unpacklo_epi32(load(p), load(q));
        const __m128i bottom = _mm_unpacklo_epi32(load(p + row), load(q + row));
        // Both clear when all eight alphas (the last byte of each texel) are 0.
        const int zeros = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(top, bottom), zero));
        if ((zeros & 0x8888) == 0x8888) continue;
        // As weightOf: 16-bit lanes (u, u1, v, v1) twice, each doubled, then four of each.
        const __m128i w = _mm_and_si128(_mm_srli_epi32(places, 8), fraction);
        const __m128i w16 = _mm_packs_epi32(w, w);
        const __m128i doubled = _mm_unpacklo_epi16(w16, w16);
        bool solid = false;
        if constexpr (Plain && !Additive) {
            const __m128i both = _mm_and_si128(top, bottom);
            solid = (_mm_movemask_epi8(_mm_cmpeq_epi8(both, opaque)) & 0x8888) == 0x8888;
        }
        const __m128i px = mix(top, bottom, _mm_unpacklo_epi32(doubled, doubled),
                               _mm_unpackhi_epi32(doubled, doubled),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(out + k)), solid);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), px);
    }
    edge(k, k1);
}
#endif

#if defined(__SSE2__)
// Samples a row as the blending sampler above does, without blending: each pixel's bilinear mix
// (down, then across, in 0..256 weights) as ARGB, 0 where its centre lies off the picture. Laid
// over the surface by blendPixels, a pixel comes out as that sampler gives it.
void sampleRowExact(const SampleJob& j, std::int64_t u, std::int64_t v, int n, std::uint32_t* out) {
    for (int k = 0; k < n; ++k, u += j.du, v += j.dv) {
        if (!covers(j, u, v)) {
            out[k] = 0;
            continue;
        }
        const Taps t = tapsAt(j, u, v);
        const std::uint32_t wx = weightOf(u);
        const std::uint32_t wy = weightOf(v);
        std::uint32_t c[4];
        for (int i = 0; i < 4; ++i) {
            const int sh = 8 * i;
            const std::uint32_t left =
                (((t.t00 >> sh) & 0xff) * (256 - wy) + ((t.t01 >> sh) & 0xff) * wy) >> 8;
            const std::uint32_t right =
                (((t.t10 >> sh) & 0xff) * (256 - wy) + ((t.t11 >> sh) & 0xff) * wy) >> 8;
            c[i] = (left * (256 - wx) + right * wx) >> 8;
        }
        out[k] = c[3] << 24 | c[0] << 16 | c[1] << 8 | c[2];
    }
}
#endif

// A picture's ARGB pixels laid over (or added to) a row of the surface's XRGB, tinted and faded
// by `mods` (B, G, R, A) unless `Plain`; the same arithmetic as the sampler's, so a picture looks
// the same copied as sampled. The surface's unused byte is left as it was.
template <bool Plain, bool Additive>
void blendPixelRow(const std::uint32_t* from, std::uint32_t* to, int n, const Color4B& mods) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(256);
    const __m128i m =
        _mm_setr_epi16(mods.b, mods.g, mods.r, mods.a, mods.b, mods.g, mods.r, mods.a);
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i alphas = _mm_set1_epi32(static_cast<int>(0xff000000u));
    // Two pixels in 16-bit lanes.
    const auto mix = [&](__m128i s, __m128i d) {
        if constexpr (!Plain) {
            // x * m / 255, rounded, in each lane (x * m + 128 stays within 16 bits).
            const __m128i t = _mm_add_epi16(_mm_mullo_epi16(s, m), _mm_set1_epi16(128));
            s = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        }
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)),
                                        _MM_SHUFFLE(3, 3, 3, 3));
        a = _mm_add_epi16(a, _mm_srli_epi16(a, 7));
        if constexpr (Additive) {
            // Saturated when packed back to bytes.
            return _mm_add_epi16(d, _mm_srli_epi16(_mm_mullo_epi16(s, a), 8));
        } else {
            return _mm_srli_epi16(
                _mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, _mm_sub_epi16(full, a))),
                8);
        }
    };
    const auto four = [&](const void* src, void* dst) {
        const __m128i s = _mm_loadu_si128(static_cast<const __m128i*>(src));
        const __m128i sa = _mm_and_si128(s, alphas);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero)) == 0xffff) return;  // all clear
        const __m128i d = _mm_loadu_si128(static_cast<const __m128i*>(dst));
        __m128i out;
        if (Plain && !Additive && _mm_movemask_epi8(_mm_cmpeq_epi32(sa, alphas)) == 0xffff) {
            out = s;  // all opaque
        } else {
            out = _mm_packus_epi16(mix(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                   mix(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
        }
        out = _mm_or_si128(_mm_andnot_si128(keep, out), _mm_and_si128(keep, d));
        _mm_storeu_si128(static_cast<__m128i*>(dst), out);
    };
    const std::uint16_t wideMods[4] = {mods.b, mods.g, mods.r, mods.a};
    int k = wide::on() ? wide::blendPixels(from, to, n, wideMods, Plain, Additive) : 0;
    for (; k + 4 <= n; k += 4) four(from + k, to + k);
    if (k < n) {
        std::uint32_t s[4] = {}, d[4] = {};
        const auto rest = static_cast<std::size_t>(n - k) * 4;
        std::memcpy(s, from + k, rest);
        std::memcpy(d, to + k, rest);
        four(s, d);
        std::memcpy(to + k, d, rest);
    }
#else
    for (int k = 0; k < n; ++k) {
        std::uint32_t s = from[k];
        std::uint32_t c[4] = {s & 0xff, (s >> 8) & 0xff, (s >> 16) & 0xff, s >> 24};
        if constexpr (!Plain) {
            const std::uint32_t mm[4] = {mods.b, mods.g, mods.r, mods.a};
            for (int i = 0; i < 4; ++i) c[i] = mul255(c[i], mm[i]);
        }
        const std::uint32_t w = c[3] + (c[3] >> 7);
        const std::uint32_t d = to[k];
        std::uint32_t out = d & 0xff000000u;
        for (int i = 0; i < 3; ++i) {
            const std::uint32_t dc = (d >> (8 * i)) & 0xff;
            const std::uint32_t v = Additive ? std::min(255u, dc + ((c[i] * w) >> 8))
                                             : (c[i] * w + dc * (256 - w)) >> 8;
            out |= v << (8 * i);
        }
        to[k] = out;
    }
#endif
}

void blendPixels(const std::uint32_t* from, std::uint32_t* to, int n, const Color4B& mods,
                 bool white, bool additive) {
    const bool plain = white && mods.a == 255;
    if (plain && !additive) {
        blendPixelRow<true, false>(from, to, n, mods);
    } else if (!additive) {
        blendPixelRow<false, false>(from, to, n, mods);
    } else if (plain) {
        blendPixelRow<true, true>(from, to, n, mods);
    } else {
        blendPixelRow<false, true>(from, to, n, mods);
    }
}

}  // namespace

bool SdlRenderer::sampledOnSoftware(const DrawQuad& q, const Texture& found) const {
    if (!software_) return false;
    const double w = q.image->width;
    const double h = q.image->height;
    return found.shows() ? !plainCopy(q.transform, w, h, w, h, sx_, sy_)
                         : !plainCopy(q.transform, w, h, 4, 4, sx_, sy_);
}

namespace {

// std::llround, without the library call (which costs more than the rest of a short row's
// setup). Exact for any |x| below 2^63: the part after the point is taken exactly, and from 2^52
// on every double is whole.
inline std::int64_t roundedAway(double x) {
    auto t = static_cast<std::int64_t>(x);  // toward zero
    const double rest = x - static_cast<double>(t);
    if (rest >= 0.5) {
        ++t;
    } else if (rest <= -0.5) {
        --t;
    }
    return t;
}

// How a quad's pixels are sampled: the picture, and the texel place (16.16, rows top to bottom,
// centres at .5) of any output pixel's centre. Each pixel's sample comes from its own place
// alone, the same whatever part of the output is painted.
struct SamplePlan {
    SampleJob job;
    Affine back;  // output pixels to picture units
    double ku, kv, ph;
    // Where row y's pixel x samples.
    void start(int y, int x, std::int64_t& u, std::int64_t& v) const {
        constexpr double kOne = 65536.0;
        const double cy = y + 0.5;
        u = roundedAway((ku * (back.a * 0.5 + back.c * cy + back.tx) - 0.5) * kOne) + x * job.du;
        v = roundedAway((kv * (ph - (back.b * 0.5 + back.d * cy + back.ty)) - 0.5) * kOne) +
            x * job.dv;
    }
};

bool planSample(const DrawQuad& q, double sx, double sy, double designH, SamplePlan& plan) {
    const Image& img = *q.image;
    const bool checker = img.placeholder || img.width <= 0 || img.height <= 0 ||
                         img.rgba.size() < static_cast<std::size_t>(img.width) * img.height * 4;
    const int tw = checker ? 4 : img.width;
    const int th = checker ? 4 : img.height;
    const double pw = img.width;
    const double ph = img.height;
    if (pw <= 0 || ph <= 0) return false;
    // Picture units (y up) to output pixels (y down), and back.
    const Affine& m = q.transform;
    const Affine toOut{sx * m.a, -sy * m.b, sx * m.c, -sy * m.d, sx * m.tx, sy * (designH - m.ty)};
    plan.back = toOut.inverse();
    if (plan.back.a == 0 && plan.back.b == 0 && plan.back.c == 0 && plan.back.d == 0) return false;
    plan.ku = tw / pw;
    plan.kv = th / ph;
    plan.ph = ph;
    // A quad thinner than a millionth of a texel a pixel, or billions of texels away, shows
    // nothing; past these bounds its fixed-point steps would not fit.
    const Affine& b = plan.back;
    const double step = std::max({std::abs(plan.ku * b.a), std::abs(plan.kv * b.b),
                                  std::abs(plan.ku * b.c), std::abs(plan.kv * b.d)});
    const double reach = std::max(std::abs(plan.ku * b.tx), std::abs(plan.kv * (ph - b.ty)));
    if (!(step < 1 << 20) || !(reach < 68719476736.0)) return false;  // 2^20, 2^36
    constexpr double kOne = 65536.0;
    plan.job = {checker ? checkerPixels().data() : img.rgba.data(),
                tw,
                th,
                checker,
                std::llround(plan.ku * plan.back.a * kOne),
                std::llround(-plan.kv * plan.back.b * kOne)};
    return true;
}

}  // namespace

bool SdlRenderer::sample(const DrawQuad& q, const PixelRect& r, SDL_Texture* into) {
    SamplePlan plan;
    if (r.empty() || !planSample(q, sx_, sy_, designH_, plan)) return false;
    const int rw = r.x1 - r.x0;
    const int rh = r.y1 - r.y0;
    const SDL_Rect part{0, 0, rw, rh};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(into, &part, &pixels, &pitch) != 0) return false;
    for (int y = r.y0; y < r.y1; ++y) {
        RowWriter writer{reinterpret_cast<std::uint32_t*>(
            static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y - r.y0) * pitch)};
        std::int64_t u, v;
        plan.start(y, r.x0, u, v);
        sampleRow(plan.job, u, v, rw, writer);
    }
    SDL_UnlockTexture(into);
    return true;
}

bool SdlRenderer::blendScaled(const DrawQuad& q, SamplePlanRef planRef, const PixelRect& r,
                              SDL_Surface* surface) {
    // Scaled but neither turned nor skewed, laid over (not added): every pixel's sample is the
    // same from frame to frame while the quad stays where it is, so the picture is sampled
    // whole once at this scale and copied from then on, blended by the copy's arithmetic, which
    // is the sampler's.
#if !defined(__SSE2__)
    // The sampler without SSE2 rounds otherwise.
    (void)q, (void)planRef, (void)r, (void)surface;
    return false;
#else
    const auto& plan = *static_cast<const SamplePlan*>(planRef);
    if (!scaledCache_ || q.blend == BlendMode::Additive || plan.job.nearest || plan.back.b != 0 ||
        plan.back.c != 0)
        return false;
    auto* pic = static_cast<Picture*>(q.image->backendData.get());
    if (!pic || pic->owner.lock() != life_) return false;
    const double key[9] = {plan.back.a,
                           plan.back.d,
                           plan.back.tx,
                           plan.back.ty,
                           plan.ku,
                           plan.kv,
                           plan.ph,
                           static_cast<double>(outW_),
                           static_cast<double>(outH_)};
    Picture::Scaled& sc = pic->scaled;
    if (!std::equal(key, key + 9, sc.key)) {
        // Seen at this place and scale for the first time: sampled as it comes, in case it is
        // moving (a copy comes out the same, so the change of path shows nothing).
        std::copy(key, key + 9, sc.key);
        sc.built = false;
        life_->scaledBytes -= sc.pixels.size() * 4;
        std::vector<std::uint32_t>().swap(sc.pixels);
        return false;
    }
    if (!sc.built) {
        // Where the picture lands: its corners through the inverse of `back`, a pixel wider.
        const double ia = 1 / plan.back.a;
        const double id = 1 / plan.back.d;
        const double xs[2] = {-plan.back.tx * ia, (q.image->width - plan.back.tx) * ia};
        const double ys[2] = {-plan.back.ty * id, (q.image->height - plan.back.ty) * id};
        PixelRect box{static_cast<int>(std::floor(std::min(xs[0], xs[1]))) - 1,
                      static_cast<int>(std::floor(std::min(ys[0], ys[1]))) - 1,
                      static_cast<int>(std::ceil(std::max(xs[0], xs[1]))) + 1,
                      static_cast<int>(std::ceil(std::max(ys[0], ys[1]))) + 1};
        box = box.clipped(outW_, outH_);
        const std::size_t bytes =
            box.empty() ? 0 : static_cast<std::size_t>(box.x1 - box.x0) * (box.y1 - box.y0) * 4;
        // Kept for as much as twice the output's pixels in all, first come first kept: the
        // backgrounds, painted first, are the pictures most often painted again in part.
        const std::size_t budget = static_cast<std::size_t>(outW_) * outH_ * 4 * 2;
        if (box.empty() || life_->scaledBytes + bytes > budget) return false;
        sc.box = box;
        sc.pixels.assign(bytes / 4, 0u);
        life_->scaledBytes += bytes;
        const int w = box.x1 - box.x0;
        for (int y = box.y0; y < box.y1; ++y) {
            std::int64_t u, v;
            plan.start(y, box.x0, u, v);
            sampleRowExact(plan.job, u, v, w,
                           sc.pixels.data() + static_cast<std::ptrdiff_t>(y - box.y0) * w);
        }
        sc.built = true;
    }
    const PixelRect d{std::max(r.x0, sc.box.x0), std::max(r.y0, sc.box.y0),
                      std::min(r.x1, sc.box.x1), std::min(r.y1, sc.box.y1)};
    if (d.empty()) return true;
    const bool white = q.color.r == 255 && q.color.g == 255 && q.color.b == 255;
    const int w = sc.box.x1 - sc.box.x0;
    // An opaque picture laid over at full opacity replaces what is under it where it covers the
    // pixel whole: copied as it is there (its alpha byte landing in the surface's unused one, as
    // a plain copy's does), blended only along its edges.
    PixelRect copied;
    if (pic->opaque && white && q.color.a == 255) copied = sampledInside(q).intersection(d);
    for (int y = d.y0; y < d.y1; ++y) {
        const std::uint32_t* line =
            sc.pixels.data() + static_cast<std::ptrdiff_t>(y - sc.box.y0) * w;
        const auto from = [&](int x) { return line + (x - sc.box.x0); };
        auto* to =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                             static_cast<std::ptrdiff_t>(y) * surface->pitch);
        if (y < copied.y0 || y >= copied.y1) {
            blendPixels(from(d.x0), to + d.x0, d.x1 - d.x0, q.color, white, false);
            continue;
        }
        if (copied.x0 > d.x0)
            blendPixels(from(d.x0), to + d.x0, copied.x0 - d.x0, q.color, white, false);
        std::memcpy(to + copied.x0, from(copied.x0),
                    static_cast<std::size_t>(copied.x1 - copied.x0) * 4);
        if (d.x1 > copied.x1)
            blendPixels(from(copied.x1), to + copied.x1, d.x1 - copied.x1, q.color, white, false);
    }
    return true;
#endif
}

bool SdlRenderer::blendColumns(SamplePlanRef planRef, const PixelRect& c, SDL_Surface* surface,
                               bool plain, bool additive,
                               const std::array<std::uint16_t, 4>& mods) {
    // Neither turned nor skewed: every row samples the same columns, at the same weights.
    if (!wide::on()) return false;
    const auto& plan = *static_cast<const SamplePlan*>(planRef);
    const SampleJob& j = plan.job;
    constexpr std::int64_t kHalf = 1 << 15;
    std::int64_t u, v0, v1, same;
    plan.start(c.y0, c.x0, u, v0);
    plan.start(c.y1 - 1, c.x0, same, v1);  // u is the same on every row
    int k0 = 0, k1 = c.x1 - c.x0;
    narrowTo(u, j.du, -kHalf, (static_cast<std::int64_t>(j.tw) << 16) - kHalf, k0, k1);
    if (k1 <= k0) return true;  // no column's centre on the picture
    u += k0 * j.du;
    const int n = k1 - k0;
    columns_.resize(static_cast<std::size_t>(wide::columnsBytes(n, j.tw)) + 32);
    auto* base = reinterpret_cast<std::uint8_t*>(
        (reinterpret_cast<std::uintptr_t>(columns_.data()) + 31) & ~std::uintptr_t{31});
    // The columns' texels, then their weights and the mixed row, each 32-byte aligned.
    const std::size_t four = (static_cast<std::size_t>(n) + 3) / 4 * 4;
    const std::size_t weightsAt = (four * 4 + 31) / 32 * 32;
    wide::Columns cols{reinterpret_cast<std::int32_t*>(base),
                       reinterpret_cast<std::uint16_t*>(base + weightsAt),
                       reinterpret_cast<std::uint16_t*>(base + weightsAt + four * 16)};
    const wide::SampledRow row{j.src, j.tw, j.th, j.du, 0, {mods[0], mods[1], mods[2], mods[3]}};
    if (!wide::prepareColumns(row, u, n, v0, v1, cols)) return false;
    for (int y = c.y0; y < c.y1; ++y) {
        std::int64_t uy, v;
        plan.start(y, c.x0, uy, v);
        // The row's centres lie on the picture, or none of them does.
        if (v < -kHalf || v >= (static_cast<std::int64_t>(j.th) << 16) - kHalf) continue;
        auto* line =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                             static_cast<std::ptrdiff_t>(y) * surface->pitch);
        wide::blendColumnsRow(row, cols, plain, additive, v, line + c.x0 + k0);
    }
    return true;
}

bool SdlRenderer::blendSampled(const DrawQuad& q, const PixelRect& r) {
    // The caller has already cut `r` to the part being painted.
    SDL_Surface* surface = directSurface(r);
    if (!surface) return false;
    SamplePlan plan;
    if (!planSample(q, sx_, sy_, designH_, plan)) return true;  // nothing shows
    if (blendScaled(q, &plan, r, surface)) return true;
    const PixelRect c = r;
    const bool white = q.color.r == 255 && q.color.g == 255 && q.color.b == 255;
#if defined(__SSE2__)
    if (!plan.job.nearest) {
        const bool plain = white && q.color.a == 255;
        const bool additive = q.blend == BlendMode::Additive;
        if (plan.back.b == 0 && plan.back.c == 0 &&
            blendColumns(&plan, c, surface, plain, additive,
                         {q.color.b, q.color.g, q.color.r, q.color.a}))
            return true;
        // For both pixels of a pair.
        const __m128i mods = _mm_setr_epi16(q.color.b, q.color.g, q.color.r, q.color.a, q.color.b,
                                            q.color.g, q.color.r, q.color.a);
        auto row = [&](auto fn) {
            for (int y = c.y0; y < c.y1; ++y) {
                auto* line = reinterpret_cast<std::uint32_t*>(
                    static_cast<std::uint8_t*>(surface->pixels) +
                    static_cast<std::ptrdiff_t>(y) * surface->pitch);
                std::int64_t u, v;
                plan.start(y, c.x0, u, v);
                fn(plan.job, u, v, c.x1 - c.x0, line + c.x0, mods);
            }
        };
        if (plain && !additive) {
            row(blendRow<true, false>);
        } else if (!additive) {
            row(blendRow<false, false>);
        } else if (plain) {
            row(blendRow<true, true>);
        } else {
            row(blendRow<false, true>);
        }
        return true;
    }
#endif
    for (int y = c.y0; y < c.y1; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                             static_cast<std::ptrdiff_t>(y) * surface->pitch);
        RowBlender blender{row + c.x0,
                           q.color.r,
                           q.color.g,
                           q.color.b,
                           q.color.a,
                           white,
                           q.blend == BlendMode::Additive};
        std::int64_t u, v;
        plan.start(y, c.x0, u, v);
        sampleRow(plan.job, u, v, c.x1 - c.x0, blender);
    }
    return true;
}

void SdlRenderer::copySampled(const DrawQuad& q, SDL_Texture* from, const SDL_Rect& src,
                              const SDL_Rect& dst) {
    SDL_SetTextureBlendMode(
        from, q.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(from, q.color.r, q.color.g, q.color.b);
    SDL_SetTextureAlphaMod(from, q.color.a);
    SDL_RenderCopy(renderer_, from, &src, &dst);
}

void SdlRenderer::drawSampled(const DrawQuad& q, const PixelRect& area) {
    const PixelRect r = area.clipped(outW_, outH_);
    if (r.empty()) return;
    // On a window surface, straight into it; elsewhere through a scratch texture.
    if (blendSampled(q, r)) return;
    const int rw = r.x1 - r.x0;
    const int rh = r.y1 - r.y0;
    if (!sampled_ || sampledW_ < rw || sampledH_ < rh) {
        if (sampled_) SDL_DestroyTexture(sampled_);
        sampledW_ = std::max(sampledW_, rw);
        sampledH_ = std::max(sampledH_, rh);
        sampled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, sampledW_, sampledH_);
        if (!sampled_) return;
    }
    if (!sample(q, r, sampled_)) return;
    copySampled(q, sampled_, {0, 0, rw, rh}, {r.x0, r.y0, rw, rh});
}

void SdlRenderer::measure(const DrawList& frame) {
    next_.states.clear();
    next_.placed.clear();
    next_.covers.clear();
    next_.pins.clear();
    next_.veil = frame.veil;
    next_.design = frame.designSize;
    next_.outW = outW_;
    next_.outH = outH_;
    for (const DrawQuad& q : frame.quads) {
        if (!q.image || q.color.a == 0) continue;
        Placed p;
        p.quad = &q;
        p.texture = textureFor(*q.image);
        const std::shared_ptr<void>& pin = q.image->backendData;
        const double w = q.image->width;
        const double h = q.image->height;
        p.sampled = sampledOnSoftware(q, p.texture);
        // A pixel is sampled by where its centre falls, the places held to a 65536th of a texel:
        // a pixel past the picture's bounds is room enough. SDL rounds a copy's place its own way.
        const int pad = p.sampled ? 1 : 2;
        p.box = pixelBounds(q.transform, w, h, frame.designSize, outW_, outH_, pad);
        if (p.texture.shows())
            p.box = shownBounds(q, *p.texture.picture, frame.designSize, p.box, pad);
        p.solid = solidPart(q, p.texture, p.sampled);
        if (!p.solid.empty()) next_.covers.push_back(next_.placed.size());
        next_.states.push_back({pin.get(), q.transform, q.color, q.blend});
        next_.placed.push_back(p);
        next_.pins.push_back(pin);
    }
}

PixelRect SdlRenderer::shownBounds(const DrawQuad& q, const Picture& pic, Size design,
                                   const PixelRect& box, int pad) const {
    // Only texels that are not clear show, each as far as a sample that mixes it (under one
    // texel away on each axis, so under 1.5 texels in all): a turned round button repaints its
    // round part's box, not the corners of its turned square's.
    const double w = q.image->width;
    const double h = q.image->height;
    const PixelRect& t = pic.shown;
    if (t.empty()) return {};
    const Affine& m = q.transform;
    if (m.b == 0 && m.c == 0 && t == PixelRect{0, 0, q.image->width, q.image->height}) return box;
    const double x0 = std::max(0.0, t.x0 - 0.5);
    const double x1 = std::min(w, t.x1 + 0.5);
    const double y0 = std::max(0.0, h - t.y1 - 0.5);  // picture units, y up
    const double y1 = std::min(h, h - t.y0 + 0.5);
    PixelRect r = pixelBounds(q.transform * Affine::translate(x0, y0), x1 - x0, y1 - y0, design,
                              outW_, outH_, pad);
    const Vec2 c = m.apply({static_cast<float>(w / 2), static_cast<float>(h / 2)});
    const double reach = pic.reach + 1.5;
    const double cx = c.x * sx_;
    const double cy = (designH_ - c.y) * sy_;
    const double rx = reach * std::hypot(m.a, m.c) * sx_;
    const double ry = reach * std::hypot(m.b, m.d) * sy_;
    constexpr double kFar = 1 << 24;
    if (std::abs(cx) + rx < kFar && std::abs(cy) + ry < kFar) {
        const PixelRect round{static_cast<int>(std::floor(cx - rx)) - pad,
                              static_cast<int>(std::floor(cy - ry)) - pad,
                              static_cast<int>(std::ceil(cx + rx)) + pad,
                              static_cast<int>(std::ceil(cy + ry)) + pad};
        r = r.intersection(round);
    }
    return r.intersection(box);
}

bool SdlRenderer::coveredFirst(const PixelRect& r) const {
    for (const Placed& p : next_.placed) {
        if (!p.box.intersects(r)) continue;
        const DrawQuad& q = *p.quad;
        if (!p.texture.shows() || !p.texture.opaque || q.color.a != 255 ||
            q.blend != BlendMode::Normal)
            return false;
        return p.sampled ? p.solid.contains(r) : landing(q).contains(r);
    }
    return false;
}

PixelRect SdlRenderer::sampledInside(const DrawQuad& q) const {
    // Every pixel whose centre lies on a picture scaled without turning samples its texels, held
    // to its edges, and nothing else.
    const Affine& m = q.transform;
    if (m.b != 0 || m.c != 0) return {};
    const double xa = m.tx * sx_, xb = (m.a * q.image->width + m.tx) * sx_;
    const double ya = (designH_ - m.ty) * sy_, yb = (designH_ - m.d * q.image->height - m.ty) * sy_;
    constexpr double kFar = 1 << 24;
    if (!(std::abs(xa) < kFar && std::abs(xb) < kFar && std::abs(ya) < kFar && std::abs(yb) < kFar))
        return {};
    // The pixels whose centres lie a quarter pixel or more inside its edges: far more than
    // the sampler's rounding of a place (a 65536th of a texel).
    const PixelRect inner{static_cast<int>(std::ceil(std::min(xa, xb) - 0.25)),
                          static_cast<int>(std::ceil(std::min(ya, yb) - 0.25)),
                          static_cast<int>(std::floor(std::max(xa, xb) - 0.75)) + 1,
                          static_cast<int>(std::floor(std::max(ya, yb) - 0.75)) + 1};
    return inner.clipped(outW_, outH_);
}

PixelRect SdlRenderer::solidPart(const DrawQuad& q, const Texture& found, bool sampled) {
    // Only on the window surface, where a copy is painted here or by SDL's software renderer and
    // an alpha of 255 lays the texel down as it is, whatever was there.
    if (!software_ || !found.shows() || q.color.a != 255 || q.blend != BlendMode::Normal) return {};
    if (sampled) {
        // An opaque picture scaled (not turned) samples opaque texels only, held to its edges, for
        // every pixel whose centre lies on it: a pixel in from its edges is the sample alone,
        // whatever lay under it, so a background scaled to the window needs nothing under it.
        if (!found.opaque) return {};
        return sampledInside(q);
    }
    const PixelRect lands = landing(q);
    if (found.opaque) return lands.clipped(outW_, outH_);
    // Only a copy of the picture's own size puts each texel on its own pixel.
    Picture& pic = *found.picture;
    if (pic.pixels.empty() || lands.x1 - lands.x0 != pic.width ||
        lands.y1 - lands.y0 != q.image->height)
        return {};
    if (!pic.solidFound) {
        pic.solid = largestSolid(pic.pixels.data(), pic.width, q.image->height);
        pic.solidFound = true;
    }
    if (pic.solid.empty()) return {};
    return PixelRect{lands.x0 + pic.solid.x0, lands.y0 + pic.solid.y0, lands.x0 + pic.solid.x1,
                     lands.y0 + pic.solid.y1}
        .clipped(outW_, outH_);
}

std::size_t SdlRenderer::coverOver(const PixelRect& r) const {
    for (auto k = next_.covers.rbegin(); k != next_.covers.rend(); ++k)
        if (next_.placed[*k].solid.contains(r)) return *k;
    return 0;
}

// A quad above the changed one that is in both frames alike and lays opaque pixels over part of
// its box hides that part, since every pixel there shows that quad and what is over it, the same
// in both frames.
PixelRect SdlRenderer::unhidden(PixelRect box, const Frame& frame, const std::vector<char>& changed,
                                std::size_t index) {
    for (auto k = std::upper_bound(frame.covers.begin(), frame.covers.end(), index);
         k != frame.covers.end() && !box.empty(); ++k) {
        if (changed[*k]) continue;
        const PixelRect& s = frame.placed[*k].solid;
        if (s.contains(box)) return {};
        if (s.x0 <= box.x0 && s.x1 >= box.x1) {
            if (s.y0 <= box.y0 && s.y1 > box.y0) box.y0 = s.y1;
            if (s.y1 >= box.y1 && s.y0 < box.y1) box.y1 = s.y0;
        } else if (s.y0 <= box.y0 && s.y1 >= box.y1) {
            if (s.x0 <= box.x0 && s.x1 > box.x0) box.x0 = s.x1;
            if (s.x1 >= box.x1 && s.x0 < box.x1) box.x1 = s.x0;
        }
    }
    return box.empty() ? PixelRect{} : box;
}

PixelRect SdlRenderer::landing(const DrawQuad& q) const {
    // As drawQuad places a plain copy, as SDL rounds it.
    const Vec2 c = q.transform.apply(
        {static_cast<float>(q.image->width / 2.0), static_cast<float>(q.image->height / 2.0)});
    const double dw = q.image->width * q.transform.a * sx_;
    const double dh = q.image->height * q.transform.d * sy_;
    const int x = static_cast<int>(static_cast<float>(c.x * sx_ - dw / 2));
    const int y = static_cast<int>(static_cast<float>((designH_ - c.y) * sy_ - dh / 2));
    return {x, y, x + static_cast<int>(static_cast<float>(dw)),
            y + static_cast<int>(static_cast<float>(dh))};
}

bool SdlRenderer::copyDirect(const DrawQuad& q, const Texture& found, const PixelRect& clip) {
    if (sampledOnSoftware(q, found)) return false;
    SDL_Surface* surface = directSurface(clip);
    if (!surface) return false;
    const PixelRect lands = landing(q);
    // SDL scales a copy whose rounding makes it a pixel larger than the picture: so do we.
    if (lands.x1 - lands.x0 != found.width || lands.y1 - lands.y0 != q.image->height) return false;
    const PixelRect d{std::max(lands.x0, clip.x0), std::max(lands.y0, clip.y0),
                      std::min(lands.x1, clip.x1), std::min(lands.y1, clip.y1)};
    if (d.empty()) return true;
    const int n = d.x1 - d.x0;
    const bool white = q.color.r == 255 && q.color.g == 255 && q.color.b == 255;
    const bool additive = q.blend == BlendMode::Additive;
    const bool copy = found.opaque && white && q.color.a == 255 && !additive;
    for (int y = d.y0; y < d.y1; ++y) {
        const std::uint32_t* from = found.pixels +
                                    static_cast<std::ptrdiff_t>(y - lands.y0) * found.width +
                                    (d.x0 - lands.x0);
        auto* to =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                             static_cast<std::ptrdiff_t>(y) * surface->pitch) +
            d.x0;
        if (copy) {
            std::memcpy(to, from, static_cast<std::size_t>(n) * 4);
        } else {
            blendPixels(from, to, n, q.color, white, additive);
        }
    }
    return true;
}

bool SdlRenderer::bindCache() {
    if (cache_ && (cacheW_ != outW_ || cacheH_ != outH_)) {
        SDL_DestroyTexture(cache_);
        cache_ = nullptr;
    }
    if (!cache_) {
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer_, &info) != 0 ||
            !(info.flags & SDL_RENDERER_TARGETTEXTURE))
            return false;
        cache_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   outW_, outH_);
        if (!cache_) return false;
        SDL_SetTextureBlendMode(cache_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(cache_, SDL_ScaleModeNearest);
        cacheW_ = outW_;
        cacheH_ = outH_;
        last_.valid = false;  // a new cache holds nothing yet
    }
    return SDL_SetRenderTarget(renderer_, cache_) == 0;
}

void SdlRenderer::render(const DrawList& frame) {
    paintedPixels_ = 0;
    rects_.clear();
    if (!layout(frame)) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderPresent(renderer_);
        last_.valid = false;
        return;
    }
    measure(frame);
    const bool cached = !software_ && bindCache();
    // Without a picture of the last frame to draw over, every change means painting it all.
    bool all = fullRepaint_ || !last_.valid || last_.outW != outW_ || last_.outH != outH_ ||
               !(last_.design == next_.design) || last_.veil != next_.veil;
    // Where the frame changed: the boxes of quads gone and quads new. A few boxes are joined
    // where they overlap; many (bursts of particles) are gathered in tiles.
    boxes_.clear();
    if (!all) {
        matcher_.match(last_.states, next_.states, gone_, added_);
        const auto changedBox = [&](const Frame& f, const std::vector<char>& changed,
                                    std::size_t i) {
            const PixelRect b = unhidden(f.placed[i].box.clipped(outW_, outH_), f, changed, i);
            if (!b.empty()) boxes_.push_back(b);
        };
        swapped(gone_, added_);
        for (std::size_t i = 0; i < gone_.size(); ++i)
            if (gone_[i] && !swappedGone_[i]) changedBox(last_, gone_, i);
        for (std::size_t j = 0; j < added_.size(); ++j)
            if (added_[j] && !swappedNew_[j]) changedBox(next_, added_, j);
        // The platform's overlay was painted over the last frame: the game goes there again.
        if (!overlayShown_.empty()) boxes_.push_back(overlayShown_.clipped(outW_, outH_));
        // Without a picture of the last frame to draw over, any change means painting it all.
        if ((!boxes_.empty() || showAll_) && !software_ && !cached) all = true;
    }
    rects_.clear();
    if (all) {
        rects_.push_back({0, 0, outW_, outH_});
    } else if (boxes_.size() <= kJoinedBoxes) {
        rects_ = joinOverlapping(boxes_);
    } else {
        grid_.reset(outW_, outH_);
        for (const PixelRect& b : boxes_) grid_.mark(b);
        rects_ = grid_.allMarked() ? std::vector<PixelRect>{{0, 0, outW_, outH_}} : grid_.rects();
    }
    if (!rects_.empty()) {
        lastBreak_ = SDL_GetPerformanceCounter();
        for (const PixelRect& r : rects_) paintRect(r, frame.veil);
        SDL_RenderSetClipRect(renderer_, nullptr);
    }
    overlayShown_ = overlay_ ? overlay_(renderer_).clipped(outW_, outH_) : PixelRect{};
    if (!overlayShown_.empty() && !all) rects_.push_back(overlayShown_);
    if (cached) SDL_SetRenderTarget(renderer_, nullptr);
    show(rects_, all || showAll_);
    showAll_ = false;
    std::swap(last_, next_);
    last_.valid = true;
}

void SdlRenderer::swapped(const std::vector<char>& gone, const std::vector<char>& added) {
    swappedGone_.assign(gone.size(), 0);
    swappedNew_.assign(added.size(), 0);
    // The quads left unmatched between the same two matched ones (or ends) of both frames lie at
    // the same place among the rest. Where there are as many in each frame, the first of one and
    // the first of the other, and so on, are over the same quads and under the same ones: a pair
    // drawn alike but for a picture of the same size changes only the pixels near the texels
    // where its pictures differ. (A pixel away from those and from the other pairs' boxes has the
    // same quads over it in both frames, in the same order, each giving it the same colour.)
    std::size_t i = 0, j = 0;
    while (i < gone.size() || j < added.size()) {
        // Past matched quads, to the next gap in each frame.
        while (i < gone.size() && !gone[i] && j < added.size() && !added[j]) ++i, ++j;
        const std::size_t i0 = i, j0 = j;
        while (i < gone.size() && gone[i]) ++i;
        while (j < added.size() && added[j]) ++j;
        if (i == i0 && j == j0) break;  // both frames' ends
        if (i - i0 != j - j0) continue;
        for (std::size_t k = 0; k < i - i0; ++k) {
            const PixelRect b = swapBox(i0 + k, j0 + k);
            if (b.x0 == kNoSwap) continue;
            swappedGone_[i0 + k] = 1;
            swappedNew_[j0 + k] = 1;
            const PixelRect shown = unhidden(b.clipped(outW_, outH_), next_, added, j0 + k);
            if (!shown.empty()) boxes_.push_back(shown);
        }
    }
}

PixelRect SdlRenderer::swapBox(std::size_t i, std::size_t j) {
    // The last frame's draw list is gone: its pictures are known by what this keeps of them, their
    // pixels in the window surface's layout (kept when this paints that surface itself).
    const QuadState& a = last_.states[i];
    const QuadState& b = next_.states[j];
    const Placed& pa = last_.placed[i];
    const Placed& pb = next_.placed[j];
    if (!(a.transform == b.transform) || !(a.color == b.color) || a.blend != b.blend ||
        !pa.texture.picture || !pb.texture.picture || pa.sampled != pb.sampled)
        return {kNoSwap, 0, 0, 0};
    Picture& from = *pa.texture.picture;
    const Picture& into = *pb.texture.picture;
    const int w = from.width;
    if (w <= 0 || from.pixels.empty() || into.width != w ||
        into.pixels.size() != from.pixels.size())
        return {kNoSwap, 0, 0, 0};
    const int h = static_cast<int>(from.pixels.size() / static_cast<std::size_t>(w));
    const std::shared_ptr<void>& to = next_.pins[j];
    PixelRect t;
    bool known = false;
    for (const Picture::Differs& d : from.differs) {
        if (d.other.lock() == to) {
            t = d.texels;
            known = true;
            break;
        }
    }
    if (!known) {
        t = {w, h, 0, 0};
        for (int y = 0; y < h; ++y) {
            const std::uint32_t* ra = from.pixels.data() + static_cast<std::ptrdiff_t>(y) * w;
            const std::uint32_t* rb = into.pixels.data() + static_cast<std::ptrdiff_t>(y) * w;
            int x0 = 0, x1 = w;
            while (x0 < w && ra[x0] == rb[x0]) ++x0;
            if (x0 == w) continue;
            while (ra[x1 - 1] == rb[x1 - 1]) --x1;
            t = {std::min(t.x0, x0), std::min(t.y0, y), std::max(t.x1, x1), y + 1};
        }
        if (t.empty()) t = {};
        if (from.differs.size() >= 8) from.differs.erase(from.differs.begin());
        from.differs.push_back({to, t});
    }
    if (t.empty()) return {};  // the same pixels: nothing changes
    // A sample mixes texels under one texel away: a texel more on each side, and the pad.
    const double pw = w, ph = h;
    const double x0 = std::max(0.0, t.x0 - 1.0), x1 = std::min(pw, t.x1 + 1.0);
    const double y0 = std::max(0.0, ph - t.y1 - 1.0), y1 = std::min(ph, ph - t.y0 + 1.0);
    const int pad = pa.sampled ? 1 : 2;
    return pixelBounds(a.transform * Affine::translate(x0, y0), x1 - x0, y1 - y0, next_.design,
                       outW_, outH_, pad)
        .intersection(pa.box.united(pb.box));
}

void SdlRenderer::paintRect(const PixelRect& r, std::uint8_t veil) {
    const SDL_Rect clip{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
    SDL_RenderSetClipRect(renderer_, &clip);
    // What a clear of the whole output would leave there (SDL's clear ignores the clip),
    // unless an opaque picture covers it first; under a quad that paints all of it over,
    // nothing below needs painting.
    const std::size_t from = coverOver(r);
    if (from == 0 && !coveredFirst(r)) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderFillRect(renderer_, nullptr);
    }
    for (std::size_t k = from; k < next_.placed.size(); ++k) {
        const Placed& p = next_.placed[k];
        if (!p.box.intersects(r)) continue;
        maybeBreak(false);
        if (p.sampled) {
            drawSampled(*p.quad, p.box.intersection(r));
        } else {
            drawQuad(*p.quad, p.texture, r);
        }
    }
    if (veil > 0) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, veil);
        SDL_RenderFillRect(renderer_, nullptr);
    }
    paintedPixels_ += r.area();
}

void SdlRenderer::show(const std::vector<PixelRect>& rects, bool all) {
    if (rects.empty() && !all) return;  // the display still shows this frame
    maybeBreak(true);
    if (window_) {
        SDL_RenderFlush(renderer_);
        if (all) {
            SDL_UpdateWindowSurface(window_);
            return;
        }
        std::vector<SDL_Rect>& out = sdlRects_;
        out.clear();
        for (const PixelRect& r : rects) out.push_back({r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0});
        SDL_UpdateWindowSurfaceRects(window_, out.data(), static_cast<int>(out.size()));
        return;
    }
    if (cache_ && !software_) SDL_RenderCopy(renderer_, cache_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

void SdlRenderer::maybeBreak(bool presenting) {
    if (!paintBreak_) return;
    // SDL queues draw calls and runs them on the present; running them a few at a time is what
    // lets a break come while painting rather than only after it.
    constexpr int kQuadsPerFlush = 8;
    if (!presenting && ++sinceFlush_ < kQuadsPerFlush) return;
    sinceFlush_ = 0;
    SDL_RenderFlush(renderer_);
    // At most one break each half millisecond, before the present too: each asks the window
    // system for its input, and a frame painted sooner than that is followed at once by the
    // loop's own wait, which asks again.
    const std::uint64_t now = SDL_GetPerformanceCounter();
    if (now - lastBreak_ < SDL_GetPerformanceFrequency() / 2000) return;
    lastBreak_ = now;
    paintBreak_();
}

}  // namespace engine::sdl
