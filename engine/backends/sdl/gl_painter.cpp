#include "engine/backends/sdl/gl_painter.h"

// Only the browser build paints with WebGL; the desktop has its own painter (renderer.h).
#if defined(__EMSCRIPTEN__)

#include <GLES2/gl2.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <new>

#include "engine/core/engine.h"

namespace engine::sdl {

namespace {

constexpr const char* kVertexShader = R"(
attribute vec2 aPos;
attribute vec2 aUv;
attribute vec4 aColor;
uniform vec2 uScale;
varying vec2 vUv;
varying vec4 vColor;
void main() {
    vUv = aUv;
    // Premultiplied, as the textures are: the tint scales the colour and the opacity scales all.
    vColor = vec4(aColor.rgb * aColor.a, aColor.a);
    gl_Position = vec4(aPos.x * uScale.x - 1.0, 1.0 - aPos.y * uScale.y, 0.0, 1.0);
}
)";

constexpr const char* kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D uTex;
varying vec2 vUv;
varying vec4 vColor;
void main() { gl_FragColor = texture2D(uTex, vUv) * vColor; }
)";

enum Attribute : GLuint { kPos = 0, kUv = 1, kColor = 2 };
enum Blending { kNormal = 1, kAdditive = 2 };

void logOnce(const std::string& key, const std::string& message) {
    if (Engine* e = Engine::currentOrNull()) {
        e->log().writeOnce(key, "webgl", message);
    } else {
        std::fprintf(stderr, "tinystage: webgl: %s\n", message.c_str());
    }
}

GLuint compile(GLenum kind, const char* source, std::string& why) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        why = std::string("a shader did not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

// Textures belong to the context that made them; one is deleted only while that context lives.
struct GlPainter::Life {};

struct GlPainter::Texture {
    GLuint id = 0;
    bool opaque = false;  // every texel's alpha is 255
    std::weak_ptr<Life> owner;
    Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture() {
        if (id && !owner.expired()) glDeleteTextures(1, &id);
    }
};

std::unique_ptr<GlPainter> GlPainter::create(const char* selector, std::string& why) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.alpha = EM_FALSE;  // nothing of the page shows through the game
    attrs.depth = EM_FALSE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;
    // What is not painted again must still be there next frame.
    attrs.preserveDrawingBuffer = EM_TRUE;
    // A browser drawing WebGL on the processor is still far cheaper with it than without.
    attrs.failIfMajorPerformanceCaveat = EM_FALSE;
    int version = 2;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = 0;
    for (; version >= 1 && ctx <= 0; --version) {
        attrs.majorVersion = version;
        ctx = emscripten_webgl_create_context(selector, &attrs);
    }
    ++version;
    if (ctx <= 0) {
        why = "the browser gives no WebGL context on the canvas";
        return nullptr;
    }
    if (emscripten_webgl_make_context_current(ctx) != EMSCRIPTEN_RESULT_SUCCESS) {
        emscripten_webgl_destroy_context(ctx);
        why = "the WebGL context cannot be made current";
        return nullptr;
    }
    std::unique_ptr<GlPainter> p(new GlPainter(static_cast<int>(ctx)));
    if (!p->setUp(why)) return nullptr;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    p->description_ = "WebGL " + std::to_string(version) + " (" + (renderer ? renderer : "?") + ")";
    return p;
}

GlPainter::GlPainter(int context) : context_(context), life_(std::make_shared<Life>()) {}

GlPainter::~GlPainter() {
    last_ = {};
    next_ = {};
    checker_.reset();
    white_.reset();
    life_.reset();  // the pictures' textures go with the context
    emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
}

