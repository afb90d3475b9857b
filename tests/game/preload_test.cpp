// A tap must sound at once: every effect an activity's items play is decoded while the screen is
// made, never on the tap's path (the animal songs excepted: see AnimalInstrumentView).
#include <string>
#include <vector>

#include "game/NumberedFile.h"
#include "game/Screens.h"
#include "game_fixture.h"

namespace {

struct PreloadCase {
    const char* name;                // the screen in the game's list
    std::vector<std::string> items;  // the pictures of the tappable items
};

std::vector<std::string> numbered(const char* pattern, int count) {
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i) out.push_back(numberedFile(pattern, i));
    return out;
}

std::vector<std::string> letters() {
    std::vector<std::string> out;
    for (char c = 'A'; c <= 'Z'; ++c) out.push_back(std::string(1, c) + ".png");
    return out;
}

const PreloadCase kCases[] = {
    {"PianoView", numbered("PainioView_Key%d.png", 8)},
    {"Xylophone", numbered("XView_Key%d.png", 8)},
    {"BandView",
     {"Drum_1.png", "Drum_2.png", "Drum_3.png", "Drum_4.png", "Drum_5.png", "Drum_6.png",
      "Bazz.png", "Gugra.png"}},
    {"GuitarView",
     {"Do.png", "Re.png", "Mi.png", "Fa.png", "Ti.png", "La.png", "Sal.png", "Do2.png"}},
    {"NumbersView", numbered("%d.png", 20)},
    {"AlphabetView", letters()},
    {"AnimalSoundView", numbered("Animal-%d.png", 15)},
};

class Preload : public GameFixture, public ::testing::WithParamInterface<PreloadCase> {};

TEST_P(Preload, EveryItemsSoundIsDecodedWhenTheScreenIsMade) {
    const PreloadCase& c = GetParam();
    launch();
    const ScreenEntry* entry = screens().named(c.name);
    ASSERT_NE(entry, nullptr) << c.name;
    stage().runWithScene(entry->createScene());
    // Curtain open, tiles and animals home.
    advance(6);
    audio.clear();
    int sounded = 0;
    for (const std::string& file : c.items) {
        engine::Sprite* item = sprite(file);
        ASSERT_NE(item, nullptr) << c.name << ": no " << file;
        // Low on the item: the piano's song buttons lie over the tops of its keys.
        const engine::Size size = item->contentSize();
        tap(item->convertToWorldSpace({size.width / 2, size.height * 0.25f}));
        const std::vector<std::string> played = effects();
        if (!played.empty()) ++sounded;
        for (const std::string& effect : played)
            EXPECT_TRUE(audio.preloaded().count(effect))
                << c.name << ": " << file << " plays " << effect << " without decoding it ahead";
        audio.clear();
        advance(0.5);
    }
    EXPECT_EQ(sounded, static_cast<int>(c.items.size())) << c.name << ": some items stayed silent";
    EXPECT_TRUE(audio.preloaded().count("Curtain Open.mp3"));
}

INSTANTIATE_TEST_SUITE_P(Activities, Preload, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
