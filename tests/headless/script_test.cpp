// The script reader: what each verb reads, and that every bad line is refused with its number.
#include "engine/backends/recording/script.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

using engine::ScriptCommand;
using Verb = ScriptCommand::Verb;

// Reads a script that is meant to be valid. A failure is recorded with the reader's own message
// but does not stop the caller, since GoogleTest's ASSERT macros cannot be used in a function that
// returns a value; callers therefore check the number of commands before they index.
engine::Script parsed(const std::string& text) {
    engine::Script s;
    const auto error = engine::parseScript(text, s);
    EXPECT_FALSE(error) << (error ? error->text() : "");
    return s;
}

TEST(ScriptReader, ReadsEveryVerbWithItsArguments) {
    const engine::Script s = parsed(
        "# a whole-line comment\n"
        "\n"
        "0 tap 512 384\n"
        "0.5 began 0 10.5 20 1 -3 800   # two fingers\n"
        "0.5 moved 1 4 5\n"
        "1 ended 0 1 2\n"
        "1 cancelled 1 3 4\n"
        "\t2.25\tkey back\r\n"
        "2.25 key 66\n"
        "3 background\n"
        "4 foreground\n"
        "5 screenshot shots/main#1.png\n"
        "5 dump out/main.json\n"
        "6 quit\n");
    // Of the 14 lines the comment and the blank one give no command, which leaves 12. The
    // assertion stops the test before the indexing below could run past the end.
    ASSERT_EQ(s.commands.size(), 12u);
    const auto& c = s.commands;

    EXPECT_EQ(c[0].verb, Verb::Tap);
    EXPECT_EQ(c[0].line, 3);
    EXPECT_DOUBLE_EQ(c[0].time, 0);
    ASSERT_EQ(c[0].touches.size(), 1u);
    // A tap names no touch id in the script and gets id 0.
    EXPECT_EQ(c[0].touches[0].id, 0);
    EXPECT_EQ(c[0].touches[0].location, (engine::Vec2{512, 384}));

    // The four phase words share the verb Touches and differ in `phase`. Arguments come in threes,
    // so the six numbers here make two touches, and the trailing `# two fingers` is dropped.
    EXPECT_EQ(c[1].verb, Verb::Touches);
    EXPECT_EQ(c[1].phase, engine::TouchPhase::Began);
    ASSERT_EQ(c[1].touches.size(), 2u);
    EXPECT_EQ(c[1].touches[0].location, (engine::Vec2{10.5f, 20}));
    EXPECT_EQ(c[1].touches[1].id, 1);
    // Points outside the 1024 x 768 screen are kept as written, neither refused nor clamped.
    EXPECT_EQ(c[1].touches[1].location, (engine::Vec2{-3, 800}));
    EXPECT_EQ(c[2].phase, engine::TouchPhase::Moved);
    EXPECT_EQ(c[3].phase, engine::TouchPhase::Ended);
    EXPECT_EQ(c[4].phase, engine::TouchPhase::Cancelled);

    EXPECT_EQ(c[5].verb, Verb::Key);
    // This line is set apart by tabs and ends in a carriage return and newline; the return must
    // not stick to `back`, or the key would not be recognised.
    EXPECT_EQ(c[5].line, 8);
    EXPECT_DOUBLE_EQ(c[5].time, 2.25);
    // The word `back` is turned into the engine's key code, while a number such as 66 passes
    // through unchanged.
    EXPECT_EQ(c[5].keyCode, engine::kKeyBack);
    EXPECT_EQ(c[6].keyCode, 66);
    EXPECT_EQ(c[7].verb, Verb::Background);
    EXPECT_EQ(c[8].verb, Verb::Foreground);

    // A `#` inside a word belongs to the word.
    EXPECT_EQ(c[9].verb, Verb::Screenshot);
    EXPECT_EQ(c[9].path, "shots/main#1.png");
    // A screenshot has to wait until its frame is drawn; quit, checked below, does not.
    EXPECT_TRUE(c[9].afterDraw());
    EXPECT_EQ(c[10].verb, Verb::Dump);
    EXPECT_EQ(c[10].path, "out/main.json");
    EXPECT_EQ(c[11].verb, Verb::Quit);
    EXPECT_FALSE(c[11].afterDraw());
}

