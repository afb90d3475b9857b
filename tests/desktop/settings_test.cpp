// The settings a parent sets: which layer wins, what a bad file or line does (one line that names
// it, and nothing else lost), and the volumes as the sound device gets them.
#include "host/common/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "host/common/options.h"
#include "host/common/sound_levels.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own system and user file paths and a resolve() that feeds them, with a
// made-up environment, to resolveSettings(). The results stay in settings, problems and error for
// the test to read.
class SettingsReading : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name together keep tests apart even when they run at the
        // same time in separate processes.
        work = fs::temp_directory_path() /
               ("tinystage_settings_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(work);
        // Only the folder for the user file is made. Neither file exists until a test writes it,
        // so a test starts with both layers missing.
        fs::create_directories(work / "config" / "tinystage");
        files.system = (work / "system.conf").string();
        files.user = (work / "config" / "tinystage" / "tinystage.conf").string();
    }
    void TearDown() override { fs::remove_all(work); }

    // Replaces the whole file, so a loop can call it for each case without text from the case
    // before staying behind.
    static void write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    // Resolves with these variables and command-line settings; the problems are kept.
    bool resolve(const std::map<std::string, std::string>& env,
                 const std::vector<CommandLineSetting>& commandLine = {}) {
        // Cleared so that a test calling this in a loop sees the problems of the latest call
        // alone. settings is not reset here.
        problems.clear();
        error.clear();
        return resolveSettings(
            files, true,
            [&env](const char* name) -> const char* {
                // Answers as getenv() does, with null for a variable that is not set. The pointer
                // leads into env, which outlives the call.
                const auto it = env.find(name);
                return it == env.end() ? nullptr : it->second.c_str();
            },
            commandLine, settings, problems, error);
    }

    fs::path work;
    SettingsFiles files;
    Settings settings;
    std::vector<std::string> problems;
    std::string error;
};

// Puts the problems one to a line for failure messages.
std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

}  // namespace

TEST_F(SettingsReading, EachLayerOverridesTheOnesBeforeIt) {
    // Every subset of the four layers, each giving music-volume its own value: the last one
    // given wins, and the value says where it came from.
    const char* names[] = {"system", "user", "environment", "command line"};
    // Each bit of mask is one layer, the lowest bit the weakest. Mask 5 is binary 0101, system and
    // environment: its highest bit is 2, so the expected value is expected[2] = 30 and the source
    // is TINYSTAGE_MUSIC_VOLUME.
    for (int mask = 0; mask < 16; ++mask) {
        fs::remove(files.system);
        fs::remove(files.user);
        std::map<std::string, std::string> env;
        std::vector<CommandLineSetting> commandLine;
        if (mask & 1) write(files.system, "# the school's\nmusic-volume = 10\n");
        if (mask & 2) write(files.user, "music-volume = 20\n");
        if (mask & 4) env["TINYSTAGE_MUSIC_VOLUME"] = "30";
        if (mask & 8) commandLine.push_back({"music-volume", "40", "--set"});
        ASSERT_TRUE(resolve(env, commandLine)) << error;
        EXPECT_TRUE(problems.empty()) << joined(problems);
        // The index of the highest set bit: for mask 5, __builtin_clz gives 29 and 31 - 29 = 2.
        // The builtin is undefined for 0, so an empty mask is handled apart, with -1 standing for
        // no layer.
        const int top = mask == 0 ? -1 : 31 - __builtin_clz(static_cast<unsigned>(mask));
        std::string shown = "layers:";
        for (int i = 0; i < 4; ++i)
            if (mask & (1 << i)) shown += std::string(" ") + names[i];
        const int expected[] = {10, 20, 30, 40};
        const std::string from[] = {files.system + " line 2", files.user + " line 1",
                                    "TINYSTAGE_MUSIC_VOLUME", "--set"};
        EXPECT_EQ(settings.musicVolume, top < 0 ? 100 : expected[top]) << shown;
        // from runs parallel to settingKeys(), and music-volume is at index 4 with effects-volume
        // next at 5. A key inserted before them shifts both numbers.
        EXPECT_EQ(settings.from[4], top < 0 ? "default" : from[top]) << shown;
        // A key no layer names keeps its default.
        EXPECT_EQ(settings.effectsVolume, 100) << shown;
        EXPECT_EQ(settings.from[5], "default") << shown;
    }
}

