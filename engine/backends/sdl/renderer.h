// Paints the engine's draw list with an SDL renderer: each quad as a turned, scaled copy of its
// picture (two textured triangles when it is skewed), tinted and blended as it asks, the design
// area stretched to the whole output (exact fit, y flipped), then the fade veil on top. Pictures
// become textures the first time they are drawn and keep them for as long as they live. On SDL's
// software renderer, a quad that is not a plain copy is sampled here instead, pixel by pixel.
//
// A frame is painted only where it differs from the last one: the output keeps the last frame
// (the software renderer's surface, or a target texture on an accelerated renderer), the changed
// places are cleared and painted again with every quad over them, and on a window surface only
// those places are sent to the display. A frame equal to the last one paints and sends nothing.
// The result is the same, pixel for pixel, as painting the whole frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/backends.h"
#include "engine/core/damage.h"
#include "engine/core/draw_list.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;
struct SDL_Rect;
struct SDL_Surface;

namespace engine::sdl {

class SdlRenderer final : public engine::Renderer {
  public:
    // `renderer` is not owned and must outlive this object. With a `window` whose surface the
    // software renderer draws to, a frame sends only its changed places to the display.
    explicit SdlRenderer(SDL_Renderer* renderer, SDL_Window* window = nullptr);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Paints what changed since the last frame and shows it.
    void render(const DrawList& frame) override;
    // Paints the whole frame into the renderer's target without presenting (off-screen shots);
    // the next render paints everything again.
    void paint(const DrawList& frame);
    // The display lost what the window showed (exposed, resized): the next render shows it all.
    void exposed() { showAll_ = true; }
    // When set, every render paints and shows the whole frame (for comparing the two).
    void setFullRepaint(bool on) { fullRepaint_ = on; }
    // When cleared, a picture scaled without turning is sampled afresh each time it is painted
    // rather than copied from its sampling at that scale (for comparing the two).
    void setScaledCache(bool on) { scaledCache_ = on; }

    // What the last render did: output pixels painted again (0 for an unchanged frame) and the
    // rectangles they were painted in.
    long paintedPixels() const { return paintedPixels_; }
    const std::vector<PixelRect>& paintedRects() const { return rects_; }
    // Called now and then while a frame is painted (every half millisecond of painting at
    // most), so that a tap arriving meanwhile is heard at once rather than after the present.
    // The draw list is a finished snapshot, so what the callback does to the game cannot change
    // the frame being painted.
    void setPaintBreak(std::function<void()> hook) { paintBreak_ = std::move(hook); }
    // Painted over each frame, in output pixels, just before it is shown: the platform's own
    // marks on the game (the bar of a held quit key). It returns where it painted (empty when it
    // painted nothing), so that the game is painted there again once the mark is gone.
    void setOverlay(std::function<PixelRect(SDL_Renderer*)> overlay) {
        overlay_ = std::move(overlay);
    }
    // Bytes of picture textures alive now (width x height x 4 each).
    std::size_t textureBytes() const { return life_->textureBytes; }