bool GlPainter::setUp(std::string& why) {
    const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader, why);
    if (!vs) return false;
    const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader, why);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glBindAttribLocation(program_, kPos, "aPos");
    glBindAttribLocation(program_, kUv, "aUv");
    glBindAttribLocation(program_, kColor, "aColor");
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        why = "the shaders did not link";
        return false;
    }
    glUseProgram(program_);
    scaleUniform_ = glGetUniformLocation(program_, "uScale");
    glUniform1i(glGetUniformLocation(program_, "uTex"), 0);
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableVertexAttribArray(kPos);
    glEnableVertexAttribArray(kUv);
    glEnableVertexAttribArray(kColor);
    glVertexAttribPointer(kPos, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, r)));
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    glClearColor(0, 0, 0, 1);
    glEnable(GL_BLEND);
    // The white texel the veil is drawn with.
    auto white = std::make_shared<Texture>();
    white->owner = life_;
    white->opaque = true;
    const std::uint8_t px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white->id);
    glBindTexture(GL_TEXTURE_2D, white->id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    white_ = white;
    return glGetError() == GL_NO_ERROR || (why = "WebGL refused the painter's set-up", false);
}

const GlPainter::Texture* GlPainter::checker() {
    if (checker_) return static_cast<const Texture*>(checker_.get());
    // A 4 x 4 magenta and white checker, scaled without smoothing: a missing picture is obvious.
    std::array<std::uint8_t, 4 * 4 * 4> px{};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* p = &px[static_cast<std::size_t>((y * 4 + x) * 4)];
            p[0] = 255;
            p[1] = (x + y) % 2 == 0 ? 0 : 255;
            p[2] = 255;
            p[3] = 255;
        }
    }
    auto t = std::make_shared<Texture>();
    t->owner = life_;
    t->opaque = true;
    glGenTextures(1, &t->id);
    glBindTexture(GL_TEXTURE_2D, t->id);
    bound_ = nullptr;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    checker_ = t;
    return t.get();
}

const GlPainter::Texture* GlPainter::textureFor(const Image& image, std::shared_ptr<void>& pin) {
    if (auto* cached = static_cast<Texture*>(image.backendData.get())) {
        if (cached->owner.lock() == life_) {
            pin = image.backendData;
            return cached->id ? cached : checker();
        }
    }
    // A picture without a texture still gets an entry, with none: the frames compared tell its
    // pixels (the checker) by it, and a texture that cannot be made is not tried again.
    auto t = std::make_shared<Texture>();
    t->owner = life_;
    image.backendData = t;
    pin = t;
    const std::size_t n = static_cast<std::size_t>(std::max(image.width, 0)) *
                          static_cast<std::size_t>(std::max(image.height, 0));
    if (image.placeholder || n == 0 || image.rgba.size() < n * 4) return checker();
    // Premultiplied, so that smoothing between a clear texel and a coloured one blends the
    // colour only as far as it shows (straight alpha would darken every edge).
    try {
        scratch_.resize(n * 4);
    } catch (const std::bad_alloc&) {
        logOnce("texture:" + image.file,
                "cannot make a texture for " + image.file + ": out of memory");
        return checker();
    }
    const std::uint8_t* s = image.rgba.data();
    std::uint8_t* d = scratch_.data();
    std::uint8_t alphas = 255;
    for (std::size_t i = 0; i < n; ++i, s += 4, d += 4) {
        const unsigned a = s[3];
        alphas &= s[3];
        d[0] = static_cast<std::uint8_t>((s[0] * a + 127) / 255);
        d[1] = static_cast<std::uint8_t>((s[1] * a + 127) / 255);
        d[2] = static_cast<std::uint8_t>((s[2] * a + 127) / 255);
        d[3] = s[3];
    }
    t->opaque = alphas == 255;
    glGenTextures(1, &t->id);
    glBindTexture(GL_TEXTURE_2D, t->id);
    bound_ = nullptr;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 scratch_.data());
    // A background's worth of room is worth keeping between pictures, not more.
    if (scratch_.capacity() > 4u * 1024u * 1024u) std::vector<std::uint8_t>().swap(scratch_);
    if (glGetError() != GL_NO_ERROR) {
        logOnce("texture:" + image.file, "WebGL refused a texture for " + image.file);
        glDeleteTextures(1, &t->id);
        t->id = 0;
        return checker();
    }
    return t.get();
}

