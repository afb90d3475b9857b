#include "engine/backends/sdl/renderer.h"

#include <SDL.h>

#include <array>
#include <cmath>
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
    if (cache_) SDL_DestroyTexture(cache_);
    if (checker_) SDL_DestroyTexture(checker_);
}

SdlRenderer::Texture SdlRenderer::textureFor(const Image& image) {
    using Cached = CachedTexture<Life>;
    if (auto* cached = static_cast<Cached*>(image.backendData.get())) {
        if (cached->owner.lock() == life_) return {cached->texture, cached->opaque};
    }
    // A picture without a texture still gets an entry, with no texture: the frames compared
    // tell its pixels (the checker) by it, and a texture that cannot be made is not tried again.
    const auto noTexture = [&] {
        auto none = std::make_shared<Cached>();
        none->owner = life_;
        image.backendData = none;
        return Texture{};
    };
    if (image.placeholder || image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<std::size_t>(image.width) * image.height * 4) {
        return noTexture();
    }
    SDL_Texture* t = SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_STATIC,
                                       image.width, image.height);
    if (!t) {
        logOnce("texture:" + image.file,
                "cannot make a texture for " + image.file + ": " + SDL_GetError());
        return noTexture();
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
        scratch_.resize(n);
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
        drawQuad(q, textureFor(*q.image));
    }
    if (frame.veil > 0) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, frame.veil);
        SDL_RenderFillRect(renderer_, nullptr);
    }
}

void SdlRenderer::drawQuad(const DrawQuad& q, const Texture& found) {
    SDL_Texture* tex = found.texture ? found.texture : checkerTexture();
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

// Whether SDL's software renderer draws this quad as a scaled copy (or as triangles): clipping
// those moves where the picture is sampled from, so they are painted only whole.
bool clipSensitive(const Affine& m, double w, double h, double texW, double texH, double sx,
                   double sy) {
    const double ux = m.a * sx, uy = -m.b * sy;
    const double dx = -m.c * sx, dy = m.d * sy;
    const double lenU = std::hypot(ux, uy);
    const double lenD = std::hypot(dx, dy);
    if (std::abs(ux * dx + uy * dy) > 1e-6 * lenU * lenD) return true;  // triangles
    const double angle = std::atan2(uy, ux);
    const bool flipped = (-std::sin(angle) * dx + std::cos(angle) * dy) < 0;
    // A turned or flipped copy is scaled and turned into a picture of its own first, which is
    // then copied pixel for pixel.
    if (!(std::abs(angle) < 1e-9 && !flipped)) return false;
    return static_cast<int>(w * lenU) != static_cast<int>(texW) ||
           static_cast<int>(h * lenD) != static_cast<int>(texH);
}

}  // namespace

void SdlRenderer::measure(const DrawList& frame) {
    next_.states.clear();
    next_.placed.clear();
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
        p.box = pixelBounds(q.transform, w, h, frame.designSize, outW_, outH_, 2);
        if (software_) {
            p.clipSensitive = p.texture.texture ? clipSensitive(q.transform, w, h, w, h, sx_, sy_)
                                                : clipSensitive(q.transform, w, h, 4, 4, sx_, sy_);
        }
        next_.states.push_back({pin.get(), q.transform, q.color, q.blend});
        next_.placed.push_back(p);
        next_.pins.push_back(pin);
    }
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
    grid_.reset(outW_, outH_);
    if (all) {
        grid_.markAll();
    } else {
        matcher_.match(last_.states, next_.states, gone_, added_);
        for (std::size_t i = 0; i < gone_.size(); ++i)
            if (gone_[i]) grid_.mark(last_.placed[i].box);
        for (std::size_t j = 0; j < added_.size(); ++j)
            if (added_[j]) grid_.mark(next_.placed[j].box);
        if ((grid_.anyMarked() || showAll_) && !software_ && !cached) {
            all = true;
            grid_.markAll();
        }
    }
    if (grid_.anyMarked()) {
        rects_ = grid_.rects();
        if (software_ && !grid_.allMarked()) {
            whole_.clear();
            for (const Placed& p : next_.placed)
                if (p.clipSensitive) whole_.push_back(p.box.clipped(outW_, outH_));
            growToHold(rects_, whole_);
        }
        lastBreak_ = SDL_GetPerformanceCounter();
        for (const PixelRect& r : rects_) {
            const SDL_Rect clip{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
            SDL_RenderSetClipRect(renderer_, &clip);
            // What a clear of the whole output would leave there; SDL's clear ignores the clip.
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderFillRect(renderer_, nullptr);
            for (const Placed& p : next_.placed) {
                if (!p.box.intersects(r)) continue;
                maybeBreak(false);
                drawQuad(*p.quad, p.texture);
            }
            if (frame.veil > 0) {
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(renderer_, 0, 0, 0, frame.veil);
                SDL_RenderFillRect(renderer_, nullptr);
            }
            paintedPixels_ += r.area();
        }
        SDL_RenderSetClipRect(renderer_, nullptr);
    }
    if (cached) SDL_SetRenderTarget(renderer_, nullptr);
    show(rects_, all || showAll_);
    showAll_ = false;
    std::swap(last_, next_);
    last_.valid = true;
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

}  // namespace engine::sdl
