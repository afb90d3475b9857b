// The picture budget: decoded pixels stay within it, judged from the PNG header before anything
// is decoded, and a picture refused for it is one log line and a placeholder that is tried again
// once memory is freed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/recording/files.h"
#include "engine/core/engine.h"
#include "engine/core/images.h"
#include "engine/core/sprite.h"

using namespace engine;

namespace {

std::uint32_t crc32(const std::uint8_t* p, std::size_t n, std::uint32_t crc = 0xffffffffu) {
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc;
}

void put32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(Bytes& out, const char* type, const Bytes& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc32(body.data(), body.size()) ^ 0xffffffffu);
}

// A PNG that declares a size and holds no pixels: decoding it would fail, so a refusal that names
// the size shows the header alone was read.
Bytes declaredOnly(std::uint32_t width, std::uint32_t height) {
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    put32(ihdr, width);
    put32(ihdr, height);
    ihdr.insert(ihdr.end(), {1, 0, 0, 0, 0});  // one bit of grey a pixel
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", {});
    chunk(png, "IEND", {});
    return png;
}

// A 1 x 1 RGBA PNG whose zlib stream, in stored blocks, holds its one row and then `extra` more
// bytes of zeros, followed by `trailing` bytes that are not part of the stream.
Bytes inflatingPast(std::size_t extra, std::size_t trailing = 0) {
    Bytes raw{0, 10, 20, 30, 255};  // filter byte and one pixel
    raw.resize(raw.size() + extra, 0);
    Bytes z{0x78, 0x01};
    for (std::size_t at = 0; at < raw.size() || at == 0;) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        z.push_back(at + n == raw.size() ? 1 : 0);  // stored, final on the last
        z.insert(z.end(), {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                           static_cast<std::uint8_t>(~n), static_cast<std::uint8_t>(~n >> 8)});
        z.insert(z.end(), raw.begin() + static_cast<long>(at),
                 raw.begin() + static_cast<long>(at + n));
        at += n;
    }
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);
    z.resize(z.size() + trailing, 0);
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    put32(ihdr, 1);
    put32(ihdr, 1);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    return png;
}

Bytes picture(int w, int h) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4, 90);
    Bytes png;
    EXPECT_TRUE(encodePng(w, h, px.data(), png));
    return png;
}

class PictureBudget : public ::testing::Test {
  protected:
    void SetUp() override {
        eng =
            std::make_unique<Engine>(Backends{nullptr, nullptr, nullptr, nullptr, nullptr, &files});
        eng->log().setSink([this](std::string_view, std::string_view m) { log.emplace_back(m); });
    }
    std::size_t loggedAbout(const std::string& file) const {
        return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [&](const auto& l) {
            return l.find("'" + file + "'") != std::string::npos;
        }));
    }
    MemoryFileAccess files;
    std::vector<std::string> log;
    std::unique_ptr<Engine> eng;
};

}  // namespace

TEST_F(PictureBudget, PicturesPastTheBudgetArePlaceholdersUntilMemoryIsFreed) {
    constexpr std::size_t kPicture = 256 * 256 * 4;
    for (const char* f : {"one.png", "two.png", "three.png"}) files.add(f, picture(256, 256));
    ImageCache& images = eng->images();
    images.setBudget(2 * kPicture + kPicture / 2);

    auto one = images.get("one.png");
    auto two = images.get("two.png");
    auto three = images.get("three.png");
    EXPECT_FALSE(one->placeholder);
    EXPECT_FALSE(two->placeholder);
    EXPECT_TRUE(three->placeholder);
    EXPECT_EQ(images.residentBytes(), 2 * kPicture);
    ASSERT_EQ(loggedAbout("three.png"), 1u);
    EXPECT_NE(log.back().find("picture budget"), std::string::npos) << log.back();
    EXPECT_EQ(images.get("three.png"), three) << "kept while it is held";

    // The screen that held `one` goes: the refused picture fits now, and is not reported again.
    one.reset();
    three.reset();
    images.purgeUnused();
    EXPECT_EQ(images.residentBytes(), kPicture);
    three = images.get("three.png");
    EXPECT_FALSE(three->placeholder);
    EXPECT_EQ(images.residentBytes(), 2 * kPicture);
    EXPECT_EQ(loggedAbout("three.png"), 1u);
}

