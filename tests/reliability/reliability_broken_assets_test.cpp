// Broken assets: a copy of the asset folder with one file missing, empty, cut short or replaced by
// noise, and the game played from launch through the screens that use it. The game must keep
// going as usual, show a placeholder for a broken picture, log the broken file once however often
// it is asked for, and still answer every tap.
//
// What the headless sound device can see: it only checks that a sound file exists and is not
// empty, so a missing or empty sound is reported, while a cut-short or noise MP3 plays "fine"
// here; only the SDL device, which decodes, can find those out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "game/PianoView.h"
#include "reliability_fixture.h"

namespace {

namespace fs = std::filesystem;

enum class Kind { Picture, Effect, Music, Particles };
enum class Fault { Missing, Empty, Truncated, RandomBytes };

struct BrokenCase {
    const char* file;
    Kind kind;
    Fault fault;
};

const char* faultName(Fault f) {
    switch (f) {
        case Fault::Missing:
            return "missing";
        case Fault::Empty:
            return "empty";
        case Fault::Truncated:
            return "truncated";
        case Fault::RandomBytes:
            return "random_bytes";
    }
    return "";
}

// Every file here is used on the way the test plays: launch, title, level screen, the piano twice.
struct BrokenFile {
    const char* file;
    Kind kind;
};
constexpr BrokenFile kFiles[] = {
    {"PianoView_Bg.png", Kind::Picture},     // the piano's background
    {"PainioView_Key1.png", Kind::Picture},  // a key that is tapped
    {"Curtain_1.png", Kind::Picture},        // every activity's curtain
    {"buttons.mp3", Kind::Effect},           // the click of menus and Back buttons
    {"PianoView_Snd1.mp3", Kind::Effect},    // key 1's note
    {"bg_music.mp3", Kind::Music},           // the title music
    {"fruit.plist", Kind::Particles},        // the burst on every tap
};
constexpr Fault kFaults[] = {Fault::Missing, Fault::Empty, Fault::Truncated, Fault::RandomBytes};

std::vector<BrokenCase> allCases() {
    std::vector<BrokenCase> out;
    for (const BrokenFile& f : kFiles) {
        for (Fault fault : kFaults) out.push_back({f.file, f.kind, fault});
    }
    return out;
}

// Whether the engine can tell, on the headless backends, that the file is broken.
bool visibleHeadless(const BrokenCase& c) {
    if (c.kind == Kind::Effect || c.kind == Kind::Music) {
        return c.fault == Fault::Missing || c.fault == Fault::Empty;
    }
    return true;
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BrokenAssetTest : public ReliabilityFixture,
                        public ::testing::WithParamInterface<BrokenCase> {
  protected:
    static constexpr engine::Vec2 kPlay{525, 195};
    static constexpr engine::Vec2 kTile1{319, 630};
    static constexpr engine::Vec2 kHome{60, 708};
    static constexpr engine::Vec2 kBackButton{70, 702};
    static constexpr engine::Vec2 kKey1{101, 276};
    static constexpr engine::Vec2 kKey2{217, 322};
    static constexpr engine::Vec2 kSong1{511, 520};

    void SetUp() override {
        ReliabilityFixture::SetUp();
        const BrokenCase& c = GetParam();
        folder =
            fs::path(::testing::TempDir()) / ("tinystage_broken_" + std::to_string(::getpid()) +
                                              "_" + c.file + "_" + faultName(c.fault));
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path source = TINYSTAGE_ASSETS;
        for (const auto& entry : fs::directory_iterator(source)) {
            // The other languages' folders and the 2x folder are left out: the game plays
            // English at 1024 x 768 here.
            if (entry.path().filename() == c.file || entry.is_directory()) continue;
            // Not a symbolic link: the game refuses links that lead out of its asset folder.
            std::error_code ec;
            fs::create_hard_link(entry.path(), folder / entry.path().filename(), ec);
            if (ec) fs::copy_file(entry.path(), folder / entry.path().filename());
        }
        const std::string original = readAll(source / c.file);
        ASSERT_FALSE(original.empty()) << c.file << " is not among the assets";
        std::string broken;
        switch (c.fault) {
            case Fault::Missing:
                break;
            case Fault::Empty:
                break;
            case Fault::Truncated:
                broken = original.substr(0, original.size() / 2);
                break;
            case Fault::RandomBytes: {
                std::mt19937 noise(20261223);
                broken.resize(4096);
                for (char& b : broken) b = static_cast<char>(noise() & 0xff);
                break;
            }
        }
        if (c.fault != Fault::Missing) {
            std::ofstream(folder / c.file, std::ios::binary) << broken;
        }
        folderFiles = std::make_unique<engine::FolderFileAccess>(folder.string());
        eng->setFiles(folderFiles.get());
    }
    void TearDown() override {
        ReliabilityFixture::TearDown();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // Runs until a fade has brought `name` up.
    void arrive(const std::string& name) {
        bool faded = false;
        for (int i = 0; i < 60 * 8; ++i) {
            if (stage().inTransition()) {
                faded = true;
            } else if (faded && stage().sceneCount() == 1) {
                break;
            }
            step();
        }
        ASSERT_EQ(screenName(), name) << "the game did not reach " << name;
        ASSERT_FALSE(stage().inTransition());
    }

    // Log lines about the broken file, and about any asset at all.
    std::size_t loggedAbout(const std::string& file) const {
        return static_cast<std::size_t>(std::count_if(
            log.begin(), log.end(),
            [&](const std::string& l) { return l.find("'" + file + "'") != std::string::npos; }));
    }
    std::size_t assetLines() const {
        return static_cast<std::size_t>(std::count_if(
            log.begin(), log.end(),
            [](const std::string& l) { return l.find("cannot use asset") != std::string::npos; }));
    }
    std::size_t timesAskedToPlay(const std::string& file) const {
        return static_cast<std::size_t>(
            std::count_if(audio.calls().begin(), audio.calls().end(),
                          [&](const auto& c) { return c.file == file; }));
    }

    // On the piano: the broken picture (if it is one of the piano's) shows as a placeholder, the
    // healthy ones do not, and the keys still answer.
    void playPiano() {
        const BrokenCase& c = GetParam();
        if (c.kind == Kind::Picture) {
            auto shown = sprites(c.file);
            ASSERT_FALSE(shown.empty()) << c.file << " is not on the piano";
            for (auto* s : shown) EXPECT_TRUE(s->image().placeholder) << c.file;
        }
        ASSERT_NE(sprite("Back.png"), nullptr);
        EXPECT_FALSE(sprite("Back.png")->image().placeholder);
        auto* piano = screen<PianoView>();
        ASSERT_NE(piano, nullptr);
        advance(1.0);
        for (int i = 0; i < 3; ++i) {
            tap(kKey1);
            advance(0.3);
        }
        // Input after the broken file still does what it should.
        const std::size_t before = audio.effects().size();
        tap(kKey2);
        step();
        const auto effects = audio.effects();
        ASSERT_GT(effects.size(), before) << "key 2 did not sound";
        EXPECT_EQ(effects.back(), "PianoView_Snd2.mp3");
        EXPECT_EQ(piano->keys[2]->file(), "PainioView_Key2_2.png") << "key 2 did not go down";
        tap(kSong1);
        advance(0.3);
        EXPECT_EQ(audio.currentMusic(), "song1lite.mp3");
    }

    fs::path folder;
    std::unique_ptr<engine::FolderFileAccess> folderFiles;
};

// [Assets][Broken] the game plays on through every screen that uses the broken file.
TEST_P(BrokenAssetTest, GamePlaysOnShowsAPlaceholderAndLogsTheFileOnce) {
    const BrokenCase& c = GetParam();
    launch();
    arrive("MainScreen");
    ASSERT_FALSE(HasFatalFailure());
    tap(kPlay);
    arrive("LoadingScreen");
    arrive("LevelScreen");
    ASSERT_FALSE(HasFatalFailure());
    // Twice to the piano: the broken file is asked for again on the second visit.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE("piano visit " + std::to_string(visit + 1));
        advance(1.0);
        tap(kTile1);
        arrive("LoadingScreen");
        arrive("PianoView");
        ASSERT_FALSE(HasFatalFailure());
        playPiano();
        ASSERT_FALSE(HasFatalFailure());
        if (visit == 0) {
            tap(kBackButton);
        } else {
            back();
        }
        arrive("LoadingScreen");
        arrive("LevelScreen");
        ASSERT_FALSE(HasFatalFailure());
    }
    advance(1.0);
    tap(kHome);
    arrive("LoadingScreen");
    arrive("MainScreen");
    ASSERT_FALSE(HasFatalFailure());

    if (c.kind == Kind::Effect || c.kind == Kind::Music) {
        EXPECT_GE(timesAskedToPlay(c.file), 2u) << c.file << " was not asked for again";
    }
    const std::size_t expected = visibleHeadless(c) ? 1 : 0;
    EXPECT_EQ(loggedAbout(c.file), expected) << c.file << " " << faultName(c.fault);
    // No other asset is reported: the copy is whole but for the one file.
    EXPECT_EQ(assetLines(), expected);
    // The trip ended as it would have with whole assets: the title is up and answers.
    EXPECT_TRUE(eng->events().isEnabled());
    tap(kPlay);
    arrive("LoadingScreen");
    EXPECT_EQ(routerCode(), 9);
}

std::string caseName(const ::testing::TestParamInfo<BrokenCase>& info) {
    std::string name = info.param.file;
    std::replace_if(
        name.begin(), name.end(),
        [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
    return name + "_" + faultName(info.param.fault);
}

INSTANTIATE_TEST_SUITE_P(EveryKindEveryFault, BrokenAssetTest, ::testing::ValuesIn(allCases()),
                         caseName);

}  // namespace