TEST_F(SettingsReading, EveryKeyReadsFromAFile) {
    // One key to a line, in the order of settingKeys(), because the loop at the end expects key i
    // to come from line i + 1. A new key needs its line at the matching place. The address is
    // quoted and holds a #: the quotes must go, and the # must not start a comment.
    write(files.user,
          "kiosk = yes\nfullscreen = on\nstore = off\nvideo = off\nmusic-volume = 0\n"
          "effects-volume = 55\nmute = true\nlanguage = pt-BR\n"
          "store-url = \"https://example.org/apps#family\"\n");
    ASSERT_TRUE(resolve({})) << error;
    EXPECT_TRUE(problems.empty()) << joined(problems);
    EXPECT_TRUE(settings.kiosk);
    EXPECT_TRUE(settings.fullscreen);
    EXPECT_FALSE(settings.storeOpen);
    EXPECT_FALSE(settings.videoOn);
    EXPECT_EQ(settings.musicVolume, 0);
    EXPECT_EQ(settings.effectsVolume, 55);
    EXPECT_TRUE(settings.mute);
    EXPECT_EQ(settings.language, "pt-BR");
    EXPECT_EQ(settings.storeUrl, "https://example.org/apps#family");
    // Also fails when a key has no line above, as its source would then not be a line of this
    // file.
    for (std::size_t i = 0; i < settingKeys().size(); ++i)
        EXPECT_EQ(settings.from[i], files.user + " line " + std::to_string(i + 1)) << i;
}

TEST_F(SettingsReading, ABadLineIsToldAndTheRestStillApplies) {
    struct Case {
        const char* name;
        std::string line;
        // Part of the message expected for the line, not the whole of it.
        const char* says;
    };
    const Case cases[] = {
        {"unknown key", "volume = 3", "unknown key 'volume'"},
        {"bad value", "kiosk = perhaps", "kiosk: expected yes or no: 'perhaps'"},
        {"volume past 100", "effects-volume = 101", "from 0 to 100"},
        {"negative volume", "effects-volume = -1", "from 0 to 100"},
        {"no equals sign", "kiosk", "expected key = value"},
        {"not a language", "language = english please", "a language code"},
        {"not a web address", "store-url = file:///etc/passwd", "http://"},
        {"control character", "mute = \x1b[2Jyes", "control characters"},
        {"a 10 MB line", "kiosk = " + std::string(10 << 20, 'y'), "longer than 4096 bytes"},
    };
    for (const Case& c : cases) {
        write(files.user, "music-volume = 50\n" + c.line + "\neffects-volume = 40\n");
        ASSERT_TRUE(resolve({})) << c.name << ": " << error;
        ASSERT_EQ(problems.size(), 1u) << c.name << ":\n" << joined(problems);
        EXPECT_NE(problems[0].find(files.user + " line 2: "), std::string::npos)
            << c.name << ": " << problems[0];
        EXPECT_NE(problems[0].find(c.says), std::string::npos) << c.name << ": " << problems[0];
        // Keeps a message from quoting a huge line whole: the last case has over ten million
        // characters after its equals sign.
        EXPECT_LT(problems[0].size(), 300u) << c.name;
        EXPECT_EQ(settings.musicVolume, 50) << c.name;
        EXPECT_EQ(settings.effectsVolume, 40) << c.name;
        // The keys named by the bad lines keep their defaults, so a refused value is not partly
        // applied.
        EXPECT_FALSE(settings.kiosk) << c.name;
        EXPECT_FALSE(settings.mute) << c.name;
        EXPECT_EQ(settings.language, "") << c.name;
        EXPECT_EQ(settings.storeUrl, "") << c.name;
    }
}

