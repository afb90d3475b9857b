// The SDL painter through the off-screen path: where a picture lands on the output (y flipped,
// design area stretched on each axis), its tint and blend, placeholders and the fade veil.
#include "engine/backends/sdl/screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/draw_list.h"
#include "engine/core/images.h"

using namespace engine;

namespace {

// 4 x 4 pixels in quadrants, rows top to bottom: red, green / blue, white. (SDL 2.26's software
// renderer samples a 2 x 2 texture as one colour, so the picture is a little larger.)
Image quadrants() {
    Image img;
    img.file = "quadrants.png";
    img.width = 4;
    img.height = 4;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool top = y < 2;
            const bool left = x < 2;
            // Red is set where top and left agree, which is the upper left and lower right. Green
            // is set everywhere but the left column and blue in the lower half, so the lower right
            // gets all three and is white.
            const std::uint8_t r = (top == left) ? 255 : 0;
            const std::uint8_t g = left && top ? 0 : (top || !left ? 255 : 0);
            const std::uint8_t b = top ? 0 : 255;
            img.rgba.insert(img.rgba.end(), {r, g, b, 255});
        }
    }
    return img;
}

// A single pixel, so Affine::scale(w, h) makes it cover exactly w by h design units.
Image solid(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Image img;
    img.file = "solid.png";
    img.width = 1;
    img.height = 1;
    img.rgba = {r, g, b, 255};
    return img;
}

struct Shot {
    Image png;
    // Output pixels count from the top left, y down, unlike design units. There is no bounds
    // check, so callers must stay inside the picture.
    Color4B at(int x, int y) const {
        const std::uint8_t* p = &png.rgba[static_cast<std::size_t>((y * png.width + x) * 4)];
        return {p[0], p[1], p[2], p[3]};
    }
};

// Goes through PNG encoding and decoding, so the checks see the bytes a saved screenshot would
// hold. EXPECT is used because gtest's ASSERT macros cannot stand in a function that returns a
// value.
Shot shoot(const DrawList& list, int w, int h) {
    Shot s;
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(sdl::renderToPng(list, bytes, w, h));
    EXPECT_TRUE(decodePng(bytes.data(), bytes.size(), s.png));
    return s;
}

// Compares each channel on its own and ignores alpha; the small default tolerance leaves room for
// rounding in scaling and blending.
bool near(Color4B c, int r, int g, int b, int tolerance = 3) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance &&
           std::abs(c.b - b) <= tolerance;
}

std::string show(Color4B c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

}  // namespace

TEST(Screenshot, PicturesLandWhereTheDesignPutsThemAtAnyOutputSize) {
    const Image img = quadrants();
    DrawList list;
    // The 4 x 4 picture fills design (100..300, 100..300).
    list.quads.push_back(
        {&img, Affine::translate(100, 100) * Affine::scale(50, 50), {}, BlendMode::Normal});
    struct Probe {
        float x, y;  // design units, y up
        int r, g, b;
    };
    // The first four probes are the centres of the quadrants, 50 units from the nearest edge, so
    // filtering at the borders cannot reach them. The last two lie outside the picture and must
    // stay black.
    const Probe probes[] = {{150, 250, 255, 0, 0},     {250, 250, 0, 255, 0}, {150, 150, 0, 0, 255},
                            {250, 150, 255, 255, 255}, {50, 50, 0, 0, 0},     {500, 600, 0, 0, 0}};
    struct Output {
        int w, h;
    };
    // The last two sizes have another shape than the 1024 x 768 design, so they tell stretching on
    // each axis from scaling that keeps the proportions.
    for (const Output out :
         {Output{1024, 768}, Output{512, 384}, Output{2048, 768}, Output{640, 1136}}) {
        const Shot s = shoot(list, out.w, out.h);
        // The size is asserted before sampling, because at() works out its index from the width.
        ASSERT_EQ(s.png.width, out.w);
        ASSERT_EQ(s.png.height, out.h);
        for (const Probe& p : probes) {
            // For design (150, 250) at 640 x 1136, x is 150 * 640 / 1024 = 93 and y is (768 - 250)
            // * 1136 / 768 = 766, both cut down to whole pixels.
            const int px = static_cast<int>(p.x * out.w / 1024);
            const int py = static_cast<int>((768 - p.y) * out.h / 768);
            const Color4B c = s.at(px, py);
            EXPECT_TRUE(near(c, p.r, p.g, p.b))
                << out.w << "x" << out.h << " design (" << p.x << "," << p.y << ") is " << show(c);
        }
    }
}

