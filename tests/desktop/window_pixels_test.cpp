// The real window under Xvfb, on every screen and with each renderer, shows exactly what painting
// the whole frame shows: each frame is painted only where it changed, the window is read back
// from the X server at moments of fades, bursts, presses and settled screens, and compared pixel
// for pixel with a full repaint of the same frame read back the same way.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/backends/files/folder_files.h"
#include "engine/backends/sdl/platform.h"
#include "engine/backends/sdl/renderer.h"
#include "engine/backends/sdl/wide_rows.h"
#include "engine/core/engine.h"
#include "engine/core/frame.h"
#include "engine/core/images.h"
#include "game/Navigation.h"
#include "game/Screens.h"

// Last: Xlib's macros (None, Bool, Status) would otherwise clash with the headers above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// An X server of our own on a free display, for as long as the test program runs.
class Xvfb {
  public:
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            // Gone with the test program, however it ends, and off its output (a test runner
            // waits for that to close).
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            // Not reset when its last client leaves: it would refuse the next test's window
            // while it did.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (number.find('\n') == std::string::npos && poll(&p, 1, 20000) > 0) {
            char buf[16];
            const ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, static_cast<std::size_t>(n));
        }
        close(fds[0]);
        if (!number.empty() && number.back() == '\n')
            display_ = ":" + number.substr(0, number.size() - 1);
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

struct Capture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// The window's pixels as the X server holds them.
Capture capture(Display* dpy, Window w) {
    Capture c;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy, w, &a)) return c;
    XImage* img = XGetImage(dpy, w, 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!img) return c;
    c.width = a.width;
    c.height = a.height;
    c.rgba.resize(static_cast<std::size_t>(a.width) * a.height * 4);
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            std::uint8_t* o = &c.rgba[(static_cast<std::size_t>(y) * a.width + x) * 4];
            o[0] = static_cast<std::uint8_t>(p >> 16);
            o[1] = static_cast<std::uint8_t>(p >> 8);
            o[2] = static_cast<std::uint8_t>(p);
            o[3] = 255;
        }
    }
    XDestroyImage(img);
    return c;
}

// Empty when alike; else how many pixels differ, the first one, and where the pictures went.
std::string difference(const Capture& painted, const Capture& full, const std::string& tag) {
    if (painted.width != full.width || painted.height != full.height || painted.rgba.empty())
        return "captures of different sizes";
    long differ = 0;
    std::size_t first = 0;
    std::vector<std::uint8_t> diff(full.rgba.size(), 0);
    for (std::size_t i = 0; i < full.rgba.size(); i += 4) {
        const bool same = painted.rgba[i] == full.rgba[i] &&
                          painted.rgba[i + 1] == full.rgba[i + 1] &&
                          painted.rgba[i + 2] == full.rgba[i + 2];
        diff[i] = same ? 0 : 255;
        diff[i + 3] = 255;
        if (!same && differ++ == 0) first = i / 4;
    }
    if (differ == 0) return {};
    const std::string dir = std::filesystem::temp_directory_path() / "tinystage_window_pixels";
    std::filesystem::create_directories(dir);
    const auto save = [&](const std::string& name, const std::uint8_t* rgba) {
        std::vector<std::uint8_t> png;
        if (!engine::encodePng(full.width, full.height, rgba, png)) return;
        std::ofstream(dir + "/" + tag + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()),
                   static_cast<std::streamsize>(png.size()));
    };
    save("_painted.png", painted.rgba.data());
    save("_full.png", full.rgba.data());
    save("_diff.png", diff.data());
    return std::to_string(differ) + " pixels differ, the first at (" +
           std::to_string(first % static_cast<std::size_t>(full.width)) + ", " +
           std::to_string(first / static_cast<std::size_t>(full.width)) + "); pictures in " + dir +
           "/" + tag + "_*.png";
}

