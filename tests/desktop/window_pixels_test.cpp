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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/backends/sdl/files.h"
#include "engine/backends/sdl/platform.h"
#include "engine/backends/sdl/renderer.h"
#include "engine/core/engine.h"
#include "engine/core/frame.h"
#include "engine/core/images.h"
#include "game/Navigation.h"
#include "game/Screens.h"
#include "game/globals.h"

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
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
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

    engine::sdl::FolderFileAccess files(TINYSTAGE_ASSETS);
    engine::Engine eng(engine::Backends{painter, nullptr, nullptr, nullptr, &platform, &files});
    resetGlobals();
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

}  // namespace