TEST(Screenshot, TurnedFlippedAndSkewedPicturesKeepTheirOrientation) {
    const Image img = quadrants();
    struct Case {
        const char* name;
        Affine place;  // maps the 4 x 4 picture around design (512, 384)
        // colours seen at design (462, 434) (upper left of the centre) and (562, 334) (lower right)
        Color4B upperLeft, lowerRight;
    };
    // Products apply from right to left: around moves the picture's middle (2, 2) to the origin,
    // the turn or scale acts there, and centre carries it to the middle of the design. Without
    // around, it would pivot on its lower left corner.
    const Affine centre = Affine::translate(512, 384);
    const Affine around = Affine::translate(-2, -2);
    const Color4B red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255},
        white{255, 255, 255, 255};
    // After a clockwise quarter turn the lower left quadrant (blue) sits at the upper left and the
    // upper right one (green) at the lower right. A mirror swaps only one axis, so it gives
    // different pairs. The skew is slight, 5 against a scale of 50, so both probes stay in their
    // quadrants.
    const Case cases[] = {
        {"as it is", centre * Affine::scale(50, 50) * around, red, white},
        {"turned 90 degrees clockwise",
         centre * Affine::rotateClockwise(90) * Affine::scale(50, 50) * around, blue, green},
        {"turned 180 degrees",
         centre * Affine::rotateClockwise(180) * Affine::scale(50, 50) * around, white, red},
        {"flipped left to right", centre * Affine::scale(-50, 50) * around, green, blue},
        {"flipped upside down", centre * Affine::scale(50, -50) * around, blue, green},
        {"skewed a little", centre * Affine{50, 0, 5, 50, 0, 0} * around, red, white},
    };
    for (const Case& c : cases) {
        DrawList list;
        list.quads.push_back({&img, c.place, {}, BlendMode::Normal});
        const Shot s = shoot(list, 1024, 768);
        // The output has the design's size, so only y needs converting.
        const Color4B ul = s.at(462, 768 - 434);
        const Color4B lr = s.at(562, 768 - 334);
        EXPECT_TRUE(near(ul, c.upperLeft.r, c.upperLeft.g, c.upperLeft.b))
            << c.name << ": upper left " << show(ul);
        EXPECT_TRUE(near(lr, c.lowerRight.r, c.lowerRight.g, c.lowerRight.b))
            << c.name << ": lower right " << show(lr);
    }
}