class WindowPixels : public ::testing::TestWithParam<engine::sdl::RendererChoice> {
  protected:
    static void SetUpTestSuite() {
        xvfb_ = new Xvfb();
        if (!xvfb_->display().empty()) setenv("DISPLAY", xvfb_->display().c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("TINYSTAGE_RENDERER");
    }
    static void TearDownTestSuite() {
        delete xvfb_;
        xvfb_ = nullptr;
    }
    static Xvfb* xvfb_;
};
Xvfb* WindowPixels::xvfb_ = nullptr;

TEST_P(WindowPixels, EveryScreenShowsWhatAFullRepaintShows) {
    if (xvfb_->display().empty()) GTEST_SKIP() << "no Xvfb";
#if defined(__SANITIZE_ADDRESS__)
    // The GL driver's allocations are unloaded with it before the leak check runs, so they show
    // as leaks no suppression can name; the software path is checked here, both in release.
    if (GetParam() == engine::sdl::RendererChoice::Accelerated)
        GTEST_SKIP() << "the OpenGL driver under the leak checker";
#endif
    engine::sdl::WindowOptions options;
    options.renderer = GetParam();
    engine::sdl::SdlPlatform platform(options);
    ASSERT_TRUE(platform.ok()) << platform.error();
    auto* painter = dynamic_cast<engine::sdl::SdlRenderer*>(platform.renderer());
    ASSERT_NE(painter, nullptr);
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(platform.window(), &wm));
    const Window xwindow = wm.info.x11.window;
    Display* dpy = XOpenDisplay(xvfb_->display().c_str());
    ASSERT_NE(dpy, nullptr);

    engine::FolderFileAccess files(TINYSTAGE_ASSETS);
    engine::Engine eng(engine::Backends{painter, nullptr, nullptr, nullptr, &platform, &files});
    navigation::useScreens(screens());
    eng.stage().setView(std::make_unique<engine::View>(engine::View{"test", {1024, 768}}));
    eng.stage().setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::ExactFit);

    const auto settle = [&] {
        // The accelerated renderer's present reaches the X server on its own time.
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        XSync(dpy, False);
    };
    const auto check = [&](const std::string& tag) {
        settle();
        const Capture painted = capture(dpy, xwindow);
        painter->setFullRepaint(true);
        painter->render(eng.stage().drawList());
        painter->setFullRepaint(false);
        settle();
        const Capture full = capture(dpy, xwindow);
        EXPECT_EQ(difference(painted, full, tag), "") << tag;
    };
    const char* renderer =
        GetParam() == engine::sdl::RendererChoice::Software ? "software" : "accelerated";
    long painted = 0;
    long frames = 0;
    for (const ScreenEntry& s : screens()) {
        if (!eng.stage().runningScene()) {
            eng.stage().runWithScene(s.createScene());
        } else {
            eng.stage().replaceScene(s.createScene(), 0.5f);
        }
        const std::string tag = std::string(renderer) + "_" + s.name;
        // Frames into the fade, just after it, with bursts and presses, and settled.
        const struct {
            int frames;
            const char* moment;
            bool tap;
        } moments[] = {
            {10, "fade", false}, {40, "shown", true}, {12, "bursts", true}, {90, "settled", false}};
        for (const auto& m : moments) {
            for (int i = 0; i < m.frames; ++i) {
                engine::stepFrame(eng);
                painted += painter->paintedPixels();
                ++frames;
            }
            if (m.tap) {
                // Clear of the Back button and the switcher: the screen stays.
                for (engine::Vec2 p : {engine::Vec2{300, 300}, {520, 420}, {760, 520}}) {
                    eng.events().dispatchTouches(engine::TouchPhase::Began, {engine::Touch{0, p}});
                    eng.events().dispatchTouches(engine::TouchPhase::Ended, {engine::Touch{0, p}});
                }
            }
            check(tag + "_" + m.moment);
        }
    }
    // The point of it all: most frames paint a small part of the window.
    EXPECT_LT(painted, frames * 1024L * 768L / 2) << renderer;
    XCloseDisplay(dpy);
}

INSTANTIATE_TEST_SUITE_P(Renderers, WindowPixels,
                         ::testing::Values(engine::sdl::RendererChoice::Software,
                                           engine::sdl::RendererChoice::Accelerated),
                         [](const auto& info) {
                             return info.param == engine::sdl::RendererChoice::Software
                                        ? std::string("Software")
                                        : std::string("Accelerated");
                         });