TEST(ScriptReader, AnEmptyScriptHasNoCommands) {
    EXPECT_TRUE(parsed("").commands.empty());
    // A line holding nothing but spaces is treated like a blank one.
    EXPECT_TRUE(parsed("# nothing\n   \n").commands.empty());
    // The last line needs no newline.
    EXPECT_EQ(parsed("1 quit").commands.size(), 1u);
}

TEST(ScriptReader, TimesUpToAWeekAndPathsInsideTheFolderAreRead) {
    // 604800 is 7 x 24 x 3600, and the bound itself is still allowed; the table of bad lines has
    // 604800.001 refused.
    const engine::Script s = parsed("0 dump shots/main.json\n604800 quit\n");
    ASSERT_EQ(s.commands.size(), 2u);
    EXPECT_EQ(s.commands[0].path, "shots/main.json");
    EXPECT_DOUBLE_EQ(s.commands[1].time, engine::kMaxScriptSeconds);
}

// Lines are counted in 64 bits: a script past 2^31 lines still names its line.
TEST(ScriptReader, ALineNumberPastTwoToTheThirtyFirstIsKept) {
    // The 1 is widened before the shift, because shifting a plain int by 31 would not give 2^31.
    // The value is 2147483653, so the failing line below is 2147483654.
    constexpr engine::ScriptLine kFar = (engine::ScriptLine{1} << 31) + 5;
    std::optional<ScriptCommand> cmd;
    // Calling the single-line reader with a chosen number reaches this range without a script of
    // two billion lines. It returns an error or nothing, and hands the command back through `cmd`.
    EXPECT_FALSE(engine::parseScriptLine("2.5 tap 1 2", kFar, cmd));
    ASSERT_TRUE(cmd);
    EXPECT_EQ(cmd->line, kFar);
    // `cmd` still holds the tap from the call above, so finding it empty afterwards proves that a
    // refused line clears it.
    const auto error = engine::parseScriptLine("3 jump", kFar + 1, cmd);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), "script:2147483654: unknown verb 'jump'");
    EXPECT_FALSE(cmd);
    // A comment is the third outcome: no error, and no command either. Callers must test both.
    EXPECT_FALSE(engine::parseScriptLine("  # a comment", kFar + 2, cmd));
    EXPECT_FALSE(cmd);
}

TEST(ScriptReader, EqualTimesOnFollowingLinesAreAllowed) {
    // Order is judged by value, so `1` and `1.0` are the same time and the check refuses just a
    // smaller one.
    EXPECT_EQ(parsed("1 tap 1 1\n1 tap 2 2\n1.0 quit\n").commands.size(), 3u);
}

// One refused script: `tag` names the test, `line` counts from 1, and `message` is the text that
// follows the `script:N: ` prefix.
struct BadLine {
    const char* tag;
    const char* script;
    int line;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadLine.
// Without it a failure would print the struct's raw bytes.
void PrintTo(const BadLine& bad, std::ostream* os) { *os << bad.tag; }

class ScriptReaderRefuses : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptReaderRefuses, NamesTheLine) {
    const BadLine& bad = GetParam();
    engine::Script s;
    s.commands.resize(1);  // a failed read leaves nothing behind
    const auto error = engine::parseScript(bad.script, s);
    // Stops here if the script was accepted, since the next lines read through `error`.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->line, bad.line);
    EXPECT_EQ(error->text(), "script:" + std::to_string(bad.line) + ": " + bad.message);
    // Can fail only because a command was put in beforehand; with a fresh script an untouched list
    // would pass as well.
    EXPECT_TRUE(s.commands.empty());
}