TEST_F(PictureBudget, TheDeclaredSizeIsJudgedBeforeDecoding) {
    struct Case {
        const char* file;
        Bytes png;
        std::size_t budget;
        const char* reason;
    };
    const Case cases[] = {
        // The 8 KB file that declares 8192 x 8192 and would decode to 256 MiB.
        {"bomb.png", declaredOnly(8192, 8192), std::size_t{32} << 20,
         "8192 x 8192 pixels take 256.0 MiB, more than is left of the 32.0 MiB picture budget"},
        {"wide.png", declaredOnly(8192, 1), 8191 * 4, "8192 x 1 pixels take"},
        {"beyond.png", declaredOnly(16384, 16), std::size_t{1} << 30, "not a readable PNG"},
        {"within.png", declaredOnly(16, 16), std::size_t{32} << 20, "not a readable PNG"},
    };
    for (const Case& c : cases) {
        files.add(c.file, c.png);
        eng->images().setBudget(c.budget);
        const auto img = eng->images().get(c.file);
        EXPECT_TRUE(img->placeholder) << c.file;
        EXPECT_EQ(eng->images().residentBytes(), 0u) << c.file;
        ASSERT_EQ(loggedAbout(c.file), 1u) << c.file;
        EXPECT_NE(log.back().find(c.reason), std::string::npos) << log.back();
    }
}

TEST_F(PictureBudget, CompressedDataPastTheRowsIsRefusedWhileInflating) {
    struct Case {
        const char* file;
        Bytes png;
        bool decodes;
    };
    const Case cases[] = {
        {"exact.png", inflatingPast(0), true},
        // Bytes after the stream's end inflate to nothing: harmless.
        {"trailing.png", inflatingPast(0, 64), true},
        {"one_more_byte.png", inflatingPast(1), false},
        {"a_megabyte_more.png", inflatingPast(std::size_t{1} << 20), false},
    };
    for (const Case& c : cases) {
        files.add(c.file, c.png);
        const auto img = eng->images().get(c.file);
        EXPECT_EQ(img->placeholder, !c.decodes) << c.file;
        if (c.decodes) {
            EXPECT_EQ(img->rgba, (std::vector<std::uint8_t>{10, 20, 30, 255})) << c.file;
            EXPECT_EQ(loggedAbout(c.file), 0u) << c.file;
        } else {
            ASSERT_EQ(loggedAbout(c.file), 1u) << c.file;
            EXPECT_NE(log.back().find("inflates past what its 1 x 1 pixels need"),
                      std::string::npos)
                << log.back();
        }
    }
}

// The dense set: read first where the drawable is dense, its finer pixels drawn at the 1x size,
// and optional picture by picture.
TEST_F(PictureBudget, DensePicturesKeepTheirSizeInDesignUnitsAndFallBackQuietly) {
    files.add("both.png", picture(30, 20));
    files.add("2x/both.png", picture(60, 40));
    files.add("only1x.png", picture(30, 20));
    files.add("2x/broken.png", Bytes{1, 2, 3});
    files.add("broken.png", picture(8, 8));
    ImageCache& images = eng->images();
    images.setDense(true);

    const auto both = images.get("both.png");
    EXPECT_EQ(both->file, "both.png") << "named by its 1x name";
    EXPECT_EQ(both->scale, 2);
    EXPECT_EQ(both->width, 60);
    EXPECT_EQ(both->size().width, 30);
    EXPECT_EQ(both->size().height, 20);
    const auto only1x = images.get("only1x.png");
    EXPECT_EQ(only1x->scale, 1);
    EXPECT_EQ(only1x->size().width, 30);
    const auto broken = images.get("broken.png");
    EXPECT_FALSE(broken->placeholder);
    EXPECT_EQ(broken->scale, 1);
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_EQ(images.residentBytes(), (60u * 40 + 30 * 20 + 8 * 8) * 4);

    // A sprite's quad maps the picture's pixels to its size, whichever set it came from.
    Sprite sprite("both.png");
    EXPECT_EQ(sprite.contentSize().width, 30);
    DrawList list;
    sprite.visit(list, Affine{});
    ASSERT_EQ(list.quads.size(), 1u);
    const Image& drawn = *list.quads[0].image;
    const Rect box = list.quads[0].transform.boxOf(
        Size{static_cast<float>(drawn.width), static_cast<float>(drawn.height)});
    EXPECT_FLOAT_EQ(box.maxX - box.minX, 30);
    EXPECT_FLOAT_EQ(box.maxY - box.minY, 20);
}

TEST(DensePictures, TheDrawableMustBeHalfAgainTheDesignEachWay) {
    struct Case {
        int w, h;
        bool dense;
    };
    const Case cases[] = {
        {1024, 768, false}, {1536, 1152, true}, {1535, 1152, false}, {1536, 1151, false},
        {2048, 1536, true}, {1152, 1536, true}, {1920, 1080, false}, {2532, 1170, true},
        {1170, 2532, true}, {0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wantsDensePictures(c.w, c.h), c.dense) << c.w << " x " << c.h;
}