void GlPainter::measure(const DrawList& frame) {
    next_.states.clear();
    next_.placed.clear();
    next_.pins.clear();
    next_.veil = frame.veil;
    next_.design = frame.designSize;
    vertices_.clear();
    const double sx = next_.outW / static_cast<double>(frame.designSize.width);
    const double sy = next_.outH / static_cast<double>(frame.designSize.height);
    const double designH = frame.designSize.height;
    for (const DrawQuad& q : frame.quads) {
        if (!q.image || q.color.a == 0) continue;
        std::shared_ptr<void> pin;
        const Texture* tex = textureFor(*q.image, pin);
        const double w = q.image->width;
        const double h = q.image->height;
        Placed p;
        p.texture = tex;
        p.blend = q.blend;
        p.opaque = q.blend == BlendMode::Normal && tex->opaque && q.color.a == 255;
        // Sampling reaches half a texel past the corners at most; one pixel is room enough.
        p.box = pixelBounds(q.transform, w, h, frame.designSize, next_.outW, next_.outH, 1);
        // Picture corners (y up) and their texture places (rows top to bottom), as two triangles.
        static constexpr int kCorner[6] = {0, 1, 2, 0, 2, 3};
        const double cx[4] = {0, w, w, 0};
        const double cy[4] = {0, 0, h, h};
        static constexpr float kU[4] = {0, 1, 1, 0};
        static constexpr float kV[4] = {1, 1, 0, 0};
        const Affine& m = q.transform;
        for (int k : kCorner) {
            const double dx = m.a * cx[k] + m.c * cy[k] + m.tx;
            const double dy = m.b * cx[k] + m.d * cy[k] + m.ty;
            vertices_.push_back({static_cast<float>(dx * sx),
                                 static_cast<float>((designH - dy) * sy), kU[k], kV[k], q.color.r,
                                 q.color.g, q.color.b, q.color.a});
        }
        next_.states.push_back({pin.get(), q.transform, q.color, q.blend});
        next_.placed.push_back(p);
        next_.pins.push_back(std::move(pin));
    }
    // The veil over everything, last.
    const float W = static_cast<float>(next_.outW), H = static_cast<float>(next_.outH);
    const Vertex corners[4] = {{0, 0, 0, 0, 0, 0, 0, frame.veil},
                               {W, 0, 1, 0, 0, 0, 0, frame.veil},
                               {W, H, 1, 1, 0, 0, 0, frame.veil},
                               {0, H, 0, 1, 0, 0, 0, frame.veil}};
    for (int k : {0, 1, 2, 0, 2, 3}) vertices_.push_back(corners[k]);
}

void GlPainter::drawRun(const Texture* texture, BlendMode blend, std::size_t first,
                        std::size_t count) {
    if (texture != bound_) {
        glBindTexture(GL_TEXTURE_2D, texture->id);
        bound_ = texture;
    }
    const int mode = blend == BlendMode::Additive ? kAdditive : kNormal;
    if (mode != blendBound_) {
        glBlendFunc(GL_ONE, mode == kAdditive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        blendBound_ = mode;
    }
    ++drawCalls_;
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first * 6), static_cast<GLsizei>(count * 6));
}

