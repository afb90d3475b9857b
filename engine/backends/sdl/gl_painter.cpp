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
attribute vec2 aUnit;
uniform vec2 uScale;
varying vec2 vUv;
varying vec4 vColor;
varying float vUnit;
void main() {
    vUv = aUv;
    // Premultiplied, as the textures are: the tint scales the colour and the opacity scales all.
    // An added picture leaves what is under it whole: its alpha goes to 0.
    vColor = vec4(aColor.rgb * aColor.a, aColor.a * aUnit.y);
    vUnit = aUnit.x;
    gl_Position = vec4(aPos.x * uScale.x - 1.0, 1.0 - aPos.y * uScale.y, 0.0, 1.0);
}
)";

// The fragment shader for `units` textures: GLSL ES 1.00 indexes samplers by constants only.
std::string fragmentShader(int units) {
    std::string s =
        "#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\n"
        "precision mediump float;\n#endif\n"
        "uniform sampler2D uTex[" +
        std::to_string(units) +
        "];\nvarying vec2 vUv;\nvarying vec4 vColor;\nvarying float vUnit;\n"
        "void main() {\n    vec4 c;\n";
    for (int i = 0; i < units; ++i) {
        s += i == 0 ? "    if" : "    else if";
        s += " (vUnit < " + std::to_string(i) + ".5) c = texture2D(uTex[" + std::to_string(i) +
             "], vUv);\n";
    }
    s += "    gl_FragColor = c * vColor;\n}\n";
    return s;
}

// Textures one call draws from at most: WebGL guarantees eight, and each is one more branch of
// the shader for every pixel.
constexpr int kMaxUnits = 8;

enum Attribute : GLuint { kPos = 0, kUv = 1, kColor = 2, kUnit = 3 };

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
    // A browser that draws WebGL on the processor (no GPU) is still taken: there it costs less
    // than the 2D canvas, which the browser composites the same way.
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
    p->selector_ = selector;
    // A lost context comes back only if its loss is taken (the event's default prevented).
    emscripten_set_webglcontextlost_callback(selector, p.get(), EM_FALSE,
                                             [](int, const void*, void* self) -> EM_BOOL {
                                                 static_cast<GlPainter*>(self)->contextLost();
                                                 return EM_TRUE;
                                             });
    emscripten_set_webglcontextrestored_callback(
        selector, p.get(), EM_FALSE, [](int, const void*, void* self) -> EM_BOOL {
            static_cast<GlPainter*>(self)->contextRestored();
            return EM_TRUE;
        });
    return p;
}

void GlPainter::contextLost() {
    if (!lost_) logOnce("context-lost", "the browser took the WebGL context away; waiting for it");
    lost_ = true;
}

void GlPainter::contextRestored() {
    // Every name the old context gave is void: the textures of the old life must not be
    // deleted in the new context (another texture may have that name), so the life goes first.
    life_ = std::make_shared<Life>();
    last_ = {};
    next_ = {};
    checker_.reset();
    white_.reset();
    program_ = 0;
    buffer_ = 0;
    lost_ = false;
    ++restores_;
    std::string why;
    broken_ = emscripten_webgl_make_context_current(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(
                  context_)) != EMSCRIPTEN_RESULT_SUCCESS ||
              !setUp(why);
    if (broken_) logOnce("context-restored", "the WebGL context came back unusable: " + why);
    // The pictures' textures are made again as they are next drawn (their owner is gone).
    all_ = true;
}

GlPainter::GlPainter(int context) : context_(context), life_(std::make_shared<Life>()) {}