TEST_F(SettingsReading, ABadFileIsToldOnceAndTheOtherFileStillApplies) {
    struct Case {
        const char* name;
        // Puts the case's file, or whatever stands in its place, at path. An ASSERT inside one of
        // these functions leaves that function only, not the test.
        void (*make)(const std::string& path);
        const char* says;  // nullptr: nothing to tell
    };
    const Case cases[] = {
        {"missing", [](const std::string&) {}, nullptr},
        {"binary",
         [](const std::string& p) {
             // Starts with a line that would be valid alone. kiosk is still expected to be false
             // below, so a binary file has to be refused whole, not read up to its first odd byte.
             std::string bytes = "kiosk = yes\n";
             // 7 and 256 share no factor, so i * 7 cut to a byte passes through all 256 values,
             // zero included, and 4096 steps do so 16 times.
             for (int i = 0; i < 4096; ++i) bytes += static_cast<char>(i * 7);
             write(p, bytes);
         },
         "a binary file"},
        {"a folder", [](const std::string& p) { fs::create_directories(p); }, "a folder"},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "a FIFO"},
        {"empty", [](const std::string& p) { write(p, ""); }, nullptr},
    };
    for (const Case& c : cases) {
        // Clears whatever the case before put there, be it a file, a FIFO or a folder; the
        // "missing" case depends on it.
        fs::remove_all(files.user);
        write(files.system, "fullscreen = yes\n");
        c.make(files.user);
        ASSERT_TRUE(resolve({})) << c.name << ": " << error;
        if (c.says) {
            // Exactly one problem: a file that cannot be used is told as a whole, not line by
            // line.
            ASSERT_EQ(problems.size(), 1u) << c.name << ":\n" << joined(problems);
            EXPECT_NE(problems[0].find(files.user), std::string::npos) << problems[0];
            EXPECT_NE(problems[0].find(c.says), std::string::npos) << problems[0];
        } else {
            EXPECT_TRUE(problems.empty()) << c.name << ":\n" << joined(problems);
        }
        EXPECT_TRUE(settings.fullscreen) << c.name;
        EXPECT_FALSE(settings.kiosk) << c.name;
    }
}

TEST_F(SettingsReading, AFileOfBadLinesIsToldInAFewLines) {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "nonsense\n";
    write(files.user, text + "mute = yes\n");
    ASSERT_TRUE(resolve({})) << error;
    // The list is capped, and its last entry has to be the summary that more problems were found.
    EXPECT_LE(problems.size(), 21u);
    EXPECT_NE(problems.back().find("more problems"), std::string::npos) << problems.back();
    EXPECT_TRUE(settings.mute);
}

TEST_F(SettingsReading, ABadVariableOrOptionIsRefusedLikeABadOption) {
    // Unlike a bad line in a file, which is only listed in problems, a bad value in the
    // environment or on the command line makes resolveSettings() return false with the reason in
    // error.
    EXPECT_FALSE(resolve({{"TINYSTAGE_EFFECTS_VOLUME", "loud"}}));
    EXPECT_NE(error.find("TINYSTAGE_EFFECTS_VOLUME"), std::string::npos) << error;
    EXPECT_NE(error.find("'loud'"), std::string::npos) << error;
    EXPECT_FALSE(resolve({}, {{"store", "closed", "--set"}}));
    EXPECT_NE(error.find("--set"), std::string::npos) << error;
    // An empty variable says nothing.
    EXPECT_TRUE(resolve({{"TINYSTAGE_KIOSK", ""}}));
    EXPECT_FALSE(settings.kiosk);
}