TEST(Screenshot, AStretchedPictureHasNoSeam) {
    // A smooth ramp stretched over the whole output: every texel centre keeps its own colour,
    // including those along the diagonal where two triangles would meet.
    Image ramp;
    ramp.file = "ramp.png";
    ramp.width = 16;
    ramp.height = 16;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Red encodes the column and green the row, in steps of 16 up to 240, so a wrong
            // colour also tells which texel was drawn there.
            ramp.rgba.insert(ramp.rgba.end(), {static_cast<std::uint8_t>(x * 16),
                                               static_cast<std::uint8_t>(y * 16), 128, 255});
        }
    }
    DrawList list;
    list.quads.push_back({&ramp, Affine::scale(64, 48), {}, BlendMode::Normal});
    const Shot s = shoot(list, 1024, 768);
    int wrong = 0;
    // The outermost ring of texels is left out, which leaves 14 x 14 to check.
    for (int y = 1; y < 15; ++y) {
        for (int x = 1; x < 15; ++x) {
            // Each texel covers 64 x 48 pixels, so texel (1, 1) is read at (96, 72) and should be
            // (16, 16, 128). Image rows and output rows both run downwards, so y is not flipped
            // here.
            const Color4B c = s.at(x * 64 + 32, y * 48 + 24);
            // The tolerance of 6 is well under the step of 16, so a neighbouring texel's colour
            // cannot pass.
            if (!near(c, x * 16, y * 16, 128, 6)) {
                ++wrong;
                ADD_FAILURE() << "texel " << x << "," << y << " shows " << show(c);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(Screenshot, TintOpacityAndBlendMix) {
    const Image red = solid(255, 0, 0);
    const Image green = solid(0, 255, 0);
    const Image white = solid(255, 255, 255);
    DrawList list;
    const Affine left = Affine::translate(0, 0) * Affine::scale(512, 768);
    const Affine right = Affine::translate(512, 0) * Affine::scale(512, 768);
    // Left half: red under green at half opacity. Right half: red plus green added = yellow.
    list.quads.push_back({&red, left, {}, BlendMode::Normal});
    // Opacity 128 / 255 is about 0.502, which leaves 127 of the red and adds 128 of green. Quads
    // are drawn in list order, so red has to come first.
    list.quads.push_back({&green, left, {255, 255, 255, 128}, BlendMode::Normal});
    list.quads.push_back({&red, right, {}, BlendMode::Normal});
    list.quads.push_back({&green, right, {}, BlendMode::Additive});
    // A tinted strip across the top: white tinted blue.
    list.quads.push_back({&white,
                          Affine::translate(0, 700) * Affine::scale(1024, 68),
                          {0, 0, 255, 255},
                          BlendMode::Normal});
    const Shot s = shoot(list, 1024, 768);
    EXPECT_TRUE(near(s.at(256, 400), 127, 128, 0, 4)) << show(s.at(256, 400));
    EXPECT_TRUE(near(s.at(768, 400), 255, 255, 0)) << show(s.at(768, 400));
    // Output row 20 is design y 748, inside the strip from 700 to 768. The strip comes last in the
    // list and covers what the left half drew there.
    EXPECT_TRUE(near(s.at(500, 20), 0, 0, 255)) << show(s.at(500, 20));
    EXPECT_EQ(s.at(500, 20).a, 255);  // a picture of the screen is opaque
}

TEST(Screenshot, PicturesPartlyOrFarOffTheOutputDrawOnlyWhatShows) {
    // Turned and scaled pictures are sampled pixel by pixel; hanging off an edge, far off, huge
    // or shrunk to nearly nothing, they draw inside the output and nowhere else.
    const Image img = quadrants();
    // In the turned case the probe is (50, 50) from the picture's origin. Turned back by 10
    // degrees and divided by 40 that is about (1.0, 1.4), inside the 2 x 2 blue quadrant. In the
    // huge case it is 5010 / 5000, about 1.0 on both axes, so blue again.
    const struct {
        const char* name;
        Affine place;
        bool shows;  // whether design (10, 10) shows the picture's lower left (blue), else black
    } cases[] = {
        {"over the lower left corner, turned",
         Affine::translate(-40, -40) * Affine::rotateClockwise(10) * Affine::scale(40, 40), true},
        {"far to the left", Affine::translate(-1e7, 300) * Affine::scale(30, 30), false},
        {"far above, turned", Affine::translate(500, 1e8) * Affine::rotateClockwise(45), false},
        {"huge, covering everything", Affine::translate(-5000, -5000) * Affine::scale(5000, 5000),
         true},
        {"a speck", Affine::translate(300, 300) * Affine::scale(1e-4, 1e-4), false},
    };
    for (const auto& c : cases) {
        DrawList list;
        list.quads.push_back({&img, c.place, {}, BlendMode::Normal});
        const Shot s = shoot(list, 1024, 768);
        ASSERT_EQ(s.png.width, 1024) << c.name;
        const Color4B at = s.at(10, 768 - 10);
        EXPECT_TRUE(c.shows ? near(at, 0, 0, 255) : near(at, 0, 0, 0))
            << c.name << ": " << show(at);
    }
}

TEST(Screenshot, PlaceholdersShowAsAMagentaAndWhiteChecker) {
    Image missing;
    missing.file = "Missing.png";
    missing.width = 64;
    missing.height = 64;
    // No pixels are filled in: the painter has to make the checker from the flag and the size
    // alone.
    missing.placeholder = true;
    DrawList list;
    list.quads.push_back({&missing,
                          Affine::translate(0, 0) * Affine::scale(4, 4),
                          {},
                          BlendMode::Normal});  // 256 x 256
    const Shot s = shoot(list, 1024, 768);
    int magenta = 0;
    int whiteCells = 0;
    // The picture fills the lowest 256 rows of the output, so sampling starts at row 520 and takes
    // 16 x 16 points. Asking for more than 50 of each colour proves that both are there without
    // fixing the size or phase of the cells.
    for (int y = 768 - 256 + 8; y < 768; y += 16) {
        for (int x = 8; x < 256; x += 16) {
            const Color4B c = s.at(x, y);
            if (near(c, 255, 0, 255)) ++magenta;
            if (near(c, 255, 255, 255)) ++whiteCells;
        }
    }
    EXPECT_GT(magenta, 50);
    EXPECT_GT(whiteCells, 50);
    EXPECT_TRUE(near(s.at(600, 300), 0, 0, 0));
}

TEST(Screenshot, TheVeilDarkensEverything) {
    const Image white = solid(255, 255, 255);
    struct Case {
        std::uint8_t veil;
        int expected;
    };
    // The veil is black laid over the finished picture: at 128, white keeps 255 - 128 = 127. The
    // ends must be exact in effect, 0 changing nothing and 255 hiding everything.
    for (const Case c : {Case{0, 255}, Case{128, 127}, Case{255, 0}}) {
        DrawList list;
        list.quads.push_back({&white, Affine::scale(1024, 768), {}, BlendMode::Normal});
        list.veil = c.veil;
        const Shot s = shoot(list, 256, 192);
        EXPECT_TRUE(near(s.at(128, 96), c.expected, c.expected, c.expected))
            << int(c.veil) << " " << show(s.at(128, 96));
    }
}

TEST(Screenshot, AnEmptySizeFailsCleanly) {
    DrawList list;
    // Starts with bytes in it, so the check for empty proves that a failed call clears old
    // contents.
    std::vector<std::uint8_t> png{1, 2, 3};
    EXPECT_FALSE(sdl::renderToPng(list, png, 0, 768));
    EXPECT_TRUE(png.empty());
}