GlPainter::~GlPainter() {
    if (!selector_.empty()) {
        emscripten_set_webglcontextlost_callback(selector_.c_str(), nullptr, EM_FALSE, nullptr);
        emscripten_set_webglcontextrestored_callback(selector_.c_str(), nullptr, EM_FALSE, nullptr);
    }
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
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    units_ = std::clamp(static_cast<int>(units), 1, kMaxUnits);
    const std::string fragment = fragmentShader(units_);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment.c_str(), why);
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
    glBindAttribLocation(program_, kUnit, "aUnit");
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
    std::vector<GLint> unitIds(static_cast<std::size_t>(units_));
    for (int i = 0; i < units_; ++i) unitIds[static_cast<std::size_t>(i)] = i;
    glUniform1iv(glGetUniformLocation(program_, "uTex"), units_, unitIds.data());
    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableVertexAttribArray(kPos);
    glEnableVertexAttribArray(kUv);
    glEnableVertexAttribArray(kColor);
    glEnableVertexAttribArray(kUnit);
    glVertexAttribPointer(kPos, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, r)));
    glVertexAttribPointer(kUnit, 2, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, unit)));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    glClearColor(0, 0, 0, 1);
    // One blending for every quad: premultiplied over, an added quad having an alpha of 0.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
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
    const double sx = next_.outW / static_cast<double>(frame.designSize.width);
    const double sy = next_.outH / static_cast<double>(frame.designSize.height);
    const double designH = frame.designSize.height;
    for (const DrawQuad& q : frame.quads) {
        if (!q.image || q.color.a == 0) continue;
        std::shared_ptr<void> pin;
        const Texture* tex = textureFor(*q.image, pin);
        const double w = q.image->width;
        const double h = q.image->height;
        const Affine& m = q.transform;
        Placed p;
        p.texture = tex;
        p.color = q.color;
        p.additive = q.blend == BlendMode::Additive;
        // Sampling reaches half a texel past the corners at most; one pixel is room enough.
        p.box = pixelBounds(m, w, h, frame.designSize, next_.outW, next_.outH, 1);
        const double cx[4] = {0, w, w, 0};
        const double cy[4] = {0, 0, h, h};
        for (int k = 0; k < 4; ++k) {
            p.x[k] = static_cast<float>((m.a * cx[k] + m.c * cy[k] + m.tx) * sx);
            p.y[k] = static_cast<float>((designH - (m.b * cx[k] + m.d * cy[k] + m.ty)) * sy);
        }
        if (!p.additive && tex->opaque && q.color.a == 255 && m.b == 0 && m.c == 0) {
            // The pixels whose centres lie inside it, all of whose samples are opaque texels.
            const float x0 = std::min(p.x[0], p.x[2]), x1 = std::max(p.x[0], p.x[2]);
            const float y0 = std::min(p.y[0], p.y[2]), y1 = std::max(p.y[0], p.y[2]);
            p.solid = {
                static_cast<int>(std::ceil(x0 - 0.5f)), static_cast<int>(std::ceil(y0 - 0.5f)),
                static_cast<int>(std::floor(x1 - 0.5f)), static_cast<int>(std::floor(y1 - 0.5f))};
        }
        next_.states.push_back({pin.get(), q.transform, q.color, q.blend});
        next_.placed.push_back(p);
        next_.pins.push_back(std::move(pin));
    }
}

std::uint8_t GlPainter::unitFor(const Texture* t) {
    if (batches_.empty()) batches_.push_back({vertices_.size(), 0, {}});
    Batch* b = &batches_.back();
    for (std::size_t i = 0; i < b->units.size(); ++i)
        if (b->units[i] == t) return static_cast<std::uint8_t>(i);
    if (b->units.size() == static_cast<std::size_t>(units_)) {
        b->count = vertices_.size() - b->first;
        batches_.push_back({vertices_.size(), 0, {}});
        b = &batches_.back();
    }
    b->units.push_back(t);
    return static_cast<std::uint8_t>(b->units.size() - 1);
}

void GlPainter::emit(const Placed& p, const float* xs, const float* ys, int n) {
    // Texture places are an affine function of the output place: from the corners (0,0) at
    // (u 0, v 1), (w,0) at (1, 1) and (0,h) at (0, 0).
    const float ex = p.x[1] - p.x[0], ey = p.y[1] - p.y[0];
    const float fx = p.x[3] - p.x[0], fy = p.y[3] - p.y[0];
    const float det = ex * fy - ey * fx;
    if (std::abs(det) < 1e-6f) return;
    const std::uint8_t unit = unitFor(p.texture);
    const std::uint8_t over = p.additive ? 0 : 1;
    const auto vertex = [&](int i) {
        const float dx = xs[i] - p.x[0], dy = ys[i] - p.y[0];
        const float s = (dx * fy - dy * fx) / det;
        const float t = (ex * dy - ey * dx) / det;
        return Vertex{xs[i],     ys[i],     s,    1 - t, p.color.r, p.color.g,
                      p.color.b, p.color.a, unit, over,  0,         0};
    };
    for (int i = 1; i + 1 < n; ++i) {
        vertices_.push_back(vertex(0));
        vertices_.push_back(vertex(i));
        vertices_.push_back(vertex(i + 1));
    }
}

void GlPainter::emitRect(const PixelRect& r, const Texture* t, Color4B color) {
    Placed p;
    p.texture = t;
    p.color = color;
    const float x0 = static_cast<float>(r.x0), x1 = static_cast<float>(r.x1);
    const float y0 = static_cast<float>(r.y0), y1 = static_cast<float>(r.y1);
    p.x[0] = x0, p.y[0] = y1, p.x[1] = x1, p.y[1] = y1, p.x[2] = x1, p.y[2] = y0, p.x[3] = x0,
    p.y[3] = y0;
    emit(p, p.x, p.y, 4);
}