// SDL's software renderer on the dummy video driver's window surface: the painter's own paths,
// with no X server.
class DummyWindow {
  public:
    static constexpr int kW = 160;
    static constexpr int kH = 120;
    DummyWindow() {
        // SDL offers the dummy driver only when it is asked for by name in the environment.
        const char* was = std::getenv("SDL_VIDEODRIVER");
        const std::string before = was ? was : "";
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        const bool up = SDL_VideoInit("dummy") == 0;
        if (was) {
            setenv("SDL_VIDEODRIVER", before.c_str(), 1);
        } else {
            unsetenv("SDL_VIDEODRIVER");
        }
        if (!up) return;
        window_ = SDL_CreateWindow("paint", 0, 0, kW, kH, 0);
        if (window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (renderer_) painter_ = std::make_unique<engine::sdl::SdlRenderer>(renderer_, window_);
    }
    ~DummyWindow() {
        painter_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_VideoQuit();
    }
    DummyWindow(const DummyWindow&) = delete;
    DummyWindow& operator=(const DummyWindow&) = delete;
    engine::sdl::SdlRenderer* painter() const { return painter_.get(); }
    // The surface's XRGB, the unused byte dropped.
    std::vector<std::uint32_t> pixels() const {
        std::vector<std::uint32_t> out;
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        if (!s) return out;
        for (int y = 0; y < s->h; ++y) {
            const auto* row =
                reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                       static_cast<std::ptrdiff_t>(y) * s->pitch);
            for (int x = 0; x < s->w; ++x) out.push_back(row[x] & 0x00ffffffu);
        }
        return out;
    }
    // The frame painted whole, as a full repaint leaves it.
    std::vector<std::uint32_t> repainted(const engine::DrawList& frame) {
        painter_->setFullRepaint(true);
        painter_->render(frame);
        painter_->setFullRepaint(false);
        return pixels();
    }
    // The frame painted whole as an off-screen shot paints it: with no changed boxes at all.
    std::vector<std::uint32_t> shot(const engine::DrawList& frame) {
        painter_->paint(frame);
        SDL_RenderFlush(renderer_);
        return pixels();
    }

  private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<engine::sdl::SdlRenderer> painter_;
};

// Empty when alike; else how many pixels differ and the first one.
std::string differs(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    if (a.size() != b.size() || a.empty()) return "pictures of different sizes";
    long n = 0;
    std::size_t first = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && n++ == 0) first = i;
    if (n == 0) return {};
    return std::to_string(n) + " pixels differ, the first at (" +
           std::to_string(first % DummyWindow::kW) + ", " +
           std::to_string(first / DummyWindow::kW) + ")";
}

// Pictures with colour that changes from texel to texel, so a sample mixed wrongly shows.
enum class Shape { Opaque, Disc, Bar, Card, Clear, Glow };
std::unique_ptr<engine::Image> picture(Shape shape, int w, int h) {
    auto img = std::make_unique<engine::Image>();
    img->file = "test.png";
    img->width = w;
    img->height = h;
    img->rgba.resize(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &img->rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(40 + x * 7);
            p[1] = static_cast<std::uint8_t>(250 - y * 5);
            p[2] = static_cast<std::uint8_t>((x * y) % 200 + 50);
            const double r = std::hypot(x + 0.5 - w / 2.0, y + 0.5 - h / 2.0);
            int a = 255;
            if (shape == Shape::Disc) a = r < w / 2.0 - 4 ? 255 : r < w / 2.0 - 1 ? 120 : 0;
            if (shape == Shape::Bar) a = x >= 3 && x < 15 && y >= 2 && y < 8 ? 200 : 0;
            if (shape == Shape::Card) a = x >= 6 && x < w - 6 && y >= 6 && y < h - 6 ? 255 : 0;
            if (shape == Shape::Clear) a = 0;
            // Soft, and faint but not clear out to its edges and corners, as the menus' dust.
            if (shape == Shape::Glow) a = std::max(9, 255 - static_cast<int>(r * 300 / w));
            p[3] = static_cast<std::uint8_t>(a);
        }
    }
    return img;
}

// `img` centred at (cx, cy) (design units, y up), scaled and turned clockwise.
engine::DrawQuad quadOf(const engine::Image& img, double cx, double cy, double scale,
                        double degrees, engine::Color4B color = {},
                        engine::BlendMode blend = engine::BlendMode::Normal) {
    using engine::Affine;
    return {&img,
            Affine::translate(cx, cy) * Affine::rotateClockwise(degrees) *
                Affine::scale(scale, scale) *
                Affine::translate(-img.width / 2.0, -img.height / 2.0),
            color, blend};
}