  private:
    struct Life {
        std::size_t textureBytes = 0;
        std::size_t scaledBytes = 0;  // pictures kept sampled at their scale
    };
    struct Picture;
    struct Texture {
        SDL_Texture* texture = nullptr;
        // ARGB rows `width` apart, when this copies the picture to the window surface itself
        // (then `texture` is made only if SDL must draw it).
        const std::uint32_t* pixels = nullptr;
        int width = 0;
        bool opaque = false;  // every pixel's alpha is 255
        Picture* picture = nullptr;
        bool shows() const { return texture || pixels; }
    };
    Texture textureFor(const Image& image);
    static Texture textureOf(Picture& p);
    SDL_Texture* makeTexture(const std::string& file, std::uint32_t format, int w, int h,
                             const void* pixels, int pitch);
    // The SDL texture for a picture, made now if it was kept for direct copies only.
    SDL_Texture* sdlTexture(const DrawQuad& q, const Texture& found);
    // Whether pictures are copied to the window surface here rather than by SDL.
    bool directFormat();
    // The window surface, flushed of what SDL has queued, when this can write `r` of it itself.
    SDL_Surface* directSurface(const PixelRect& r);
    // Runs what is queued so far and, when enough painting time has passed, the paint break.
    void maybeBreak(bool presenting);
    SDL_Texture* checkerTexture();
    // The window surface's pixel layout, when this paints one.
    std::uint32_t windowFormat();
    // Output size and the design-to-output scale for `frame`; false when nothing can show.
    bool layout(const DrawList& frame);
    // Where each quad of `frame` lands and what it draws, into the `next` buffers.
    void measure(const DrawList& frame);
    // Draws `q` within `clip` (output pixels).
    void drawQuad(const DrawQuad& q, const Texture& found, const PixelRect& clip);
    // Where a plain copy lands on the output, as SDL would round it.
    PixelRect landing(const DrawQuad& q) const;
    // A plain copy straight into the window surface; false when SDL must draw it.
    bool copyDirect(const DrawQuad& q, const Texture& found, const PixelRect& clip);
    // On the software renderer, every quad but a plain copy is drawn by sampling its picture for
    // each output pixel of `area` (bilinear, as SDL's smooth scaling does) into a scratch texture,
    // then copied pixel for pixel: a pixel's colour never depends on what else is painted.
    bool sampledOnSoftware(const DrawQuad& q, const Texture& found) const;
    void drawSampled(const DrawQuad& q, const PixelRect& area);
    // Blends `r` of `q` from its picture sampled whole at this scale (sampling it now if it
    // was drawn at the same scale last time); false when the quad turns, skews, adds or has
    // only just come to this scale. `plan` is the quad's sampling plan.
    using SamplePlanRef = const void*;
    bool blendScaled(const DrawQuad& q, SamplePlanRef plan, const PixelRect& r,
                     SDL_Surface* surface);
    // Samples `q` over `r` (output pixels) into the top left of `into`, a streaming texture.
    bool sample(const DrawQuad& q, const PixelRect& r, SDL_Texture* into);
    // Samples `q` over `r` and blends it straight into the window surface;
    // false when there is no such surface to write to.
    bool blendSampled(const DrawQuad& q, const PixelRect& r);
    // Blends `r` of a quad neither turned nor skewed, sampled through `plan`, into `surface` with
    // the wide loops, its columns worked out once for every row; false when those loops do not
    // run here (or the quad is too large for them).
    bool blendColumns(SamplePlanRef plan, const PixelRect& r, SDL_Surface* surface, bool plain,
                      bool additive, const std::array<std::uint16_t, 4>& mods);
    void copySampled(const DrawQuad& q, SDL_Texture* from, const SDL_Rect& src,
                     const SDL_Rect& dst);

    // Draws into the cached picture the accelerated renderer keeps; false without one.
    bool bindCache();
    // `box` narrowed to where the picture's pixels that are not clear land, `pad` pixels wider.
    PixelRect shownBounds(const DrawQuad& q, const Picture& pic, Size design, const PixelRect& box,
                          int pad) const;
    // Whether the first quad over `r` is an opaque picture at full opacity that covers it all,
    // copied plainly or scaled without turning.
    bool coveredFirst(const PixelRect& r) const;
    // Where `q` certainly paints what lies under it over with its own pixels, in output pixels:
    // its texels of alpha 255 in a plain copy at full opacity on the window surface, or the
    // pixels in from the edges of an opaque picture sampled at full opacity without turning.
    // Empty when nowhere (or not surely).
    PixelRect solidPart(const DrawQuad& q, const Texture& found, bool sampled);
    // The output pixels in from the edges of `q` when it is scaled without turning (empty when it
    // turns): those whose centres lie a quarter pixel or more inside it.
    PixelRect sampledInside(const DrawQuad& q) const;
    // The last quad of the new frame that paints all of `r` over, or 0 when none does.
    std::size_t coverOver(const PixelRect& r) const;
    struct Frame;
    // What of `box` (the changed `index`th quad of `frame`, `changed` marking that frame's
    // changed quads) can show; the part left is kept when it is one rectangle, else all of `box`.
    static PixelRect unhidden(PixelRect box, const Frame& frame, const std::vector<char>& changed,
                              std::size_t index);
    // Marks the changed quads that only show the next picture of the same size in the same place
    // (an animation's frame) and adds the boxes where their pixels can differ.
    void swapped(const std::vector<char>& gone, const std::vector<char>& added);
    // Where the `i`th quad of the last frame and the `j`th of the new one, drawn alike but for
    // their pictures, can differ on the output; x0 is kNoSwap when they are not drawn alike.
    static constexpr int kNoSwap = -(1 << 30);
    PixelRect swapBox(std::size_t i, std::size_t j);
    // Paints the new frame's quads over `r` (output pixels), the fade veil on top.
    void paintRect(const PixelRect& r, std::uint8_t veil);
    void show(const std::vector<PixelRect>& rects, bool all);

