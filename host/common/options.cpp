/*
 * Turns the command line into an Options, settles it against the settings files and the
 * environment, and hands the result to the game. The calls go in that order: parseOptions,
 * resolveOptionSettings, applySettings. A flag that is also a setting is noted in commandLine as
 * well as in its own field, because the second step resolves the settings from that list and then
 * overwrites the kiosk, fullscreen and storeUrl fields. The small parsers at the top write their
 * result only on success.
 */
#include "host/common/options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/backends/recording/script.h"
#include "engine/backends/sdl/platform.h"
#include "engine/core/engine.h"
#include "engine/core/text.h"
#include "game/AppSettings.h"

namespace {

// long long: a seed reaches 2^32 - 1, past a 32-bit long (the browser's and 32-bit Android's).
bool parseWhole(const std::string& text, long long& out, long long min, long long max) {
    // strtoll would skip leading blanks, accept a plus sign and read an empty text as 0, so these
    // are refused first. A minus sign passes here and is left to the range check. The cast matters
    // because isspace is undefined for a negative char.
    if (text.empty() || text[0] == '+' || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    // strtoll sets errno on overflow but never clears it, so a value left by an earlier call would
    // make a good number look bad.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be used up: "12x" stops at the x and is refused, as is a lone "-", where
    // nothing is converted and end stays at the start.
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}

bool parseSeconds(const std::string& text, double& out) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod also reads "inf" and "nan". NaN is neither below 0 nor above the limit, so only
    // isfinite keeps it out. Fractions and exponents pass: "1.5e2" is 150 seconds.
    if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < 0 || v > engine::kMaxScriptSeconds)
        return false;
    out = v;
    return true;
}

// A budget in whole MiB, from 1 MiB to 64 GiB (to 4095 MiB where memory is addressed in 32 bits).
constexpr long long kMostMiB =
    static_cast<long long>(std::min<std::uintmax_t>(65536, SIZE_MAX >> 20));

bool parseBudget(const std::string& text, std::optional<std::size_t>& out) {
    long long mib = 0;
    if (!parseWhole(text, mib, 1, kMostMiB)) return false;
    // Widened before the shift, which turns MiB into bytes: 256 becomes 268435456. kMostMiB keeps
    // the result within size_t, since even 4095 MiB stays below 2^32.
    out = static_cast<std::size_t>(mib) << 20;
    return true;
}

bool parseFrame(const std::string& text, engine::Size& out) {
    // "1024x768" splits into "1024" and "768". With a second x, as in "1x2x3", the height text is
    // "2x3", which parseWhole refuses.
    const std::size_t x = text.find_first_of("xX");
    long long w = 0;
    long long h = 0;
    if (x == std::string::npos || !parseWhole(text.substr(0, x), w, 1, 16384) ||
        !parseWhole(text.substr(x + 1), h, 1, 16384)) {
        return false;
    }
    // Whole numbers up to 16384 are exact in a float, so nothing is rounded.
    out = {static_cast<float>(w), static_cast<float>(h)};
    return true;
}

}  // namespace