engine::DrawList frameOf(std::vector<engine::DrawQuad> quads) {
    engine::DrawList f;
    f.designSize = {DummyWindow::kW, DummyWindow::kH};
    f.quads = std::move(quads);
    return f;
}

// The sampler works a row's pixels in fours or pairs where it can, and its ends (where a pixel's
// texels are held to the picture's edge) one at a time or in fours: each column painted again on
// its own (a one-pixel box, where every pixel is worked alone) must come out as the whole frame
// painted at once did, and the wide loops as the narrower ones.
TEST(SoftwarePainter, APixelIsTheSameWorkedAloneOrBesideAnother) {
    DummyWindow window;
    ASSERT_NE(window.painter(), nullptr) << SDL_GetError();
    const auto back = picture(Shape::Opaque, DummyWindow::kW, DummyWindow::kH);
    const auto disc = picture(Shape::Disc, 48, 48);
    const auto tile = picture(Shape::Opaque, 30, 22);
    const auto glow = picture(Shape::Glow, 32, 32);
    using engine::BlendMode;
    const struct {
        const char* name;
        engine::DrawQuad quad;
    } cases[] = {
        {"turned", quadOf(*disc, 80, 60, 1.0, 10)},
        {"scaled up", quadOf(*tile, 80, 60, 2.3, 0)},
        {"scaled down, turned", quadOf(*tile, 77, 61, 0.7, -33)},
        {"tinted", quadOf(*disc, 80, 60, 1.1, 10, {200, 120, 60, 255})},
        {"faded", quadOf(*tile, 81, 59, 1.5, 25, {255, 255, 255, 140})},
        {"added", quadOf(*disc, 80, 60, 1.2, -10, {255, 255, 255, 255}, BlendMode::Additive)},
        {"added, tinted and faded",
         quadOf(*disc, 80, 60, 0.9, 45, {90, 200, 255, 170}, BlendMode::Additive)},
        {"copied", quadOf(*disc, 80, 60, 1, 0)},
        {"copied, tinted and faded", quadOf(*disc, 80, 60, 1, 0, {90, 200, 255, 170})},
        {"copied, added", quadOf(*disc, 80, 60, 1, 0, {255, 255, 255, 255}, BlendMode::Additive)},
        {"soft, scaled down and faded", quadOf(*glow, 80.3, 60.2, 0.55, 0, {255, 255, 255, 140})},
        {"soft, scaled down, turned and faded",
         quadOf(*glow, 80, 60, 0.7, 37, {255, 255, 255, 100})},
        {"soft, added",
         quadOf(*glow, 79.6, 60.4, 0.45, 0, {255, 255, 255, 255}, BlendMode::Additive)},
        {"opaque to its edges, tiny", quadOf(*tile, 80.2, 60.1, 0.12, 0)},
        {"opaque to its edges, a few pixels, turned", quadOf(*tile, 80, 60, 0.2, 15)},
        {"opaque to its edges, stretched far", quadOf(*tile, 80, 60, 4.6, 3)},
        {"opaque to its edges, stretched far, not turned", quadOf(*tile, 80.4, 59.7, 4.6, 0)},
        {"scaled unevenly and mirrored",
         {tile.get(),
          engine::Affine::translate(101.3, 40.6) * engine::Affine::scale(-1.7, 0.6),
          {255, 255, 255, 255},
          BlendMode::Normal}},
        {"soft, tinted, a sliver",
         {glow.get(),
          engine::Affine::translate(70.2, 30.4) * engine::Affine::scale(0.09, 1.9),
          {90, 200, 255, 170},
          BlendMode::Normal}},
    };
    // Where the processor has the wider loops, the narrower ones are checked too, and each frame
    // the wide loops paint whole is the one the narrower loops paint.
    std::vector<std::vector<std::uint32_t>> wholes;
    for (const bool wide : {true, false})
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const auto& c = cases[i];
            engine::sdl::wide::allow(wide);
            const engine::DrawList frame = frameOf({quadOf(*back, 80, 60, 1, 0), c.quad});
            const std::vector<std::uint32_t> whole = window.repainted(frame);
            if (wide) {
                wholes.push_back(whole);
            } else {
                EXPECT_EQ(differs(wholes[i], whole), "") << c.name << ", wide against narrow";
            }
            // The overlay's box is painted again on the next frame: it names one column a frame.
            int column = 0;
            window.painter()->setOverlay([&](SDL_Renderer*) {
                return column < DummyWindow::kW
                           ? engine::PixelRect{column, 0, column + 1, DummyWindow::kH}
                           : engine::PixelRect{};
            });
            for (; column <= DummyWindow::kW; ++column) window.painter()->render(frame);
            window.painter()->setOverlay(nullptr);
            EXPECT_EQ(differs(window.pixels(), whole), "") << c.name << (wide ? ", wide" : "");
        }
    engine::sdl::wide::allow(true);
}