    // A quad of the frame as measured: its box on the output, its texture, and whether the
    // software path samples it.
    struct Placed {
        const DrawQuad* quad = nullptr;
        PixelRect box;
        Texture texture;
        bool sampled = false;
        PixelRect solid;  // as solidPart
    };
    struct Frame {
        std::vector<QuadState> states;
        std::vector<Placed> placed;
        std::vector<std::size_t> covers;  // the quads with a solid part, bottom to top
        // Keep the textures drawn alive, so a texture address seen in the last frame always
        // means the same pixels.
        std::vector<std::shared_ptr<void>> pins;
        std::uint8_t veil = 0;
        Size design;
        int outW = 0;
        int outH = 0;
        bool valid = false;
    };
    SDL_Renderer* renderer_;
    SDL_Window* window_;
    bool software_ = false;         // SDL's software renderer: its output keeps the last frame
    SDL_Texture* cache_ = nullptr;  // the accelerated renderer's copy of the last frame
    int cacheW_ = 0;
    int cacheH_ = 0;
    bool showAll_ = true;
    bool fullRepaint_ = false;
    bool scaledCache_ = true;
    int outW_ = 0;
    int outH_ = 0;
    double sx_ = 1;
    double sy_ = 1;
    double designH_ = 0;
    Frame last_;
    Frame next_;
    QuadMatcher matcher_;
    DamageGrid grid_;
    // Up to this many changed boxes are joined where they overlap; more (a burst) go to tiles. The
    // menus' drifting dust alone makes some eighty, and tiles would repaint several times their
    // area.
    static constexpr std::size_t kJoinedBoxes = 192;
    std::vector<PixelRect> boxes_;
    std::vector<char> gone_;
    std::vector<char> added_;
    std::vector<char> swappedGone_;
    std::vector<char> swappedNew_;
    std::vector<PixelRect> rects_;
    std::vector<std::uint8_t> columns_;  // the wide loops' memory for a scaled quad's columns
    SDL_Texture* sampled_ = nullptr;     // sampled quads, before they are copied to the output
    int sampledW_ = 0;
    int sampledH_ = 0;
    std::vector<SDL_Rect> sdlRects_;
    long paintedPixels_ = 0;
    // Textures belong to the SDL renderer that made them; an image's cached texture is only used
    // (and only destroyed) while the renderer it was made for is still alive.
    std::shared_ptr<Life> life_;
    SDL_Texture* checker_ = nullptr;
    // The renderer's own pixel layout when it takes 32-bit ARGB (the software renderer's, and
    // most GPUs'): blits then need no conversion per frame.
    std::uint32_t textureFormat_ = 0;
    std::function<void()> paintBreak_;
    std::function<PixelRect(SDL_Renderer*)> overlay_;
    PixelRect overlayShown_;              // where the overlay painted over the last frame
    std::vector<std::uint32_t> scratch_;  // a picture converted to the texture format
    std::uint64_t lastBreak_ = 0;
    int sinceFlush_ = 0;
};

}  // namespace engine::sdl
