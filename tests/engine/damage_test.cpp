// What changed between two frames: which quads are matched in order, where a quad lands, and how
// changed boxes become the rectangles a renderer paints again.
#include "engine/core/damage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// One distinct quad per letter: its picture is the letter's address in a table.
std::vector<QuadState> quads(const std::string& letters) {
    static const char kPictures[] = "ABCDEFGHIJXYZ";
    std::vector<QuadState> out;
    for (char c : letters) {
        QuadState q;
        q.picture = &kPictures[std::string(kPictures).find(c)];
        out.push_back(q);
    }
    return out;
}

std::string marks(const std::vector<char>& flags) {
    std::string s;
    for (char f : flags) s += f ? '1' : '0';
    return s;
}

TEST(DamageMatch, UnmatchedQuadsAreTheChangedOnes) {
    const struct {
        const char* name;
        const char* before;
        const char* after;
        const char* gone;   // per quad of `before`
        const char* added;  // per quad of `after`
    } cases[] = {
        {"still", "ABC", "ABC", "000", "000"},
        {"one changed", "ABC", "AXC", "010", "010"},
        {"moved to the front", "ABCD", "ACDB", "0100", "0001"},
        {"inserted", "AC", "ABC", "00", "010"},
        {"removed", "ABC", "AC", "010", "00"},
        {"one of two alike gone", "AAB", "AB", "010", "00"},
        {"all new", "", "AB", "", "11"},
        {"all gone", "AB", "", "11", ""},
    };
    QuadMatcher matcher;
    std::vector<char> gone, added;
    for (const auto& c : cases) {
        matcher.match(quads(c.before), quads(c.after), gone, added);
        EXPECT_EQ(marks(gone), c.gone) << c.name;
        EXPECT_EQ(marks(added), c.added) << c.name;
    }
}

TEST(DamageMatch, AnyChangeOfTransformColourOrBlendCounts) {
    std::vector<QuadState> before = quads("A");
    std::vector<QuadState> after = before;
    QuadMatcher matcher;
    std::vector<char> gone, added;
    after[0].transform.tx += 1e-9;
    matcher.match(before, after, gone, added);
    EXPECT_EQ(marks(added), "1") << "moved a hair";
    after = before;
    after[0].color.a = 254;
    matcher.match(before, after, gone, added);
    EXPECT_EQ(marks(added), "1") << "faded";
    after = before;
    after[0].blend = BlendMode::Additive;
    matcher.match(before, after, gone, added);
    EXPECT_EQ(marks(added), "1") << "blended otherwise";
}

TEST(DamageBounds, DesignBoxLandsFlippedAndPadded) {
    // A 100 x 50 picture with its lower left corner at design (10, 20), on a 1024 x 768 output.
    const PixelRect r = pixelBounds(Affine::translate(10, 20), 100, 50, {1024, 768}, 1024, 768, 2);
    EXPECT_EQ(r, (PixelRect{8, 768 - 70 - 2, 112, 768 - 20 + 2}));
    // Twice the output: twice the pixels.
    const PixelRect big =
        pixelBounds(Affine::translate(10, 20), 100, 50, {1024, 768}, 2048, 1536, 0);
    EXPECT_EQ(big, (PixelRect{20, 1536 - 140, 220, 1536 - 40}));
    // Turned a quarter: the box of the turned corners.
    const PixelRect turned = pixelBounds(Affine::translate(500, 300) * Affine::rotateClockwise(90),
                                         100, 50, {1024, 768}, 1024, 768, 0);
    EXPECT_NEAR(turned.x1 - turned.x0, 50, 1);
    EXPECT_NEAR(turned.y1 - turned.y0, 100, 1);
}

TEST(DamageRects, TilesGatherIntoDisjointRectanglesInsideTheOutput) {
    DamageGrid grid;
    grid.reset(1000, 700);  // not a whole number of tiles
    EXPECT_FALSE(grid.anyMarked());
    grid.mark({40, 40, 50, 50});       // one tile
    grid.mark({40, 70, 60, 90});       // the tile below it: the same columns, joined
    grid.mark({990, 690, 1200, 900});  // past the corner: clipped
    const std::vector<PixelRect> rects = grid.rects();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], (PixelRect{32, 32, 64, 96}));
    EXPECT_EQ(rects[1], (PixelRect{960, 672, 1000, 700}));
    grid.markAll();
    EXPECT_TRUE(grid.allMarked());
    EXPECT_EQ(grid.rects(), (std::vector<PixelRect>{{0, 0, 1000, 700}}));
}

TEST(DamageRects, OverlappingBoxesJoinAndOthersStay) {
    // A chain (the first overlaps the second, the second the third) joins into one.
    const std::vector<PixelRect> joined =
        joinOverlapping({{0, 0, 10, 10}, {8, 8, 20, 20}, {18, 0, 30, 9}, {100, 100, 110, 110}, {}});
    ASSERT_EQ(joined.size(), 2u);
    EXPECT_EQ(joined[0], (PixelRect{0, 0, 30, 20}));
    EXPECT_EQ(joined[1], (PixelRect{100, 100, 110, 110}));
}

}  // namespace