// A picture scaled without turning is sampled whole once it is painted twice at the same place
// and scale, and copied from then on: each pixel as the sampler gives it painting afresh.
TEST(SoftwarePainter, AScaledPictureCopiedFromItsSamplingIsWhatSamplingGives) {
    DummyWindow window;
    ASSERT_NE(window.painter(), nullptr) << SDL_GetError();
    const auto back = picture(Shape::Opaque, 64, 48);
    const auto tile = picture(Shape::Opaque, 30, 22);
    const auto glow = picture(Shape::Glow, 32, 32);
    const auto disc = picture(Shape::Disc, 48, 48);
    const struct {
        const char* name;
        engine::DrawQuad quad;
    } cases[] = {
        {"scaled up", quadOf(*tile, 80, 60, 2.3, 0)},
        {"scaled down, tinted and faded", quadOf(*disc, 80.4, 59.7, 0.6, 0, {200, 120, 60, 140})},
        {"soft, scaled down", quadOf(*glow, 80.3, 60.2, 0.55, 0)},
        {"opaque to its edges, tiny", quadOf(*tile, 80.2, 60.1, 0.12, 0)},
    };
    for (const auto& c : cases) {
        // The background itself is scaled too (a 64 x 48 picture over the 160 x 120 window).
        const engine::DrawList frame = frameOf({quadOf(*back, 80, 60, 2.5, 0), c.quad});
        window.painter()->setScaledCache(false);
        const std::vector<std::uint32_t> sampled = window.repainted(frame);
        window.painter()->setScaledCache(true);
        EXPECT_EQ(differs(window.repainted(frame), sampled), "") << c.name << ", first seen";
        EXPECT_EQ(differs(window.repainted(frame), sampled), "") << c.name << ", copied";
        EXPECT_EQ(differs(window.repainted(frame), sampled), "") << c.name << ", copied again";
    }
}