namespace {

// Cuts a convex polygon to the half-plane where `inside` holds, `cross` giving the place where an
// edge leaves it.
template <class Inside, class Cross>
int clipEdge(const float* xs, const float* ys, int n, float* ox, float* oy, Inside inside,
             Cross cross) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const bool a = inside(xs[i], ys[i]);
        const bool b = inside(xs[j], ys[j]);
        if (a) ox[m] = xs[i], oy[m++] = ys[i];
        if (a != b) {
            cross(xs[i], ys[i], xs[j], ys[j], ox[m], oy[m]);
            ++m;
        }
    }
    return m;
}

// The quad `x`, `y` cut to `r`; returns how many corners are left in `ox`, `oy` (room for 8).
int clipToRect(const float* x, const float* y, const PixelRect& r, float* ox, float* oy) {
    float ax[8], ay[8], bx[8], by[8];
    const float x0 = static_cast<float>(r.x0), x1 = static_cast<float>(r.x1);
    const float y0 = static_cast<float>(r.y0), y1 = static_cast<float>(r.y1);
    const auto atX = [](float edge) {
        return [edge](float px, float py, float qx, float qy, float& cx, float& cy) {
            const float t = (edge - px) / (qx - px);
            cx = edge;
            cy = py + (qy - py) * t;
        };
    };
    const auto atY = [](float edge) {
        return [edge](float px, float py, float qx, float qy, float& cx, float& cy) {
            const float t = (edge - py) / (qy - py);
            cx = px + (qx - px) * t;
            cy = edge;
        };
    };
    int n = clipEdge(
        x, y, 4, ax, ay, [x0](float px, float) { return px >= x0; }, atX(x0));
    n = clipEdge(
        ax, ay, n, bx, by, [x1](float px, float) { return px <= x1; }, atX(x1));
    n = clipEdge(
        bx, by, n, ax, ay, [y0](float, float py) { return py >= y0; }, atY(y0));
    return clipEdge(
        ax, ay, n, ox, oy, [y1](float, float py) { return py <= y1; }, atY(y1));
}

}  // namespace

void GlPainter::paintRect(const PixelRect& r) {
    const std::vector<Placed>& placed = next_.placed;
    // Under the last opaque, unturned picture that covers all of `r`, nothing needs painting.
    std::size_t from = placed.size();
    while (from > 0 && !placed[from - 1].solid.contains(r)) --from;
    if (from == 0) {
        emitRect(r, static_cast<const Texture*>(white_.get()), Color4B{0, 0, 0, 255});
    } else {
        --from;
    }
    float xs[8], ys[8];
    for (std::size_t k = from; k < placed.size(); ++k) {
        const Placed& p = placed[k];
        if (!p.box.intersects(r)) continue;
        const int n = clipToRect(p.x, p.y, r, xs, ys);
        if (n >= 3) emit(p, xs, ys, n);
    }
    if (next_.veil > 0)
        emitRect(r, static_cast<const Texture*>(white_.get()), Color4B{0, 0, 0, next_.veil});
    paintedPixels_ += r.area();
}

void GlPainter::render(const DrawList& frame) {
    paintedPixels_ = 0;
    drawCalls_ = 0;
    rects_.clear();
    if (lost_ || broken_) return;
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
        // tiles. Either way the rectangles are disjoint, so each pixel is painted once.
        constexpr std::size_t kJoinedBoxes = 192;
        if (boxes_.size() <= kJoinedBoxes) {
            rects_ = joinOverlapping(boxes_);
        } else {
            grid_.reset(w, h);
            for (const PixelRect& b : boxes_) grid_.mark(b);
            rects_ = grid_.allMarked() ? std::vector<PixelRect>{{0, 0, w, h}} : grid_.rects();
        }
    }
    if (!rects_.empty()) {
        vertices_.clear();
        batches_.clear();
        for (const PixelRect& r : rects_) paintRect(r);
        if (!batches_.empty()) batches_.back().count = vertices_.size() - batches_.back().first;
        glViewport(0, 0, w, h);
        glUniform2f(scaleUniform_, 2.0f / static_cast<float>(w), 2.0f / static_cast<float>(h));
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                     vertices_.data(), GL_STREAM_DRAW);
        for (const Batch& b : batches_) {
            for (std::size_t i = 0; i < b.units.size(); ++i) {
                glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + i));
                glBindTexture(GL_TEXTURE_2D, b.units[i]->id);
            }
            ++drawCalls_;
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
        }
        // Asking for errors waits for the browser to carry out every call so far: only after a
        // whole repaint (a new screen, a resize), never in the frames of an idle screen.
        if (all) {
            if (const GLenum e = glGetError(); e != GL_NO_ERROR)
                logOnce("gl-error",
                        "WebGL reported error " + std::to_string(e) + " while painting");
        }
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
void GlPainter::contextLost() {}
void GlPainter::contextRestored() {}

}  // namespace engine::sdl

#endif
