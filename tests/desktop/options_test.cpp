/*
 * Runs command lines through parseOptions() and checks what comes out: the options set, or the
 * error text. The parsing tests go through parse(), which builds a fresh argv and Options for each
 * call, so no case sees values left by another. Good and bad command lines sit in two tables; a
 * good row carries a small check of the parsed options, a bad row the text its error must hold.
 * The usage test compares usageText() with names written here by hand, so a new option is covered
 * only once it is added to that list as well as to the tables.
 */
#include "host/common/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What one call gave. The tests read options only when ok is true; after a refusal they look at
// error alone.
struct Parsed {
    bool ok = false;
    Options options;
    std::string error;
};

// Takes args by value because argv needs writable char pointers, which data() gives on these
// copies. The program name has to go in before the pointers are taken: a later insert could move
// the strings and leave argv dangling.
Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "tinystage");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    // The closing null follows the convention for main()'s argv and is not counted, as argc comes
    // from args.size(): {"--frame", "1136x640"} gives argc 3 and an argv of 4 entries.
    argv.push_back(nullptr);
    Parsed p;
    p.ok = parseOptions(static_cast<int>(args.size()), argv.data(), p.options, p.error);
    return p;
}

}  // namespace

TEST(Options, NoArgumentsGiveTheDefaults) {
    const Parsed p = parse({});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_FALSE(p.options.fullscreen);
    // frame is an optional, so "no size asked for" stays distinct from any size given.
    EXPECT_FALSE(p.options.frame.has_value());
    EXPECT_TRUE(p.options.assets.empty());
    EXPECT_TRUE(p.options.storeUrl.empty());
    EXPECT_FALSE(p.options.headless);
    EXPECT_EQ(p.options.seed, 1u);
}

TEST(Options, GoodCommandLines) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // A plain function pointer is enough, as the lambdas capture nothing.
        bool (*check)(const Options&);
    };
    const Case cases[] = {
        {"fullscreen", {"--fullscreen"}, [](const Options& o) { return o.fullscreen; }},
        {"frame",
         {"--frame", "1136x640"},
         [](const Options& o) {
             return o.frame && o.frame->width == 1136 && o.frame->height == 640;
         }},
        {"frame with =",
         {"--frame=640x1136"},
         [](const Options& o) {
             return o.frame && o.frame->width == 640 && o.frame->height == 1136;
         }},
        {"frame with capital X",
         {"--frame", "1920X320"},
         [](const Options& o) {
             return o.frame && o.frame->width == 1920 && o.frame->height == 320;
         }},
        {"assets",
         {"--assets", "/tmp/a b"},
         [](const Options& o) { return o.assets == "/tmp/a b"; }},
        {"store url https",
         {"--store-url", "https://example.org/store?id=X"},
         [](const Options& o) { return o.storeUrl == "https://example.org/store?id=X"; }},
        {"store url http, any case",
         {"--store-url=HTTP://example.org"},
         [](const Options& o) { return o.storeUrl == "HTTP://example.org"; }},
        {"demo switches",
         {"--demo-settings", "--demo-hints"},
         [](const Options& o) { return o.demoSettings && o.demoHints; }},
        {"kiosk", {"--kiosk"}, [](const Options& o) { return o.kiosk; }},
        // Any code: one the game does not speak is a log line at start, not a refusal.
        {"language", {"--language=es"}, [](const Options& o) { return o.language == "es"; }},
        {"unknown language",
         {"--language", "xx"},
         [](const Options& o) { return o.language == "xx"; }},
        {"help", {"--help"}, [](const Options& o) { return o.help; }},
        {"short help", {"-h"}, [](const Options& o) { return o.help; }},
        {"version", {"--version"}, [](const Options& o) { return o.version; }},
        {"headless run",
         {"--headless", "--script", "s.txt", "--trace", "-", "--until", "12.5", "--seed",
          "4294967295"},
         [](const Options& o) {
             // 12.5 has an exact binary form, so == works here. 4294967295 is 2^32 - 1, the
             // largest 32-bit unsigned value; the bad table has the next number, which must be
             // refused rather than wrap to 0.
             return o.headless && o.script == "s.txt" && o.trace == "-" && o.until == 12.5 &&
                    o.seed == 4294967295u;
         }},
        {"headless flags before --headless",
         {"--monkey", "500", "--headless"},
         [](const Options& o) { return o.headless && o.monkey == 500L; }},
        {"until zero",
         {"--headless", "--until", "0"},
         [](const Options& o) { return o.until == 0.0; }},
        {"later value wins",
         {"--frame", "800x600", "--frame", "1024x768"},
         [](const Options& o) { return o.frame && o.frame->width == 1024; }},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_TRUE(p.ok) << c.name << ": " << p.error;
        // A refused row has already failed on the line above, and its options may be half filled,
        // so they are not judged.
        if (p.ok) {
            EXPECT_TRUE(c.check(p.options)) << c.name;
        }
    }
}

