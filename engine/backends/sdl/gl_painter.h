// Paints the engine's draw list with WebGL on the page's canvas (the browser build). Each quad is
// two textured triangles, tinted and blended as it asks, the design area stretched to the whole
// drawing buffer (exact fit, y flipped), the fade veil on top.
//
// As on the desktop, a frame is painted only where it differs from the last one: the drawing
// buffer is kept between frames (preserveDrawingBuffer), the changed places are found by matching
// the frame's quads with the last frame's, and each place is painted again with every quad over
// it. A frame equal to the last one makes no WebGL call at all, so the browser has nothing to
// composite.
//
// A frame's painting is a handful of draw calls whatever it holds: each quad is cut to the
// changed places on the processor (their rectangles are disjoint, so each keeps its own
// back-to-front order), and one call draws from up to eight textures, the shader choosing by
// vertex. Where WebGL is drawn by the processor (SwiftShader on a machine without a GPU), each call
// wakes every one of its worker threads, so the number of calls, not of pixels, is what an idle
// screen costs; on a GPU, fewer calls are cheaper too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/backends.h"
#include "engine/core/damage.h"
#include "engine/core/draw_list.h"

namespace engine::sdl {

class GlPainter final : public engine::Renderer {
  public:
    // A WebGL context (2 when the browser has it, else 1) on the canvas `selector` names, made
    // current; null when the browser gives none, with the reason in `why`. Must be asked for
    // before anything else draws on that canvas: a canvas has one kind of context for life.
    static std::unique_ptr<GlPainter> create(const char* selector, std::string& why);
    ~GlPainter() override;
    GlPainter(const GlPainter&) = delete;
    GlPainter& operator=(const GlPainter&) = delete;

    void render(const DrawList& frame) override;
    // The canvas lost what it showed (its size was set again): the next render paints it all.
    void exposed() { all_ = true; }
    // The browser took the context away (webglcontextlost: a GPU reset, a tab put aside to save
    // memory) and gave it back (webglcontextrestored), every texture, buffer and program gone:
    // until then nothing is painted; then all is made again and the next render paints it all.
    // Called from the canvas's own events (see create); public for tests.
    void contextLost();
    void contextRestored();
    bool lost() const { return lost_; }
    // How many times the context came back.
    int restores() const { return restores_; }
    // "WebGL 2 (renderer name)", for the log.
    const std::string& description() const { return description_; }
    // What the last render did: pixels painted again (0 for an unchanged frame), in how many
    // rectangles.
    long paintedPixels() const { return paintedPixels_; }
    std::size_t paintedRects() const { return rects_.size(); }
    long drawCalls() const { return drawCalls_; }

  private:
    struct Life;
    struct Texture;
    struct Vertex {
        float x, y, u, v;
        std::uint8_t r, g, b, a;
        // The texture unit to sample, and 1 to blend over what is under (0 adds to it).
        std::uint8_t unit, over, pad0, pad1;
    };
    struct Placed {
        PixelRect box;
        const Texture* texture = nullptr;
        // Corners on the output (y down) in the picture's order: (0,0), (w,0), (w,h), (0,h).
        float x[4], y[4];
        Color4B color;
        bool additive = false;
        // An opaque, unturned picture at full opacity: where it certainly lands, nothing under
        // it needs painting.
        PixelRect solid;
    };
    struct Frame {
        std::vector<QuadState> states;
        std::vector<Placed> placed;
        // Keeps the textures drawn alive, so a texture address seen in the last frame always
        // means the same pixels.
        std::vector<std::shared_ptr<void>> pins;
        std::uint8_t veil = 0;
        Size design;
        int outW = 0;
        int outH = 0;
        bool valid = false;
    };
    // Vertices drawn in one call, and the textures of its units.
    struct Batch {
        std::size_t first = 0;
        std::size_t count = 0;
        std::vector<const Texture*> units;
    };

    explicit GlPainter(int context);
    bool setUp(std::string& why);
    const Texture* textureFor(const Image& image, std::shared_ptr<void>& pin);
    const Texture* checker();
    void measure(const DrawList& frame);
    // Adds the vertices that paint `r` again: black where no opaque picture covers it, the quads
    // over it cut to it, the veil.
    void paintRect(const PixelRect& r);
    // `n` corners (output pixels) of a convex polygon with its texture's places, as triangles.
    void emit(const Placed& p, const float* xs, const float* ys, int n);
    void emitRect(const PixelRect& r, const Texture* t, Color4B color);
    // The unit of the current batch that holds `t`, starting a new batch when all are taken.
    std::uint8_t unitFor(const Texture* t);

    int context_;
    std::string description_;
    std::shared_ptr<Life> life_;
    unsigned program_ = 0;
    unsigned buffer_ = 0;
    int scaleUniform_ = -1;
    int units_ = 1;
    std::shared_ptr<void> checker_;
    std::shared_ptr<void> white_;
    Frame last_;
    Frame next_;
    QuadMatcher matcher_;
    DamageGrid grid_;
    std::vector<char> gone_;
    std::vector<char> added_;
    std::vector<PixelRect> boxes_;
    std::vector<PixelRect> rects_;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    std::vector<std::uint8_t> scratch_;
    bool all_ = true;
    bool lost_ = false;
    bool broken_ = false;  // the set-up failed on a restored context: nothing to paint with
    int restores_ = 0;
    std::string selector_;
    long paintedPixels_ = 0;
    long drawCalls_ = 0;
};

}  // namespace engine::sdl
