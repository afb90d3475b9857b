// Paints the engine's draw list with an SDL renderer: each quad as a turned, scaled copy of its
// picture (two textured triangles when it is skewed), tinted and blended as it asks, the design
// area stretched to the whole output (exact fit, y flipped), then the fade veil on top. Pictures
// become textures the first time they are drawn and keep them for as long as they live.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/draw_list.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine::sdl {

class SdlRenderer final : public engine::Renderer {
  public:
    // `renderer` is not owned and must outlive this object.
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Paints and presents.
    void render(const DrawList& frame) override;
    // Paints into the renderer's target without presenting (for off-screen shots).
    void paint(const DrawList& frame);
    // Called now and then while a frame is painted (every half millisecond of painting at
    // most), so that a tap arriving meanwhile is heard at once rather than after the present.
    // The draw list is a finished snapshot, so what the callback does to the game cannot change
    // the frame being painted.
    void setPaintBreak(std::function<void()> hook) { paintBreak_ = std::move(hook); }
    // Bytes of picture textures alive now (width x height x 4 each).
    std::size_t textureBytes() const { return life_->textureBytes; }

  private:
    struct Life {
        std::size_t textureBytes = 0;
    };
    struct Texture {
        SDL_Texture* texture = nullptr;
        bool opaque = false;  // every pixel's alpha is 255
    };
    Texture textureFor(const Image& image);
    // Runs what is queued so far and, when enough painting time has passed, the paint break.
    void maybeBreak(bool force);
    SDL_Texture* checkerTexture();

    SDL_Renderer* renderer_;
    // Textures belong to the SDL renderer that made them; an image's cached texture is only used
    // (and only destroyed) while the renderer it was made for is still alive.
    std::shared_ptr<Life> life_;
    SDL_Texture* checker_ = nullptr;
    // The renderer's own pixel layout when it takes 32-bit ARGB (the software renderer's, and
    // most GPUs'): blits then need no conversion per frame.
    std::uint32_t textureFormat_ = 0;
    std::function<void()> paintBreak_;
    std::vector<std::uint32_t> scratch_;  // a picture converted to the texture format
    std::uint64_t lastBreak_ = 0;
    int sinceFlush_ = 0;
};

}  // namespace engine::sdl