// Stops at the first bad argument with the reason in `error`; `out` then holds whatever was read
// up to that point and should not be used. A value option given twice keeps the later value in its
// field, while commandLine keeps an entry for each.
bool parseOptions(int argc, char** argv, Options& out, std::string& error) {
    out = Options{};
    bool headlessOnly = false;
    std::string headlessFlag;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        // Cut at the first '=' only: "--set=mute=yes" becomes the option "--set" with the value
        // "mute=yes". Options with a single dash are not split.
        if (arg.rfind("--", 0) == 0) {
            if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg.resize(eq);
                inlineValue = true;
            }
        }
        // An inline value counts as given even when empty ("--assets="), which is why options that
        // need some text test for an empty value themselves. Otherwise the next argument is taken
        // whatever it looks like, and i moves past it so that the loop doesn't read it as an
        // option.
        auto takeValue = [&](const char* what) {
            if (inlineValue) return true;
            if (i + 1 >= argc) {
                error = arg + " needs " + what;
                return false;
            }
            value = argv[++i];
            return true;
        };
        // Tests inlineValue rather than the text, so "--help=" is refused just like "--help=yes".
        auto noValue = [&] {
            if (!inlineValue) return true;
            error = arg + " takes no value";
            return false;
        };
        // Returns false every time, so a branch can set the message and leave parseOptions in one
        // statement.
        auto bad = [&](const std::string& why) {
            error = arg + ": " + why + ": '" + engine::printable(value) + "'";
            return false;
        };

        if (arg == "--help" || arg == "-h") {
            if (!noValue()) return false;
            // Parsing goes on after --help and --version, so a bad argument later in the line
            // still makes the whole call fail.
            out.help = true;
        } else if (arg == "--version") {
            if (!noValue()) return false;
            out.version = true;
        } else if (arg == "--fullscreen") {
            if (!noValue()) return false;
            out.fullscreen = true;
            // Without this entry the flag would be lost: resolveOptionSettings replaces
            // out.fullscreen with the value it resolves, and it learns of the flag from
            // commandLine alone. The kiosk, store-url and language branches add their entries in
            // the same way.
            out.commandLine.push_back({"fullscreen", "yes", arg});
        } else if (arg == "--print-settings") {
            if (!noValue()) return false;
            out.printSettings = true;
        } else if (arg == "--set") {
            if (!takeValue("a setting KEY=VALUE")) return false;
            const std::size_t eq = value.find('=');
            // A throwaway target: the pair is tried on it so that a setting applySetting refuses
            // ends the parse here with its reason. The outcome is dropped, and the pair itself
            // goes into commandLine to be applied with the other settings.
            Settings check;
            std::string why;
            if (eq == std::string::npos) return bad("expected KEY=VALUE");
            if (!applySetting(check, value.substr(0, eq), value.substr(eq + 1), arg, why)) {
                error = arg + ": " + why;
                return false;
            }
            out.commandLine.push_back({value.substr(0, eq), value.substr(eq + 1), arg});
        } else if (arg == "--demo-settings") {
            if (!noValue()) return false;
            out.demoSettings = true;
        } else if (arg == "--demo-hints") {
            if (!noValue()) return false;
            out.demoHints = true;
        } else if (arg == "--kiosk") {
            if (!noValue()) return false;
            out.kiosk = true;
            out.commandLine.push_back({"kiosk", "yes", arg});
        } else if (arg == "--headless") {
            if (!noValue()) return false;
            out.headless = true;
        } else if (arg == "--frame") {
            if (!takeValue("a size WxH")) return false;
            engine::Size s;
            if (!parseFrame(value, s)) return bad("expected a size such as 1024x768");
            out.frame = s;
        } else if (arg == "--assets") {
            if (!takeValue("a folder")) return false;
            if (value.empty()) return bad("expected a folder");
            out.assets = value;
        } else if (arg == "--store-url") {
            if (!takeValue("an address")) return false;
            if (!engine::sdl::isWebAddress(value))
                return bad("expected an http:// or https:// address");
            out.storeUrl = value;
            out.commandLine.push_back({"store-url", value, arg});
        } else if (arg == "--language") {
            if (!takeValue("a language code")) return false;
            if (value.empty()) return bad("expected a language code such as es");
            out.language = value;
            out.commandLine.push_back({"language", value, arg});
        } else if (arg == "--script") {
            if (!takeValue("a file")) return false;
            if (value.empty()) return bad("expected a file");
            out.script = value;
            // Only noted here, as --headless may still follow; the check waits until every
            // argument has been read.
            headlessOnly = true;
            headlessFlag = arg;
        } else if (arg == "--trace") {
            if (!takeValue("a file or -")) return false;
            if (value.empty()) return bad("expected a file or -");
            out.trace = value;
            headlessOnly = true;
            headlessFlag = arg;
        } else if (arg == "--until") {
            if (!takeValue("a number of seconds")) return false;
            double s = 0;
            if (!parseSeconds(value, s))
                return bad("expected a number of seconds from 0 to 604800 (a week)");
            out.until = s;
            headlessOnly = true;
            headlessFlag = arg;
        } else if (arg == "--output") {
            if (!takeValue("a folder")) return false;
            if (value.empty()) return bad("expected a folder");
            out.output = value;
            headlessOnly = true;
            headlessFlag = arg;
        } else if (arg == "--picture-budget" || arg == "--sound-budget") {
            if (!takeValue("a number of MiB")) return false;
            // The two budgets share a branch and differ only in the field they fill. An option
            // that is not given leaves its field as Options{} set it.
            if (!parseBudget(value, arg == "--sound-budget" ? out.soundBudget : out.pictureBudget))
                return bad("expected a whole number of MiB from 1 to " + std::to_string(kMostMiB));
        } else if (arg == "--seed") {
            if (!takeValue("a number")) return false;
            long long n = 0;
            // The upper limit is 2^32 - 1, so the cast to 32 bits below loses nothing.
            if (!parseWhole(value, n, 0, 4294967295LL))
                return bad("expected a whole number from 0 to 4294967295");
            out.seed = static_cast<std::uint32_t>(n);
            headlessOnly = true;
            headlessFlag = arg;
        } else if (arg == "--monkey") {
            if (!takeValue("a number of events")) return false;
            long long n = 0;
            // The limit of a thousand million also fits a 32-bit long, whose largest value is
            // 2147483647, so the cast below is exact on every platform.
            if (!parseWhole(value, n, 0, 1000000000LL))
                return bad("expected a whole number of events, 0 or more");
            out.monkey = static_cast<long>(n);
            headlessOnly = true;
            headlessFlag = arg;
        } else {
            // Shows argv[i] rather than arg, which has lost everything from the '=' on. Arguments
            // without dashes end up here too, since the program takes no positional ones.
            error = "unknown option '" + engine::printable(argv[i]) + "'";
            return false;
        }
    }
    // With several such flags the message names the last one: "--script a --trace b" complains
    // about --trace.
    if (headlessOnly && !out.headless) {
        error = headlessFlag + " works only with --headless";
        return false;
    }
    return true;
}

