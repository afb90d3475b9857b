// Pictures whose files come late (a browser's download still under way): what stands in is clear,
// not the broken-file placeholder, and nothing is reported; once the file access says files
// arrived, the picture becomes itself in the same Image, so a sprite already showing it shows it on
// its next frame. A file given up on is then the missing file it is, reported once.
#include "tests/engine/late_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/draw_list.h"
#include "engine/core/engine.h"
#include "engine/core/images.h"
#include "engine/core/language.h"
#include "engine/core/sprite.h"

using namespace engine;

namespace {

Bytes picture(int w, int h) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4, 200);
    Bytes png;
    EXPECT_TRUE(encodePng(w, h, px.data(), png));
    return png;
}

bool clear(const Image& img) {
    return std::all_of(img.rgba.begin(), img.rgba.end(), [](std::uint8_t b) { return b == 0; });
}

struct Case {
    const char* name;
    const char* language;  // the run's language
    bool dense;            // the drawable wants the 2x set
    const char* late;      // the file on its way
    bool comes;            // it arrives (else the download is given up)
    const char* also;      // a file the store has from the start ("" for none)
    int widthAfter;        // pixels, once it arrived or was given up
    int scaleAfter;
    bool placeholderAfter;  // shown as broken, and reported once
};

const Case kCases[] = {
    {"the picture arrives", "en", false, "bg.png", true, "", 30, 1, false},
    {"its dense copy arrives", "en", true, "2x/bg.png", true, "", 60, 2, false},
    {"its language's copy arrives, not the English one", "es", false, "lang/es/bg.png", true,
     "bg.png", 30, 1, false},
    {"its download is given up", "en", false, "bg.png", false, "", ImageCache::kPlaceholderSize, 1,
     true},
    {"the dense copy is given up: the 1x picture stands", "en", true, "2x/bg.png", false, "bg.png",
     8, 1, false},
};

}  // namespace

TEST(LatePictures, AStandInIsClearUntilTheFileArrivesThenThePictureItselfInPlace) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        test::LateFileAccess store;
        // The English picture where there is one is 8 x 8, so it cannot pass for the late one.
        if (*c.also) store.add(c.also, picture(8, 8));
        const bool dense = std::string(c.late).find("2x/") != std::string::npos;
        store.comingLater(c.late, dense ? picture(60, 40) : picture(30, 20));
        LanguageFileAccess files(store, c.language);
        Engine eng(Backends{nullptr, nullptr, nullptr, nullptr, nullptr, &files});
        std::vector<std::string> log;
        eng.log().setSink([&](std::string_view, std::string_view m) { log.emplace_back(m); });
        ImageCache& images = eng.images();
        images.setDense(c.dense);

        Sprite sprite("bg.png");
        const Image* shown = &sprite.image();
        // With the 1x picture here, it shows at once: the dense copy is not waited for.
        const bool wasLate = !(*c.also && c.dense);
        EXPECT_EQ(shown->late, wasLate);
        if (wasLate) {
            EXPECT_TRUE(shown->late);
            EXPECT_FALSE(shown->placeholder) << "drawn as broken while it downloads";
            EXPECT_EQ(shown->width, ImageCache::kPlaceholderSize);
            EXPECT_TRUE(clear(*shown));
        }
        EXPECT_TRUE(log.empty()) << log.front();
        EXPECT_EQ(images.filesArrived(), 0u) << "changed before anything arrived";

        shown->backendData = std::make_shared<int>(1);  // a renderer's texture of the stand-in
        if (c.comes)
            store.arrive(c.late);
        else
            store.giveUp(c.late);
        images.filesArrived();
        EXPECT_EQ(&sprite.image(), shown) << "the sprite must not need to ask again";
        EXPECT_FALSE(shown->late);
        EXPECT_EQ(shown->width, c.widthAfter);
        EXPECT_EQ(shown->scale, c.scaleAfter);
        EXPECT_EQ(shown->placeholder, c.placeholderAfter);
        EXPECT_EQ(shown->backendData == nullptr, wasLate)
            << "a renderer would go on drawing the stand-in, or draw again what did not change";
        if (shown->width == c.scaleAfter * 30) {
            EXPECT_EQ(sprite.contentSize().width, 30) << "in design units";
        }
        EXPECT_EQ(images.residentBytes(), shown->rgba.size());
        const auto reported = std::count_if(log.begin(), log.end(), [](const std::string& l) {
            return l.find("'bg.png'") != std::string::npos;
        });
        EXPECT_EQ(reported, c.placeholderAfter ? 1 : 0);
        // Its quad is the picture now: the same Image, which the renderer compares by texture.
        DrawList list;
        sprite.visit(list, Affine{});
        ASSERT_EQ(list.quads.size(), 1u);
        EXPECT_EQ(list.quads[0].image, shown);
        EXPECT_EQ(images.filesArrived(), 0u) << "read again with nothing new";
    }
}

// A store that has every file it will have (the desktop's, the headless runner's) never says one
// is on its way: a missing picture is reported and kept as broken, as before.
TEST(LatePictures, WithoutAnythingOnItsWayAMissingPictureIsBrokenAtOnce) {
    test::LateFileAccess files;
    Engine eng(Backends{nullptr, nullptr, nullptr, nullptr, nullptr, &files});
    std::vector<std::string> log;
    eng.log().setSink([&](std::string_view, std::string_view m) { log.emplace_back(m); });
    const auto img = eng.images().get("gone.png");
    EXPECT_TRUE(img->placeholder);
    EXPECT_FALSE(img->late);
    EXPECT_EQ(log.size(), 1u);
    files.add("gone.png", picture(30, 20));
    EXPECT_EQ(eng.images().filesArrived(), 0u);
    EXPECT_TRUE(eng.images().get("gone.png")->placeholder);
}