void GlPainter::paintRect(const PixelRect& r) {
    const std::vector<Placed>& placed = next_.placed;
    glScissor(r.x0, next_.outH - r.y1, r.x1 - r.x0, r.y1 - r.y0);
    // Under the last opaque, unturned picture that covers all of `r`, nothing needs painting.
    std::size_t from = placed.size();
    while (from > 0) {
        const Placed& p = placed[from - 1];
        const QuadState& s = next_.states[from - 1];
        if (p.opaque && s.transform.b == 0 && s.transform.c == 0) {
            // Its box less the pixel of room each side: where its texels certainly land.
            const PixelRect inner{p.box.x0 + 2, p.box.y0 + 2, p.box.x1 - 2, p.box.y1 - 2};
            if (inner.contains(r)) break;
        }
        --from;
    }
    if (from == 0) {
        glClear(GL_COLOR_BUFFER_BIT);
    } else {
        --from;
    }
    for (std::size_t k = from; k < placed.size();) {
        if (!placed[k].box.intersects(r)) {
            ++k;
            continue;
        }
        // Neighbours with the same texture go in one call whether they reach `r` or not: the
        // scissor keeps them off the rest, and a call costs more than a few clipped triangles.
        std::size_t end = k + 1;
        while (end < placed.size() && placed[end].texture == placed[k].texture &&
               placed[end].blend == placed[k].blend)
            ++end;
        drawRun(placed[k].texture, placed[k].blend, k, end - k);
        k = end;
    }
    if (next_.veil > 0)
        drawRun(static_cast<const Texture*>(white_.get()), BlendMode::Normal, placed.size(), 1);
    paintedPixels_ += r.area();
}

void GlPainter::render(const DrawList& frame) {
    paintedPixels_ = 0;
    drawCalls_ = 0;
    rects_.clear();
    int w = 0;
    int h = 0;
    emscripten_webgl_get_drawing_buffer_size(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_),
                                             &w, &h);
    if (w <= 0 || h <= 0 || frame.designSize.width <= 0 || frame.designSize.height <= 0) {
        last_.valid = false;
        return;
    }
    next_.outW = w;
    next_.outH = h;
    measure(frame);
    const bool all = all_ || !last_.valid || last_.outW != w || last_.outH != h ||
                     !(last_.design == next_.design) || last_.veil != next_.veil;
    if (all) {
        rects_.push_back({0, 0, w, h});
    } else {
        matcher_.match(last_.states, next_.states, gone_, added_);
        boxes_.clear();
        for (std::size_t i = 0; i < gone_.size(); ++i) {
            if (!gone_[i]) continue;
            const PixelRect b = last_.placed[i].box.clipped(w, h);
            if (!b.empty()) boxes_.push_back(b);
        }
        for (std::size_t j = 0; j < added_.size(); ++j) {
            if (!added_[j]) continue;
            const PixelRect b = next_.placed[j].box.clipped(w, h);
            if (!b.empty()) boxes_.push_back(b);
        }
        // A few boxes are joined where they overlap; many (bursts of particles) are gathered in
        // tiles, which keeps the number of scissored passes down.
        constexpr std::size_t kJoinedBoxes = 48;
        if (boxes_.size() <= kJoinedBoxes) {
            rects_ = joinOverlapping(boxes_);
        } else {
            grid_.reset(w, h);
            for (const PixelRect& b : boxes_) grid_.mark(b);
            rects_ = grid_.allMarked() ? std::vector<PixelRect>{{0, 0, w, h}} : grid_.rects();
        }
    }
    if (!rects_.empty()) {
        // Emscripten's GL keeps one current context: the page's other canvas users never change it.
        glViewport(0, 0, w, h);
        glUniform2f(scaleUniform_, 2.0f / static_cast<float>(w), 2.0f / static_cast<float>(h));
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                     vertices_.data(), GL_STREAM_DRAW);
        glEnable(GL_SCISSOR_TEST);
        for (const PixelRect& r : rects_) paintRect(r);
        glDisable(GL_SCISSOR_TEST);
        if (const GLenum e = glGetError(); e != GL_NO_ERROR)
            logOnce("gl-error", "WebGL reported error " + std::to_string(e) + " while painting");
    }
    all_ = false;
    std::swap(last_, next_);
    last_.valid = true;
}

}  // namespace engine::sdl

#else

namespace engine::sdl {

// The desktop build has the declarations only, so that the platform can name the type.

std::unique_ptr<GlPainter> GlPainter::create(const char*, std::string& why) {
    why = "WebGL is the browser's";
    return nullptr;
}
GlPainter::~GlPainter() = default;
void GlPainter::render(const DrawList&) {}

}  // namespace engine::sdl

#endif