// Limits and defaults are typed out in this text, so a change in the code has to be carried over
// by hand. The week of --until, for one, is checked against engine::kMaxScriptSeconds but written
// as 604800 both here and in that option's error message.
std::string usageText() {
    return "Usage: tinystage [OPTION]...\n"
           "A play-and-learn music game for young children.\n"
           "\n"
           "  --fullscreen         start full screen (F11 switches)\n"
           "  --frame WxH          the device frame size the game is told (default: the window's)\n"
           "  --assets DIR         the folder of pictures and sounds\n"
           "  --store-url URL      the http(s) address the more-apps buttons open\n"
           "  --language CODE      speak and show words in en, es, fr or it (default: the\n"
           "                       locale, LC_ALL, LC_MESSAGES or LANG, else English)\n"
           "  --demo-settings      show the settings panel over the main screen\n"
           "  --demo-hints         show the hint overlay over the main screen\n"
           "  --kiosk              child-safe mode (also TINYSTAGE_KIOSK=1): Back on the main\n"
           "                       screen, more apps and video stay inside the game, F11 does\n"
           "                       nothing, the keyboard is held in full screen and the pointer\n"
           "                       hidden; closing the window shows the hold bar; hold Back for\n"
           "                       3 seconds to quit (SIGTERM and SIGINT still end it at once)\n"
           "  --set KEY=VALUE      a setting, over the settings files and the environment\n"
           "  --print-settings     show the settings in force, where each came from, and exit\n"
           "  --picture-budget MIB decoded pictures held at most (default 256)\n"
           "  --sound-budget MIB   decoded sound held at most (default 128)\n"
           "  --help               show this help and exit\n"
           "  --version            show the version and exit\n"
           "\n"
           "Without a display:\n"
           "  --headless           play on a simulated clock with no window and no sound\n"
           "  --script FILE        scripted input, one event per line\n"
           "  --trace FILE|-       write the event trace to FILE or standard output\n"
           "  --until SECONDS      stop after this much game time (at most 604800, a week)\n"
           "  --output DIR         where dumps, screenshots and replay scripts go (default .)\n"
           "  --seed N             seed of the game's random numbers (default 1)\n"
           "  --monkey EVENTS      play that many random taps and keys\n"
           "\n"
           "Settings, each over the one before: /etc/tinystage/tinystage.conf, then\n"
           "$XDG_CONFIG_HOME/tinystage/tinystage.conf (or ~/.config/tinystage/tinystage.conf),\n"
           "then the environment (TINYSTAGE_ and the key in capitals, '-' as '_'), then\n"
           "--set KEY=VALUE. A file holds one KEY = VALUE a line; # starts a comment.\n"
           "  kiosk = yes|no            child-safe mode, as --kiosk (default no)\n"
           "  fullscreen = yes|no       start full screen, as --fullscreen (default no)\n"
           "  store = open|off          whether more apps opens the store page (default open)\n"
           "  video = on|off            whether the video button shows a video (default on)\n"
           "  music-volume = 0-100      the music's loudness, in percent (default 100)\n"
           "  effects-volume = 0-100    the sounds' loudness, in percent (default 100)\n"
           "  mute = yes|no             no sound at all (default no)\n"
           "  language = CODE           the game's language, such as en (default en)\n"
           "  store-url = URL           the store page, as --store-url\n"
           "A bad line in a file is reported (file, line, why) and the rest still applies.\n"
           "\n"
           "Keys: Escape or Backspace is Back; F11 switches full screen.\n"
           "The asset folder defaults to $TINYSTAGE_ASSETS, then the installed folder.\n"
           "\n"
           "Exit status:\n"
           "  0  the game was ended (Back on the main screen, the window closed, SIGTERM) or\n"
           "     the headless run finished\n"
           "  1  a headless run could not write all of its trace or screenshots\n"
           "  2  the command line was refused, a script could not be read, or no window opened\n"
           "  3  the monkey found a fault\n"
           "  4  the display server went away\n"
           "A headless run ended by a signal exits with 128 + its number, as a shell reports.\n";
}