TEST_F(SettingsReading, TheUserFileIsUnderTheConfigFolder) {
    const std::map<std::string, std::string> env = {{"HOME", "/home/ana"},
                                                    {"XDG_CONFIG_HOME", "/cfg"}};
    auto get = [&env](const char* name) -> const char* {
        const auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    // XDG_CONFIG_HOME comes before HOME when both are set.
    EXPECT_EQ(settingsFiles(get).user, "/cfg/tinystage/tinystage.conf");
    EXPECT_EQ(settingsFiles(get).system, "/etc/tinystage/tinystage.conf");
    // A relative XDG_CONFIG_HOME must be ignored, or the file would depend on the folder the
    // program was started from. The path then falls back to .config under HOME.
    const std::map<std::string, std::string> relative = {{"HOME", "/home/ana"},
                                                         {"XDG_CONFIG_HOME", "cfg"}};
    auto getRelative = [&relative](const char* name) -> const char* {
        const auto it = relative.find(name);
        return it == relative.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(settingsFiles(getRelative).user, "/home/ana/.config/tinystage/tinystage.conf");
}

TEST(SettingsOptions, TheCommandLineSetsAnyKeyAndTheHelpNamesThem) {
    // "--set=kiosk=no" has two equals signs: the first ends the option's name, the second parts
    // key from value. It follows --kiosk, so the two disagree and their order decides.
    std::vector<std::string> args = {"tinystage", "--set", "mute=yes", "--kiosk", "--set=kiosk=no"};
    std::vector<char*> argv;
    // The pointers lead into args, which must not change while argv is in use.
    for (std::string& a : args) argv.push_back(a.data());
    Options o;
    std::string error;
    ASSERT_TRUE(parseOptions(static_cast<int>(argv.size()), argv.data(), o, error)) << error;
    std::vector<std::string> problems;
    o.headless = true;
    // The lookup finds no variable, so an environment set on the test machine cannot alter the
    // result.
    ASSERT_TRUE(resolveOptionSettings(
        o, [](const char*) { return nullptr; }, problems, error));
    EXPECT_TRUE(o.settings.mute);
    EXPECT_FALSE(o.kiosk);  // the later option wins
    const std::string usage = usageText();
    // Looks for the key with its indent and equals sign, so a mere mention of the word elsewhere
    // in the help does not count.
    for (const std::string& key : settingKeys())
        EXPECT_NE(usage.find("  " + key + " = "), std::string::npos) << key;
    for (const char* o2 : {"--set", "--print-settings", "tinystage.conf"})
        EXPECT_NE(usage.find(o2), std::string::npos) << o2;
}

TEST(SettingsOptions, TheInstalledExampleNamesEveryKeyAndReadsCleanly) {
    std::ifstream in(std::string(TINYSTAGE_SOURCE_DIR) + "/host/desktop/tinystage.conf");
    ASSERT_TRUE(in) << "no example settings file";
    std::string asShipped;
    std::string uncommented;
    // Builds two texts from the example: one as it stands and one with its settings turned on.
    // Only a # directly followed by a small letter is removed, so "#kiosk = no" becomes a setting
    // while "# some words" stays a comment. A new setting in the example must be written without a
    // space after its #.
    for (std::string line; std::getline(in, line);) {
        asShipped += line + "\n";
        // "#kiosk = no": a setting to be turned on by removing its #.
        if (line.size() > 1 && line[0] == '#' && std::islower(static_cast<unsigned char>(line[1])))
            line.erase(0, 1);
        uncommented += line + "\n";
    }
    std::vector<std::string> problems;
    Settings shipped;
    readSettingsText(asShipped, "example", shipped, problems);
    EXPECT_TRUE(problems.empty()) << joined(problems);
    // As installed the example sets nothing, so no value in it may override another layer by
    // surprise.
    for (const std::string& from : shipped.from) EXPECT_EQ(from, "default");
    Settings on;
    readSettingsText(uncommented, "example", on, problems);
    EXPECT_TRUE(problems.empty()) << joined(problems);
    // Every key is there, and each says its default (but the language's, which is the system's
    // and has no code of its own: the example names one).
    for (std::size_t i = 0; i < settingKeys().size(); ++i) {
        // The source shows that the key was really read from the example. The value alone could
        // not, since a key left out would have the same default.
        EXPECT_NE(on.from[i], "default") << settingKeys()[i];
        if (std::string(settingKeys()[i]) == "language") continue;
        EXPECT_EQ(settingValue(on, settingKeys()[i]), settingValue(Settings{}, settingKeys()[i]))
            << settingKeys()[i];
    }
}

namespace {

// Keeps the last volume and gain it was given.
class LevelsSeen final : public engine::AudioDevice {
  public:
    bool playMusic(const std::string&, bool) override { return true; }
    void stopMusic() override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    void setMusicVolume(float v) override { music = v; }
    bool playEffect(const std::string&, bool, float, float, float g) override {
        gain = g;
        return true;
    }
    void stopAllEffects() override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    bool preloadEffect(const std::string&) override { return true; }
    // -1 is no volume the test expects, so a call that never reached the device shows as a
    // failure.
    float music = -1;
    float gain = -1;
};

}  // namespace

TEST(SettingsOptions, TheVolumesScaleWhatTheGameAsksFor) {
    LevelsSeen device;
    // Wraps the device with a factor of 0.5 for music and 0.25 for effects.
    SoundLevels levels(device, 0.5f, 0.25f);
    // The constructor itself has to pass a music volume on, full volume times 0.5; otherwise the
    // device would still hold -1 here.
    EXPECT_FLOAT_EQ(device.music, 0.5f);  // before the game sets any volume
    levels.setMusicVolume(0.8f);
    // 0.8 * 0.5 = 0.4. EXPECT_FLOAT_EQ allows for the rounding of such products.
    EXPECT_FLOAT_EQ(device.music, 0.4f);
    levels.setMusicVolume(0);  // the game's own mute stays a mute
    EXPECT_FLOAT_EQ(device.music, 0);
    levels.playEffect("Do.mp3", false, 1, 0, 0.6f);
    // 0.6 * 0.25 = 0.15: the effects factor is applied to the gain of each effect, and the music
    // factor plays no part.
    EXPECT_FLOAT_EQ(device.gain, 0.15f);
}

TEST_F(SettingsReading, PrintSettingsSaysWhereEachValueCameFrom) {
    // Each layer but the user file gives one key, so the printout must show three different
    // sources, a file that is not there and keys left at their default.
    write(files.system, "kiosk = yes\n");
    SettingsReport report;
    ASSERT_TRUE(resolveSettings(
        files, true,
        [](const char* name) -> const char* {
            return std::string(name) == "TINYSTAGE_MUTE" ? "yes" : nullptr;
        },
        {{"music-volume", "30", "--set"}}, settings, problems, error, &report));
    const std::string shown = describeSettings(settings, report);
    for (const std::string& expected :
         {"# " + files.system + " (read)\n", "# " + files.user + " (not there)\n"}) {
        EXPECT_NE(shown.find(expected), std::string::npos) << expected << " in\n" << shown;
    }
    // Cuts out the line of one key. The newline in the search text ties the key to the start of a
    // line; at + 1 steps over it, and the length stops before the next one. With at = 10 and the
    // next newline at 25, it takes 14 characters from 11 on. An unknown key gives an empty string,
    // which fails the checks below.
    auto lineOf = [&shown](const std::string& key) {
        const std::size_t at = shown.find("\n" + key + " = ");
        return at == std::string::npos ? std::string()
                                       : shown.substr(at + 1, shown.find('\n', at + 1) - at - 1);
    };
    EXPECT_NE(lineOf("kiosk").find("yes"), std::string::npos) << shown;
    EXPECT_NE(lineOf("kiosk").find("# " + files.system + " line 1"), std::string::npos) << shown;
    EXPECT_NE(lineOf("mute").find("# TINYSTAGE_MUTE"), std::string::npos) << shown;
    EXPECT_NE(lineOf("music-volume").find("30"), std::string::npos) << shown;
    EXPECT_NE(lineOf("music-volume").find("# --set"), std::string::npos) << shown;
    // storeUrl itself is empty by default, as the bad-line test expects, yet the printout must
    // show a web address here, with "default" as its source.
    EXPECT_NE(lineOf("store-url").find("https://"), std::string::npos) << shown;
    EXPECT_NE(lineOf("store-url").find("# default"), std::string::npos) << shown;
}
