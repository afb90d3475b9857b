// The language a run speaks (the configured value, else the locale variables in their order,
// else English) and the file access that looks in that language's folder before the English
// file: what is read, and the name the trace gives a sound.
#include "engine/core/language.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/backends/recording/audio.h"
#include "engine/backends/recording/files.h"
#include "tests/engine/engine_fixture.h"

namespace {

struct ChoiceCase {
    const char* what;
    const char* configured;
    // A variable that is not listed is unset, which is a different case from one listed with an
    // empty value.
    std::map<std::string, std::string> environment;
    const char* code;
    const char* note;  // a part of the log line, "" for none
};

// The code is what stands before the first '_', '-', '.' or '@', in lower case: "fr_CA.UTF-8"
// gives fr, "it-IT" gives it and "FR" gives fr. The first source that has a value decides, even
// when the game does not speak it: "xx" with LANG at fr_FR gives en and a note, not fr.
const ChoiceCase kChoices[] = {
    {"nothing set", "", {}, "en", ""},
    {"a configured code", "es", {{"LANG", "fr_CA.UTF-8"}}, "es", ""},
    {"a configured tag", "it-IT", {}, "it", ""},
    {"a configured code in capitals", "FR", {}, "fr", ""},
    {"LANG alone", "", {{"LANG", "fr_CA.UTF-8"}}, "fr", ""},
    {"LC_MESSAGES before LANG", "", {{"LC_MESSAGES", "it_IT"}, {"LANG", "es_MX.UTF-8"}}, "it", ""},
    {"LC_ALL before both",
     "",
     {{"LC_ALL", "es_ES@euro"}, {"LC_MESSAGES", "it_IT"}, {"LANG", "fr_FR"}},
     "es",
     ""},
    {"an empty variable is passed over", "", {{"LC_ALL", ""}, {"LANG", "it_IT.UTF-8"}}, "it", ""},
    {"the C locale is English", "", {{"LC_ALL", "C.UTF-8"}, {"LANG", "fr_FR"}}, "en", ""},
    {"POSIX is English", "", {{"LANG", "POSIX"}}, "en", ""},
    {"an English locale", "", {{"LANG", "en_GB.UTF-8"}}, "en", ""},
    {"an unknown configured code",
     "xx",
     {{"LANG", "fr_FR"}},
     "en",
     "language 'xx' (as configured) is not one the game speaks (en, es, fr, it): speaking English"},
    {"an unspoken locale", "", {{"LANG", "de_DE.UTF-8"}}, "en", "'de_DE.UTF-8' (from LANG)"},
    {"control characters are not logged", "x\ny", {}, "en", "'x?y'"},
};

}  // namespace

TEST(Language, ChosenFromTheSettingsThenTheLocaleThenEnglish) {
    for (const ChoiceCase& c : kChoices) {
        // Stands in for the process environment: null for an unset variable, as getenv gives. The
        // text returned belongs to the row's map, so it outlives the call to chooseLanguage.
        const auto env = [&c](const char* variable) -> const char* {
            const auto it = c.environment.find(variable);
            return it == c.environment.end() ? nullptr : it->second.c_str();
        };
        const engine::LanguageChoice got = engine::chooseLanguage(c.configured, env);
        EXPECT_EQ(got.code, c.code) << c.what;
        // An empty expectation needs its own branch: a search for "" succeeds in any text, so an
        // unwanted note would pass.
        if (*c.note) {
            EXPECT_NE(got.note.find(c.note), std::string::npos) << c.what << ": " << got.note;
        } else {
            EXPECT_EQ(got.note, "") << c.what;
        }
    }
    // The lookup itself may be null, which counts as having no locale variables.
    EXPECT_EQ(engine::chooseLanguage("", nullptr).code, "en") << "no environment at all";
}