// A quad's changed box is where its pixels that are not clear land, no wider than a few pixels
// past them (a turned round picture's box is its disc's, not its turned square's), and painting
// the quad's old place again leaves nothing of it behind when it moves or goes.
TEST(SoftwarePainter, AQuadsBoxHoldsAllItShowsAndLittleMore) {
    DummyWindow window;
    ASSERT_NE(window.painter(), nullptr) << SDL_GetError();
    const auto disc = picture(Shape::Disc, 64, 64);
    const auto dot = picture(Shape::Disc, 16, 16);
    const auto bar = picture(Shape::Bar, 48, 32);
    const auto tile = picture(Shape::Opaque, 40, 30);
    const auto clear = picture(Shape::Clear, 20, 20);
    using engine::BlendMode;
    const struct {
        const char* name;
        const engine::Image& img;
        double cx, cy, scale, degrees;
        BlendMode blend;
    } cases[] = {
        {"round, turned", *disc, 80, 60, 1.2, 45, BlendMode::Normal},
        {"round, turned a little", *disc, 70, 55, 1.1, -10, BlendMode::Normal},
        {"round, shrunk", *disc, 80, 60, 0.5, 30, BlendMode::Normal},
        {"round, partly off the left", *disc, 10, 60, 1.0, 20, BlendMode::Normal},
        // Blown up, a texel too few or too many on a side is more than the rounding's pad.
        {"round, blown up", *dot, 80, 60, 4.5, 40, BlendMode::Normal},
        {"corner of a picture, blown up", *bar, 104, -10, 4.0, 35, BlendMode::Normal},
        {"corner of a picture, turned", *bar, 80, 60, 1.5, 60, BlendMode::Normal},
        {"corner of a picture, upside down", *bar, 80, 60, -1.3, 0, BlendMode::Normal},
        {"corner of a picture, added", *bar, 80, 60, 2.0, -20, BlendMode::Additive},
        {"opaque, turned", *tile, 80, 60, 1.4, 30, BlendMode::Normal},
        {"opaque, moved only", *tile, 80, 60, 1.0, 0, BlendMode::Normal},
        {"clear", *clear, 80, 60, 1.3, 15, BlendMode::Normal},
    };
    for (const auto& c : cases) {
        engine::sdl::SdlRenderer& painter = *window.painter();
        const engine::DrawList shown =
            frameOf({quadOf(c.img, c.cx, c.cy, c.scale, c.degrees, {}, c.blend)});
        const engine::DrawList moved =
            frameOf({quadOf(c.img, c.cx + 9, c.cy - 5, c.scale, c.degrees + 12, {}, c.blend)});
        // Shown on an empty frame, moved and turned on, then gone: each time only the changed
        // boxes are painted.
        painter.render(frameOf({}));
        painter.render(shown);
        engine::PixelRect painted{DummyWindow::kW, DummyWindow::kH, 0, 0};
        for (const engine::PixelRect& r : painter.paintedRects()) painted = painted.united(r);
        const std::vector<std::uint32_t> first = window.pixels();
        painter.render(moved);
        const std::vector<std::uint32_t> second = window.pixels();
        painter.render(frameOf({}));
        EXPECT_EQ(differs(window.pixels(), std::vector<std::uint32_t>(first.size(), 0)), "")
            << c.name << ", gone";
        // The frames painted whole, each quad over all of its picture's turned square.
        const std::vector<std::uint32_t> whole = window.shot(shown);
        EXPECT_EQ(differs(first, whole), "") << c.name;
        EXPECT_EQ(differs(second, window.shot(moved)), "") << c.name << ", moved";
        // Where the quad shows at all.
        engine::PixelRect lit{DummyWindow::kW, DummyWindow::kH, 0, 0};
        for (int i = 0; i < DummyWindow::kW * DummyWindow::kH; ++i) {
            if (whole[static_cast<std::size_t>(i)] == 0) continue;
            const int x = i % DummyWindow::kW;
            const int y = i / DummyWindow::kW;
            lit = lit.united({x, y, x + 1, y + 1});
        }
        if (lit.empty()) {
            EXPECT_TRUE(painted.empty()) << c.name;
            continue;
        }
        // Half a texel's reach and the rounding's pad beyond the last lit pixel, at most.
        const int slack = 4 + static_cast<int>(std::ceil(std::abs(c.scale)));
        const engine::PixelRect near =
            engine::PixelRect{lit.x0 - slack, lit.y0 - slack, lit.x1 + slack, lit.y1 + slack}
                .clipped(DummyWindow::kW, DummyWindow::kH);
        EXPECT_TRUE(near.contains(painted)) << c.name;
    }
}

