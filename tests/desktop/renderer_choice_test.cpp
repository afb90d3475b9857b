// Which renderer the player picks before its window exists, and what forces either.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/backends/sdl/platform.h"

using engine::sdl::pickRenderer;
using engine::sdl::RendererChoice;

namespace {

// Sets (or clears, for nullptr) an environment variable for the length of a scope.
class ScopedEnv {
  public:
    // Keeps a copy of the old value, because the pointer getenv returns may not survive the setenv
    // or unsetenv that follows. had_ separates a variable that was unset from one set to an empty
    // string, so each goes back as it was.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
            had_ = true;
        }
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Scopes for the same variable must nest: the inner one, destroyed first, puts back the outer
    // one's value, and the outer one then restores the original.
    ~ScopedEnv() {
        if (had_) {
            setenv(name_.c_str(), old_.c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }

  private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

bool hasGpuNode() {
    std::error_code ec;
    // With the error code given, a missing /dev/dri yields an empty range instead of an exception.
    // The rfind from position 0 is a prefix test: renderD128 counts, card0 does not.
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
        if (e.path().filename().string().rfind("renderD", 0) == 0) return true;
    return std::filesystem::exists("/dev/nvidia0", ec);
}

TEST(RendererChoice, ForcedByTheEnvironmentOrAskedForElseTheMachineDecides) {
    // Precedence shows in the rows that disagree: "forced accelerated" wins over both a request
    // for software and LIBGL_ALWAYS_SOFTWARE=1, and the last row's unknown value falls through to
    // the next rule.
    const struct {
        const char* name;
        const char* forced;      // TINYSTAGE_RENDERER
        const char* softwareGl;  // LIBGL_ALWAYS_SOFTWARE
        RendererChoice asked;
        const char* driver;
        bool software;
        const char* why;  // a part of the reason given
    } cases[] = {
        {"forced software", "software", nullptr, RendererChoice::Accelerated, "x11", true,
         "TINYSTAGE_RENDERER=software"},
        {"forced accelerated", "accelerated", "1", RendererChoice::Software, "x11", false,
         "TINYSTAGE_RENDERER=accelerated"},
        {"asked for software", nullptr, nullptr, RendererChoice::Software, "x11", true, "asked"},
        {"asked for accelerated", nullptr, "1", RendererChoice::Accelerated, "x11", false, "asked"},
        {"no display to draw OpenGL on", nullptr, nullptr, RendererChoice::Auto, "dummy", true,
         "dummy video driver"},
        {"OpenGL told to draw in software", nullptr, "1", RendererChoice::Auto, "x11", true,
         "LIBGL_ALWAYS_SOFTWARE"},
        {"a value that forces nothing", "fast", "true", RendererChoice::Auto, "x11", true,
         "LIBGL_ALWAYS_SOFTWARE"},
    };
    for (const auto& c : cases) {
        ScopedEnv forced("TINYSTAGE_RENDERER", c.forced);
        ScopedEnv gl("LIBGL_ALWAYS_SOFTWARE", c.softwareGl);
        // Cleared so that a value set on the test machine cannot sway the Auto rows.
        ScopedEnv gallium("GALLIUM_DRIVER", nullptr);
        const auto pick = pickRenderer(c.asked, c.driver);
        EXPECT_EQ(pick.software, c.software) << c.name;
        EXPECT_NE(pick.why.find(c.why), std::string::npos) << c.name << ": " << pick.why;
    }
}

TEST(RendererChoice, WithoutAGpuNodeOpenGlWouldBeSoftwareSoTheSoftwareRendererIsPicked) {
    ScopedEnv forced("TINYSTAGE_RENDERER", nullptr);
    ScopedEnv gl("LIBGL_ALWAYS_SOFTWARE", nullptr);
    ScopedEnv gallium("GALLIUM_DRIVER", nullptr);
    const auto pick = pickRenderer(RendererChoice::Auto, "x11");
    // The expected answer depends on the machine, so both sides look for a GPU.
    EXPECT_EQ(pick.software, !hasGpuNode()) << pick.why;
    // llvmpipe is Mesa's software rasterizer, so this must pick software even where a GPU node
    // exists.
    ScopedEnv llvmpipe("GALLIUM_DRIVER", "llvmpipe");
    EXPECT_TRUE(pickRenderer(RendererChoice::Auto, "x11").software);
}

}  // namespace