TEST(Options, BadCommandLinesSayWhatIsWrongOnOneLine) {
    struct Case {
        std::vector<std::string> args;
        // Text the error must hold: the refused value or the option it belongs to. In the last two
        // rows it is --headless, the flag that --script and --trace were given without.
        const char* mentions;
    };
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"play"}, "play"},
        {{"--frame"}, "--frame"},
        {{"--frame", "1024"}, "1024"},
        {{"--frame", "0x768"}, "0x768"},
        {{"--frame", "-5x768"}, "-5x768"},
        {{"--frame", "1024x768x2"}, "1024x768x2"},
        {{"--frame", "99999x768"}, "99999x768"},
        {{"--frame", " 1024x768"}, "--frame"},
        {{"--store-url", "ftp://example.org"}, "ftp://example.org"},
        {{"--store-url", "javascript:alert(1)"}, "--store-url"},
        {{"--store-url", "https://"}, "--store-url"},
        {{"--store-url", "https://example.org/a b"}, "--store-url"},
        {{"--store-url", "file:///etc/passwd"}, "--store-url"},
        {{"--assets", ""}, "--assets"},
        {{"--language", ""}, "--language"},
        {{"--language"}, "--language"},
        {{"--fullscreen=yes"}, "--fullscreen"},
        {{"--kiosk=1"}, "--kiosk"},
        {{"--headless", "--until", "soon"}, "soon"},
        {{"--headless", "--until", "-1"}, "-1"},
        {{"--headless", "--until", "nan"}, "nan"},
        {{"--headless", "--seed", "4294967296"}, "4294967296"},
        {{"--headless", "--seed", "-1"}, "-1"},
        {{"--headless", "--seed", "12abc"}, "12abc"},
        {{"--headless", "--monkey", "many"}, "many"},
        {{"--headless", "--script"}, "--script"},
        {{"--script", "s.txt"}, "--headless"},
        {{"--trace", "-"}, "--headless"},
    };
    for (const Case& c : cases) {
        // Brackets round each argument make empty ones and stray spaces visible: {"--frame", "
        // 1024x768"} is shown as [--frame][ 1024x768].
        std::string shown;
        for (const std::string& a : c.args) shown += "[" + a + "]";
        const Parsed p = parse(c.args);
        EXPECT_FALSE(p.ok) << shown;
        EXPECT_NE(p.error.find(c.mentions), std::string::npos) << shown << " -> " << p.error;
        EXPECT_EQ(p.error.find('\n'), std::string::npos) << shown;
    }
}

TEST(Options, UsageNamesEveryOption) {
    // The last two entries are not options: the text must also name an environment variable and
    // explain the exit status.
    const std::string usage = usageText();
    for (const char* o :
         {"--fullscreen", "--frame", "--assets", "--store-url", "--demo-settings", "--demo-hints",
          "--kiosk", "--help", "--version", "--headless", "--script", "--trace", "--until",
          "--seed", "--monkey", "--language", "TINYSTAGE_KIOSK", "Exit status"}) {
        EXPECT_NE(usage.find(o), std::string::npos) << o;
    }
}
