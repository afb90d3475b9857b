#include "engine/backends/sdl/renderer.h"

#include <SDL.h>

#include <array>
#include <cmath>
#include <new>
#include <numbers>
#include <vector>

#include "engine/core/engine.h"

namespace engine::sdl {

namespace {

// What an image's backendData holds: the texture and who may free it.
template <class Life>
struct CachedTexture {
    SDL_Texture* texture = nullptr;
    bool opaque = false;
    std::size_t bytes = 0;
    std::weak_ptr<Life> owner;
    ~CachedTexture() {
        // Once the SDL renderer is gone it has freed its textures itself.
        if (auto life = owner.lock()) {
            if (texture) SDL_DestroyTexture(texture);
            life->textureBytes -= bytes;
        }
    }
};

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

SdlRenderer::SdlRenderer(SDL_Renderer* renderer)
    : renderer_(renderer), life_(std::make_shared<Life>()), textureFormat_(SDL_PIXELFORMAT_RGBA32) {
    SDL_RendererInfo info{};
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
        for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
            if (info.texture_formats[i] == SDL_PIXELFORMAT_ARGB8888) {
                textureFormat_ = SDL_PIXELFORMAT_ARGB8888;
                break;
            }
        }
    }
}

SdlRenderer::~SdlRenderer() {
    if (checker_) SDL_DestroyTexture(checker_);
}

SdlRenderer::Texture SdlRenderer::textureFor(const Image& image) {
    using Cached = CachedTexture<Life>;
    if (auto* cached = static_cast<Cached*>(image.backendData.get())) {
        if (cached->owner.lock() == life_) return {cached->texture, cached->opaque};
    }
    if (image.placeholder || image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4) {
        return {};
    }
    SDL_Texture* t = SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_STATIC,
                                       image.width, image.height);
    if (!t) {
        logOnce("texture:" + image.file,
                "cannot make a texture for " + image.file + ": " + SDL_GetError());
        return {};
    }
    const int pitch = image.width * 4;
    bool opaque = true;
    if (textureFormat_ == SDL_PIXELFORMAT_RGBA32) {
        SDL_UpdateTexture(t, nullptr, image.rgba.data(), pitch);
        opaque = allOpaque(image.rgba);
    } else {
        // Our own loop rather than SDL_ConvertPixels: it is several times quicker, and a screen's
        // pictures all pass through here on its first frame.
        const std::size_t n = static_cast<std::size_t>(image.width) * image.height;
        try {
            scratch_.resize(n);
        } catch (const std::bad_alloc&) {
            SDL_DestroyTexture(t);
            logOnce("texture:" + image.file,
                    "cannot make a texture for " + image.file + ": out of memory");
            return {};
        }
        const std::uint8_t* s = image.rgba.data();
        std::uint8_t alphas = 255;
        for (std::size_t i = 0; i < n; ++i, s += 4) {
            alphas &= s[3];
            scratch_[i] = static_cast<std::uint32_t>(s[3]) << 24 |
                          static_cast<std::uint32_t>(s[0]) << 16 |
                          static_cast<std::uint32_t>(s[1]) << 8 | s[2];
        }
        opaque = alphas == 255;
        SDL_UpdateTexture(t, nullptr, scratch_.data(), pitch);
        // A background's worth of room is worth keeping between pictures, not more.
        if (scratch_.capacity() > 1024u * 1024u) std::vector<std::uint32_t>().swap(scratch_);
    }
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    auto cached = std::make_shared<Cached>();
    cached->texture = t;
    cached->opaque = opaque;
    cached->bytes = image.rgba.size();
    cached->owner = life_;
    life_->textureBytes += cached->bytes;
    image.backendData = cached;
    return {t, cached->opaque};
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

void SdlRenderer::paint(const DrawList& frame) {
    int outW = 0;
    int outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (outW <= 0 || outH <= 0 || frame.designSize.width <= 0 || frame.designSize.height <= 0) {
        return;
    }
    const double sx = outW / static_cast<double>(frame.designSize.width);
    const double sy = outH / static_cast<double>(frame.designSize.height);

    // Pictures that are only moved, scaled, flipped and turned (nearly all of them) are copied
    // as rectangles: SDL draws those exactly with every renderer, while its software renderer's
    // textured triangles leave a visible seam along a stretched picture's diagonal. Skewed ones
    // (a turned parent over a child scaled unevenly) go as two triangles.
    lastBreak_ = SDL_GetPerformanceCounter();
    for (const DrawQuad& q : frame.quads) {
        maybeBreak(false);
        if (!q.image || q.color.a == 0) continue;
        const Texture found = textureFor(*q.image);
        SDL_Texture* tex = found.texture ? found.texture : checkerTexture();
        if (!tex) continue;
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
        // On the output (y down): where one picture pixel to the right and one pixel down go.
        const double ux = m.a * sx, uy = -m.b * sy;
        const double dx = -m.c * sx, dy = m.d * sy;
        const double lenU = std::hypot(ux, uy);
        const double lenD = std::hypot(dx, dy);
        if (lenU * w < 1e-3 || lenD * h < 1e-3) continue;
        if (std::abs(ux * dx + uy * dy) <= 1e-6 * lenU * lenD) {
            const double angle = std::atan2(uy, ux);
            // Down in the picture is either the rotated down (no flip) or its opposite.
            const bool flipped = (-std::sin(angle) * dx + std::cos(angle) * dy) < 0;
            const Vec2 c = m.apply({static_cast<float>(w / 2), static_cast<float>(h / 2)});
            const double cx = c.x * sx;
            const double cy = (frame.designSize.height - c.y) * sy;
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
            continue;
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
            v[i] = SDL_Vertex{{static_cast<float>(d.x * sx),
                               static_cast<float>((frame.designSize.height - d.y) * sy)},
                              color,
                              uv[i]};
        }
        static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer_, tex, v, 4, kIndices, 6);
    }

    if (frame.veil > 0) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, frame.veil);
        SDL_RenderFillRect(renderer_, nullptr);
    }
}

void SdlRenderer::maybeBreak(bool force) {
    if (!paintBreak_) return;
    // SDL queues draw calls and runs them on the present; running them a few at a time is what
    // lets a break come while painting rather than only after it.
    constexpr int kQuadsPerFlush = 8;
    if (!force && ++sinceFlush_ < kQuadsPerFlush) return;
    sinceFlush_ = 0;
    SDL_RenderFlush(renderer_);
    const std::uint64_t now = SDL_GetPerformanceCounter();
    if (!force && now - lastBreak_ < SDL_GetPerformanceFrequency() / 2000) return;
    lastBreak_ = now;
    paintBreak_();
}

void SdlRenderer::render(const DrawList& frame) {
    paint(frame);
    if (overlay_) overlay_(renderer_);
    maybeBreak(true);
    SDL_RenderPresent(renderer_);
}

}  // namespace engine::sdl