// What changes under the opaque part of a still picture copied over it shows nothing new: nothing
// is painted for it. What shows past that part, or changes over it, is painted as before, and
// every frame shows what painting it whole shows.
TEST(SoftwarePainter, AChangeHiddenUnderAnOpaquePictureIsNotPainted) {
    DummyWindow window;
    ASSERT_NE(window.painter(), nullptr) << SDL_GetError();
    const auto back = picture(Shape::Opaque, DummyWindow::kW, DummyWindow::kH);
    // Opaque but for a clear border 6 texels wide: drawn at (80, 60), x 54-106 and y 42-78.
    const auto cover = picture(Shape::Card, 64, 48);
    const auto dot = picture(Shape::Opaque, 6, 6);
    const auto block = picture(Shape::Opaque, 60, 60);
    const engine::DrawQuad still = quadOf(*cover, 80, 60, 1, 0);
    const auto under = [&](double x, double y, engine::DrawQuad top) {
        return frameOf({quadOf(*back, 80, 60, 1, 0), quadOf(*dot, x, y, 0.9, 20), top});
    };
    const auto over = [&](double x, double y) {
        return frameOf({quadOf(*back, 80, 60, 1, 0), still, quadOf(*dot, x, y, 0.9, 20)});
    };
    const struct {
        const char* name;
        engine::DrawList before, after;
        bool hidden;
    } cases[] = {
        {"moved under the opaque middle", under(76, 57, still), under(84, 63, still), true},
        {"moved from under it to past its right edge", under(80, 60, still), under(106, 60, still),
         false},
        {"moved from under it to past its left edge", under(80, 60, still), under(54, 60, still),
         false},
        {"moved from under it to past its lower edge", under(80, 60, still), under(80, 42, still),
         false},
        {"moved from under it to past its upper edge", under(80, 60, still), under(80, 78, still),
         false},
        {"moved under its clear corner", under(51, 81, still), under(50, 80, still), false},
        {"moved over it", over(76, 57), over(84, 63), false},
        {"under it while it moves", under(80, 60, still),
         under(81, 60, quadOf(*cover, 81, 60, 1, 0)), false},
        {"under it faded", under(76, 57, quadOf(*cover, 80, 60, 1, 0, {255, 255, 255, 200})),
         under(84, 63, quadOf(*cover, 80, 60, 1, 0, {255, 255, 255, 200})), false},
        {"under it added",
         under(76, 57, quadOf(*cover, 80, 60, 1, 0, {}, engine::BlendMode::Additive)),
         under(84, 63, quadOf(*cover, 80, 60, 1, 0, {}, engine::BlendMode::Additive)), false},
        // Sampled, not copied: painted over it as ever.
        {"under it turned", under(77, 58, quadOf(*cover, 80, 60, 1, 30)),
         under(83, 62, quadOf(*cover, 80, 60, 1, 30)), false},
        {"under an opaque picture growing over it", under(76, 57, quadOf(*block, 80, 60, 1.1, 0)),
         under(84, 63, quadOf(*block, 80, 60, 1.2, 0)), false},
    };
    for (const auto& c : cases) {
        engine::sdl::SdlRenderer& painter = *window.painter();
        painter.render(c.before);
        painter.render(c.after);
        EXPECT_EQ(painter.paintedPixels() == 0, c.hidden) << c.name;
        const std::vector<std::uint32_t> painted = window.pixels();
        EXPECT_EQ(differs(painted, window.shot(c.after)), "") << c.name;
    }
}