static_assert(kKioskQuitHoldSeconds == 3.0, "the help text and the manual page say 3 seconds");

bool resolveOptionSettings(Options& options, const std::function<const char*(const char*)>& getenv,
                           std::vector<std::string>& problems, std::string& error,
                           SettingsReport* report) {
    // A reference into `options`, so the settings are resolved in place. If that fails, the three
    // fields copied below keep what parseOptions gave them.
    Settings& s = options.settings;
    if (!resolveSettings(settingsFiles(getenv), !options.headless, getenv, options.commandLine, s,
                         problems, error, report))
        return false;
    // Brings the plain fields in line with the resolved settings. "--set kiosk=yes", for example,
    // adds only a commandLine entry during parsing and reaches options.kiosk through this copy.
    options.kiosk = s.kiosk;
    options.fullscreen = s.fullscreen;
    options.storeUrl = s.storeUrl;
    return true;
}

// Needs a current engine, because the last step reaches its stage, and resolved options, because
// kiosk and storeUrl may come from a settings file or the environment.
void applySettings(const Options& options) {
    AppSettings& settings = appSettings();
    // An empty address means none was given and leaves the one already in AppSettings. The two
    // demo switches below are overwritten either way.
    if (!options.storeUrl.empty()) settings.storeUrl = options.storeUrl;
    settings.demoSettings = options.demoSettings;
    settings.demoHints = options.demoHints;
    // Ending the game is left to an adult's gesture, which the platform watches for.
    engine::Engine::current().stage().holdEnd(options.kiosk);
}