const BadLine kBadLines[] = {
    {"UnknownVerb", "1 tap 1 2\n\n2 jump 3\n", 3, "unknown verb 'jump'"},
    {"VerbCaseMatters", "1 Tap 1 2\n", 1, "unknown verb 'Tap'"},
    {"MissingVerb", "# c\n1.5\n", 2, "missing a verb after the time"},
    {"TimeNotANumber", "soon tap 1 2\n", 1,
     "bad time 'soon': expected seconds since launch, 0 or more"},
    {"TimeWithTrailingText", "1s tap 1 2\n", 1,
     "bad time '1s': expected seconds since launch, 0 or more"},
    {"TimeNegative", "-1 quit\n", 1, "bad time '-1': expected seconds since launch, 0 or more"},
    {"TimeInfinite", "inf quit\n", 1, "bad time 'inf': expected seconds since launch, 0 or more"},
    {"TimeGoesBackwards", "2 tap 1 1\n# later\n1.5 tap 1 1\n", 3,
     "time 1.5 is before the previous line's 2"},
    {"BadX", "1 tap left 2\n", 1, "bad x coordinate 'left': expected a number"},
    {"BadY", "1 tap 1 2..5\n", 1, "bad y coordinate '2..5': expected a number"},
    {"NanCoordinate", "1 began 0 nan 1\n", 1, "bad x coordinate 'nan': expected a number"},
    {"CoordinateBeyondFloat", "0 tap 1e39 0\n", 1,
     "bad x coordinate '1e39': too large for a point"},
    {"TapTooFewArguments", "1 tap 1\n", 1, "'tap' takes X Y (2 arguments), got 1"},
    {"TapTooManyArguments", "1 tap 1 2 3\n", 1, "'tap' takes X Y (2 arguments), got 3"},
    {"TouchesNone", "1 began\n", 1, "'began' takes ID X Y for each touch, got 0 arguments"},
    {"TouchesPartial", "1 moved 0 1 2 1 5\n", 1,
     "'moved' takes ID X Y for each touch, got 5 arguments"},
    {"TouchIdNotWhole", "1 ended 0.5 1 2\n", 1,
     "bad touch id '0.5': expected a whole number, 0 or more"},
    {"TouchIdNegative", "1 ended -1 1 2\n", 1,
     "bad touch id '-1': expected a whole number, 0 or more"},
    {"TouchIdTwice", "1 cancelled 3 1 2 3 4 5\n", 1, "touch id 3 appears twice in one event"},
    {"KeyMissing", "1 key\n", 1, "'key' takes back or a key code (1 argument), got 0"},
    {"KeyBadName", "1 key escape\n", 1, "bad key 'escape': expected back or a key code, 0 or more"},
    {"QuitWithArgument", "1 quit now\n", 1, "'quit' takes no arguments, got 1 argument"},
    {"BackgroundWithArguments", "1 background 1 2\n", 1,
     "'background' takes no arguments, got 2 arguments"},
    {"ScreenshotWithoutPath", "1 screenshot\n", 1, "'screenshot' takes PATH (1 argument), got 0"},
    {"DumpWithTwoPaths", "1 dump a b\n", 1, "'dump' takes PATH (1 argument), got 2"},
    {"FirstBadLineWins", "1 jump\n0 walk\n", 1, "unknown verb 'jump'"},
    // A far-future time would keep the runner busy for ever with nothing to show.
    {"TimeFarFuture", "1e30 quit\n", 1,
     "time '1e30' is beyond the runner's bound of 604800 s (a week of game time)"},
    {"TimeJustPastTheBound", "1 tap 1 1\n604800.001 quit\n", 2,
     "time '604800.001' is beyond the runner's bound of 604800 s (a week of game time)"},
    // A received script writes inside the folder it is run in and nowhere else.
    {"DumpUpAndOut", "1 dump ../main.json\n", 1,
     "path '../main.json' leaves the output folder: expected a relative path with no '..'"},
    {"ScreenshotAbsolute", "1 screenshot /home/someone/.profile\n", 1,
     "path '/home/someone/.profile' leaves the output folder: expected a relative path with no "
     "'..'"},
    {"DumpOutThroughAFolder", "1 dump shots/../../x.json\n", 1,
     "path 'shots/../../x.json' leaves the output folder: expected a relative path with no '..'"},
    // Words reach the terminal in messages: what a terminal would obey is escaped.
    {"ControlCharactersEscaped", "1 \x1b]2;owned\x07 1 2\n", 1,
     "unknown verb '\\x1b]2;owned\\x07'"},
};

// The tags become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(BadLines, ScriptReaderRefuses, ::testing::ValuesIn(kBadLines),
                         [](const auto& info) { return std::string(info.param.tag); });

}  // namespace