// Moving, turning, pulsing, fading and swapped quads over a background copied 1:1 and over one
// scaled to the window: each frame painted in part is the frame painted whole, byte for byte, and
// what is sent to the display holds every pixel that changed, so the display shows that frame.
TEST(SoftwarePainter, WhatIsSentHoldsAllThatChangedAndEachFrameIsAFullPaint) {
    DummyWindow window;
    ASSERT_NE(window.painter(), nullptr) << SDL_GetError();
    const auto back = picture(Shape::Opaque, DummyWindow::kW, DummyWindow::kH);
    const auto small = picture(Shape::Opaque, 64, 48);
    const auto disc = picture(Shape::Disc, 48, 48);
    const auto card = picture(Shape::Card, 48, 48);
    const auto glow = picture(Shape::Glow, 32, 32);
    const auto tile = picture(Shape::Opaque, 30, 22);
    const auto cover = picture(Shape::Card, 64, 48);
    // The disc's next frame: the same but for a few texels near a corner of its disc.
    const auto blink = picture(Shape::Disc, 48, 48);
    for (int y = 10; y < 14; ++y)
        for (int x = 12; x < 17; ++x)
            blink->rgba[(static_cast<std::size_t>(y) * 48 + x) * 4] ^= 0x55;
    using engine::BlendMode;
    using engine::DrawQuad;
    const auto dust = [&](double drift) {
        std::vector<DrawQuad> q;
        for (int i = 0; i < 30; ++i)
            q.push_back(quadOf(*glow, 10 + (i * 37) % 140 + drift, 8 + (i * 53) % 104 - drift / 2,
                               0.3 + (i % 5) * 0.1, 0, {255, 255, 255, 120}));
        return q;
    };
    const struct {
        const char* name;
        std::vector<DrawQuad> before, after;
        long paintAtMost = 160 * 120;  // pixels, over the frame
    } cases[] = {
        {"a dot drifting a fraction of a pixel",
         {quadOf(*glow, 50.3, 40.2, 0.55, 0)},
         {quadOf(*glow, 50.6, 40.1, 0.55, 0)}},
        {"a button turning", {quadOf(*disc, 80, 60, 1.1, 10)}, {quadOf(*disc, 80, 60, 1.1, 16)}},
        {"a button turning and growing",
         {quadOf(*disc, 80, 60, 1.0, 0)},
         {quadOf(*disc, 80, 60, 1.1, 30)}},
        {"a title pulsing", {quadOf(*tile, 80, 60, 1.05, 0)}, {quadOf(*tile, 80, 60, 1.08, 0)}},
        {"a picture swapped for the next frame",
         {quadOf(*disc, 70, 50, 1, 0)},
         {quadOf(*card, 70, 50, 1, 0)}},
        // Only near the texels that differ, copied or sampled: a few pixels, not the disc's box.
        {"a picture swapped for one that differs in a corner",
         {quadOf(*disc, 70, 50, 1, 0), quadOf(*glow, 70, 50, 0.5, 0)},
         {quadOf(*blink, 70, 50, 1, 0), quadOf(*glow, 70, 50, 0.5, 0)},
         12 * 12},
        {"a turned picture swapped for one that differs in a corner",
         {quadOf(*disc, 70, 50, 1.3, 20)},
         {quadOf(*blink, 70, 50, 1.3, 20)},
         16 * 16},
        {"fading",
         {quadOf(*tile, 81, 59, 1.5, 25, {255, 255, 255, 200})},
         {quadOf(*tile, 81, 59, 1.5, 25, {255, 255, 255, 180})}},
        {"added, moving",
         {quadOf(*glow, 60, 60, 0.8, 0, {255, 255, 255, 255}, BlendMode::Additive)},
         {quadOf(*glow, 63, 61, 0.8, 0, {255, 255, 255, 255}, BlendMode::Additive)}},
        {"moving out from under a still cover",
         {quadOf(*disc, 76, 57, 0.3, 20), quadOf(*cover, 80, 60, 1, 0)},
         {quadOf(*disc, 106, 63, 0.3, 20), quadOf(*cover, 80, 60, 1, 0)}},
        {"moving out from under a scaled opaque picture",
         {quadOf(*disc, 80, 60, 0.4, 0), quadOf(*tile, 80, 60, 1.5, 0)},
         {quadOf(*disc, 101, 61, 0.4, 0), quadOf(*tile, 80, 60, 1.5, 0)}},
        {"gone", {quadOf(*disc, 80, 60, 1.2, 45)}, {}},
        {"dust drifting", dust(0), dust(0.4)},
    };
    for (const bool scaled : {false, true}) {
        const DrawQuad ground =
            scaled ? quadOf(*small, 80, 60, 2.5, 0) : quadOf(*back, 80, 60, 1, 0);
        for (const auto& c : cases) {
            const std::string name = std::string(c.name) + (scaled ? ", scaled background" : "");
            std::vector<DrawQuad> before{ground}, after{ground};
            before.insert(before.end(), c.before.begin(), c.before.end());
            after.insert(after.end(), c.after.begin(), c.after.end());
            engine::sdl::SdlRenderer& painter = *window.painter();
            const std::vector<std::uint32_t> shown = window.repainted(frameOf(before));
            painter.render(frameOf(after));
            const std::vector<std::uint32_t> now = window.pixels();
            const std::vector<engine::PixelRect> sent = painter.paintedRects();
            long missed = 0;
            for (int i = 0; i < DummyWindow::kW * DummyWindow::kH; ++i) {
                if (now[static_cast<std::size_t>(i)] == shown[static_cast<std::size_t>(i)])
                    continue;
                const int x = i % DummyWindow::kW;
                const int y = i / DummyWindow::kW;
                bool held = false;
                for (const engine::PixelRect& r : sent)
                    held = held || r.contains({x, y, x + 1, y + 1});
                if (!held) ++missed;
            }
            EXPECT_EQ(missed, 0) << name << ": changed pixels not sent";
            EXPECT_LE(painter.paintedPixels(), c.paintAtMost) << name;
            EXPECT_EQ(differs(now, window.shot(frameOf(after))), "") << name;
        }
    }
}

}  // namespace