TEST(Language, AFileIsTakenFromTheLanguagesFolderElseTheEnglishOne) {
    engine::MemoryFileAccess store;
    store.add("7.mp3", std::string("seven"));
    store.add("lang/es/7.mp3", std::string("siete"));
    store.add("Back.png", std::string("back"));
    store.add("2x/Level_1.png", std::string("english 2x"));
    // The language's folder goes in front of the whole name, density folder included: lang/es/2x/,
    // not 2x/lang/es/.
    store.add("lang/es/2x/Level_1.png", std::string("spanish 2x"));
    // Neither access below speaks French. The file is there to show that a full path into a
    // language's folder is still read as an ordinary name.
    store.add("lang/fr/7.mp3", std::string("sept"));

    engine::LanguageFileAccess spanish(store, "es");
    engine::LanguageFileAccess english(store, "en");
    struct Case {
        engine::LanguageFileAccess* files;
        const char* name;
        // The name of the file that answers. When none does, as for gone.mp3, the name asked for
        // comes back unchanged.
        const char* located;
        const char* content;  // "" when it cannot be read
    };
    const Case cases[] = {
        {&spanish, "7.mp3", "lang/es/7.mp3", "siete"},
        {&spanish, "Back.png", "Back.png", "back"},
        {&spanish, "2x/Level_1.png", "lang/es/2x/Level_1.png", "spanish 2x"},
        {&spanish, "gone.mp3", "gone.mp3", ""},
        {&spanish, "../7.mp3", "../7.mp3", ""},
        {&english, "7.mp3", "7.mp3", "seven"},
        {&english, "lang/fr/7.mp3", "lang/fr/7.mp3", "sept"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.files->located(c.name), c.located) << c.files->code() << " " << c.name;
        engine::Bytes out;
        std::string why;
        // The cap of 100 bytes is far above the longest content here, so size decides nothing in
        // this loop.
        const bool ok = c.files->read(c.name, 100, out, why);
        EXPECT_EQ(ok, *c.content != '\0') << c.files->code() << " " << c.name << ": " << why;
        // For a row that cannot be read the content is "", so this also checks that a failed read
        // leaves no bytes behind.
        EXPECT_EQ(std::string(out.begin(), out.end()), c.content) << c.name;
        EXPECT_EQ(c.files->exists(c.name), *c.content != '\0') << c.name;
    }
    // A language's file that is there but too large is refused, never swapped for English.
    engine::Bytes out;
    std::string why;
    // The Spanish file holds the five bytes of "siete", over the cap of 2.
    EXPECT_FALSE(spanish.read("7.mp3", 2, out, why));
    EXPECT_NE(why.find("larger than"), std::string::npos) << why;
}

// Gives these tests a suite name of their own, which also goes into the name of the fixture's
// temporary folder.
class LanguageTrace : public EngineTest {};

// English traces stay as they were: only a file the language's folder answers is named by it.
TEST_F(LanguageTrace, ASoundIsNamedByTheFileThatPlays) {
    // writeFile makes no folders, and its stream would fail without a word if this one were
    // absent.
    std::filesystem::create_directories(dir / "lang" / "es");
    writeFile("7.mp3", "ID3 pretend");
    writeFile("8.mp3", "ID3 pretend");
    writeFile("lang/es/7.mp3", "ID3 pretend");
    writeFile("song1lite.mp3", "ID3 pretend");
    writeFile("lang/es/song1lite.mp3", "ID3 pretend");
    engine::RecordingAudioDevice audio;
    // Wraps the fixture's own file access, so both the plain and the Spanish names are looked up
    // in the test's folder.
    engine::LanguageFileAccess spanish(*files, "es");
    eng->setFiles(&spanish);
    eng->setAudioDevice(&audio);
    eng->audio().playEffect("7.mp3");
    eng->audio().playEffect("8.mp3");
    eng->audio().playBackgroundMusic("song1lite.mp3", true);
    EXPECT_TRUE(trace.has(R"("ev":"effect","file":"lang/es/7.mp3","loop":false)"));
    EXPECT_TRUE(trace.has(R"("ev":"effect","file":"8.mp3","loop":false)"));
    EXPECT_TRUE(trace.has(R"("ev":"music","file":"lang/es/song1lite.mp3","loop":true)"));
    // The device and the Spanish access are locals that die at the end of this body, while the
    // engine lives until TearDown. It is pointed away from both before they go.
    eng->setAudioDevice(nullptr);
    eng->setFiles(files.get());
}
