/*
 * Turns key = value text from files, environment variables and command-line options into one
 * Settings value. resolveSettings resets it and applies the sources in turn; each value passes
 * through applySetting, which checks it and records its source, so a later source replaces both
 * value and origin. Problems in a file are collected as lines and reading goes on, while a bad
 * variable or option ends the work with an error. A key's position in settingKeys() ties together
 * the Key enum, the switches and Settings::from, so these must change together.
 */
#include "host/common/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "engine/backends/sdl/platform.h"
#include "engine/core/text.h"
#include "game/AppSettings.h"

namespace {

// The order must match the list in settingKeys(): keyIndex returns a position in that list and the
// switches compare it with these values.
enum Key {
    kKiosk,
    kFullscreen,
    kStore,
    kVideo,
    kMusicVolume,
    kEffectsVolume,
    kMute,
    kLanguage,
    kStoreUrl
};

// A settings file is a few lines; what is past these is not a settings file and is not read.
constexpr std::size_t kMostLineBytes = 4096;
// 16 MiB; the message in readSettingsFile shifts it back by 20 bits to print 16.
constexpr std::size_t kMostFileBytes = std::size_t{16} << 20;
// Past this many problems in one file, one more line says how many were not told.
constexpr int kMostProblemsTold = 20;

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 127 can be where char is signed.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Strips only spaces and tabs, so a carriage return has to be taken off before; a blank string
// gives an empty one.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Case and '_' against '-' make no difference: "Music_Volume" becomes "music-volume", position 4.
// An unknown key gives -1.
int keyIndex(const std::string& key) {
    std::string k = lower(key);
    std::replace(k.begin(), k.end(), '_', '-');
    const auto& keys = settingKeys();
    const auto it = std::find(keys.begin(), keys.end(), k);
    return it == keys.end() ? -1 : static_cast<int>(it - keys.begin());
}

// On a word it does not know, `out` is left as it was and the caller must use the false result.
bool parseBool(const std::string& value, bool& out) {
    const std::string v = lower(value);
    if (v == "yes" || v == "true" || v == "on" || v == "1") {
        out = true;
        return true;
    }
    if (v == "no" || v == "false" || v == "off" || v == "0") {
        out = false;
        return true;
    }
    return false;
}

// The limit of three digits keeps std::stoi from overflowing, and the digit test keeps it from
// throwing. "007" gives 7; "101", "+5" and "5%" are refused.
bool parsePercent(const std::string& value, int& out) {
    if (value.empty() || value.size() > 3) return false;
    if (!std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    const int v = std::stoi(value);
    if (v > 100) return false;
    out = v;
    return true;
}

// "en", "pt-BR", "zh_Hant": two or three letters, then parts of two to eight letters or digits.
bool isLanguageCode(const std::string& v) {
    // For "pt-BR", i stops at 2, the '-' is stepped over and the part from 3 to 5 is two long, so
    // it passes. "en-" fails, as its last part has no length.
    std::size_t i = 0;
    while (i < v.size() && std::isalpha(static_cast<unsigned char>(v[i]))) ++i;
    if (i < 2 || i > 3) return false;
    while (i < v.size()) {
        if (v[i] != '-' && v[i] != '_') return false;
        std::size_t j = ++i;
        while (j < v.size() && std::isalnum(static_cast<unsigned char>(v[j]))) ++j;
        if (j - i < 2 || j - i > 8) return false;
        i = j;
    }
    return true;
}

// The cut is made on the raw bytes before engine::printable sees them, so a long bad value cannot
// flood a message: 61 bytes become the first 60 and "...".
std::string quoted(const std::string& v) {
    constexpr std::size_t kShown = 60;
    std::string shown = engine::printable(v.size() > kShown ? v.substr(0, kShown) + "..." : v);
    return "'" + shown + "'";
}

// Collects one file's problems up to the limit and counts the others. The closing count is written
// by the destructor, so with 23 problems the list gets 20 lines and then "3 more problems not
// told". It keeps references, so the list and the name must outlive it.
class ProblemList {
  public:
    ProblemList(std::vector<std::string>& out, const std::string& name) : out_(out), name_(name) {}
    ~ProblemList() {
        if (untold_ > 0)
            out_.push_back(name_ + ": " + std::to_string(untold_) + " more problems not told");
    }
    void add(std::size_t line, const std::string& why) {
        if (told_ == kMostProblemsTold) {
            ++untold_;
            return;
        }
        ++told_;
        out_.push_back(name_ + " line " + std::to_string(line) + ": " + why);
    }

  private:
    std::vector<std::string>& out_;
    const std::string& name_;
    int told_ = 0;
    int untold_ = 0;
};

// True means that nothing is wrong, not that a value was set. The variable's name is passed on as
// the source, for Settings::from.
bool environmentValue(Settings& s, const std::string& key, const char* raw, std::string& error) {
    if (!raw || !*raw) return true;  // unset or empty: says nothing
    std::string why;
    const std::string variable = settingVariable(key);
    if (applySetting(s, key, raw, variable, why)) return true;
    error = variable + ": " + why;
    return false;
}

}  // namespace

const std::vector<std::string>& settingKeys() {
    // Built on the first call and kept for the whole run, so callers may hold the reference. A new
    // key also needs a Key value at the same position, a case in both switches and one more entry
    // in Settings::from.
    static const std::vector<std::string> keys = {"kiosk", "fullscreen",   "store",
                                                  "video", "music-volume", "effects-volume",
                                                  "mute",  "language",     "store-url"};
    return keys;
}

// For example, "music-volume" gives TINYSTAGE_MUSIC_VOLUME.
std::string settingVariable(const std::string& key) {
    std::string v = "TINYSTAGE_";
    for (char c : key) v += c == '-' ? '_' : static_cast<char>(std::toupper(c));
    return v;
}

bool applySetting(Settings& s, const std::string& key, const std::string& value,
                  const std::string& from, std::string& why) {
    // Each case parses into a local and assigns only after the check, and the source is recorded
    // last, so a refused value leaves both the setting and its origin as they were.
    const int k = keyIndex(key);
    if (k < 0) {
        why = "unknown key " + quoted(key);
        return false;
    }
    const std::string& name = settingKeys()[static_cast<std::size_t>(k)];
    // Fills in the reason and returns false, so that a case can refuse with a single return. It
    // names the key as settingKeys() spells it, not as the user typed it.
    auto bad = [&](const char* expected) {
        why = name + ": expected " + expected + ": " + quoted(value);
        return false;
    };
    switch (k) {
        case kKiosk:
        case kFullscreen:
        case kMute: {
            bool b = false;
            if (!parseBool(value, b)) return bad("yes or no");
            (k == kKiosk ? s.kiosk : k == kFullscreen ? s.fullscreen : s.mute) = b;
            break;
        }
        case kStore: {
            const std::string v = lower(value);
            if (v != "open" && v != "off") return bad("open or off");
            s.storeOpen = v == "open";
            break;
        }
        case kVideo: {
            const std::string v = lower(value);
            if (v != "on" && v != "off") return bad("on or off");
            s.videoOn = v == "on";
            break;
        }
        case kMusicVolume:
        case kEffectsVolume: {
            int v = 0;
            if (!parsePercent(value, v)) return bad("a whole number from 0 to 100");
            (k == kMusicVolume ? s.musicVolume : s.effectsVolume) = v;
            break;
        }
        case kLanguage:
            if (!isLanguageCode(value)) return bad("a language code such as en or pt-BR");
            s.language = value;
            break;
        case kStoreUrl:
            if (!engine::sdl::isWebAddress(value)) return bad("an http:// or https:// address");
            s.storeUrl = value;
            break;
        default:
            break;
    }
    s.from[static_cast<std::size_t>(k)] = from;
    return true;
}

// An unset language or store address is shown as what stands in for it: words for the language,
// the address of a fresh AppSettings for the store.
std::string settingValue(const Settings& s, const std::string& key) {
    auto yes = [](bool b) { return std::string(b ? "yes" : "no"); };
    switch (keyIndex(key)) {
        case kKiosk:
            return yes(s.kiosk);
        case kFullscreen:
            return yes(s.fullscreen);
        case kStore:
            return s.storeOpen ? "open" : "off";
        case kVideo:
            return s.videoOn ? "on" : "off";
        case kMusicVolume:
            return std::to_string(s.musicVolume);
        case kEffectsVolume:
            return std::to_string(s.effectsVolume);
        case kMute:
            return yes(s.mute);
        case kLanguage:
            return s.language.empty() ? "the system's" : s.language;
        case kStoreUrl:
            return s.storeUrl.empty() ? AppSettings{}.storeUrl : s.storeUrl;
        default:
            return {};
    }
}

void readSettingsText(const std::string& text, const std::string& name, Settings& settings,
                      std::vector<std::string>& problems) {
    // Tested before any line is applied, so a binary file changes no setting at all.
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
        const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(nul), '\n');
        problems.push_back(name + ": a binary file (a zero byte on line " + std::to_string(line) +
                           "), not read");
        return;
    }
    // Created after the binary check and destroyed on leaving the function, which is when the
    // count of untold problems is added, behind the told ones.
    ProblemList told(problems, name);
    std::size_t lineNo = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        ++lineNo;
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::size_t length = end - at;
        const std::size_t start = at;
        // Moved on before the checks below, so that each `continue` goes to the next line. Without
        // a final newline it ends one past the size, which also stops the loop.
        at = end + 1;
        if (length > kMostLineBytes) {
            told.add(lineNo, "longer than " + std::to_string(kMostLineBytes) + " bytes, not read");
            continue;
        }
        std::string line = text.substr(start, length);
        // Takes off the carriage return of a CRLF line end, which the control character test below
        // would otherwise refuse.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = trim(line);
        // A '#' starts a comment only at the beginning of a line. In "mute = yes # night" the
        // value is "yes # night", which is refused.
        if (line.empty() || line[0] == '#') continue;
        // Compared as unsigned char, so that the bytes of UTF-8 letters, all above 127, do not
        // count as control characters.
        if (std::any_of(line.begin(), line.end(),
                        [](unsigned char c) { return c < ' ' && c != '\t'; })) {
            told.add(lineNo, "control characters in " + quoted(line));
            continue;
        }
        // Split at the first '=', so a value may itself hold one, as a store address with a query
        // does.
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            told.add(lineNo, "expected key = value: " + quoted(line));
            continue;
        }
        const std::string key = trim(line.substr(0, eq));
        std::string value = trim(line.substr(eq + 1));
        // One matching pair of quotes is taken off, after trimming, so blanks inside them stay.
        // The size test stops a lone quote from being matched with itself.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        std::string why;
        // A key given twice takes the later line's value, and its origin then names that line.
        if (!applySetting(settings, key, value, name + " line " + std::to_string(lineNo), why))
            told.add(lineNo, why);
    }
}

void readSettingsFile(const std::string& path, Settings& settings, bool& found,
                      std::vector<std::string>& problems) {
    found = false;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        // ENOENT and ENOTDIR mean there is no such file. Other failures, such as a folder that may
        // not be entered, count as found, so the report does not say "not there".
        if (errno != ENOENT && errno != ENOTDIR) {
            found = true;
            problems.push_back(path + ": cannot be read: " + std::strerror(errno));
        }
        return;
    }
    found = true;
    if (S_ISDIR(st.st_mode)) {
        problems.push_back(path + ": a folder, not a settings file");
        return;
    }
    if (S_ISFIFO(st.st_mode)) {
        problems.push_back(path + ": a FIFO, not a settings file, not read");
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        problems.push_back(path + ": not a plain file, not read");
        return;
    }
    // Not blocking even if the file was swapped for a FIFO since it was looked at.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        problems.push_back(path + ": cannot be read: " + std::strerror(errno));
        return;
    }
    // Looks at the open descriptor rather than the path, so what is checked here is the very file
    // that is read below.
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        close(fd);
        problems.push_back(path + ": not a plain file, not read");
        return;
    }
    std::string text;
    char buffer[65536];
    bool cut = false;
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // A signal arrived before any data did; the read is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            problems.push_back(path + ": cannot be read: " + std::strerror(errno));
            close(fd);
            // What was read so far is dropped, so a file that fails halfway applies none of its
            // lines.
            return;
        }
        if (n == 0) break;
        // The text never grows past the limit, so this cannot wrap. A file of exactly 16 MiB
        // leaves no room, but the next read returns 0 and it is not reported as cut.
        const std::size_t room = kMostFileBytes - text.size();
        text.append(buffer, std::min(room, static_cast<std::size_t>(n)));
        if (static_cast<std::size_t>(n) > room) {
            cut = true;
            break;
        }
    }
    close(fd);
    if (cut) {
        problems.push_back(path + ": longer than " + std::to_string(kMostFileBytes >> 20) +
                           " MiB: the rest is not read");
        // The line the limit cut through is not read either.
        const std::size_t lastLine = text.rfind('\n');
        // Cuts back to the last newline, so half a line cannot pass for a shorter valid value.
        // With no newline at all nothing is left to apply.
        text.resize(lastLine == std::string::npos ? 0 : lastLine);
    }
    readSettingsText(text, path, settings, problems);
}

SettingsFiles settingsFiles(const std::function<const char*(const char*)>& getenv) {
    SettingsFiles f;
    const char* system = getenv("TINYSTAGE_SYSTEM_SETTINGS");
    // Copied into a string before the next lookup, since a later getenv call may reuse the storage
    // it returned.
    f.system = system && *system ? system : "/etc/tinystage/tinystage.conf";
    // A relative XDG_CONFIG_HOME is to be ignored.
    if (const char* config = getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
        f.user = std::string(config) + "/tinystage/tinystage.conf";
    } else if (const char* home = getenv("HOME"); home && *home) {
        f.user = std::string(home) + "/.config/tinystage/tinystage.conf";
    }
    // With neither an absolute XDG_CONFIG_HOME nor a HOME, `user` stays empty and resolveSettings
    // skips it.
    return f;
}

bool resolveSettings(const SettingsFiles& files, bool withFiles,
                     const std::function<const char*(const char*)>& getenv,
                     const std::vector<CommandLineSetting>& commandLine, Settings& out,
                     std::vector<std::string>& problems, std::string& error,
                     SettingsReport* report) {
    // Starts from the defaults, so nothing that `out` held before the call survives.
    out = Settings{};
    if (withFiles) {
        for (const std::string& path : {files.system, files.user}) {
            if (path.empty()) continue;
            bool found = false;
            // The list is shared by both files and may already hold lines, so only its growth
            // during this read tells whether this file had problems.
            const std::size_t before = problems.size();
            readSettingsFile(path, out, found, problems);
            if (report)
                report->files.emplace_back(path, !found ? "not there"
                                                 : problems.size() == before
                                                     ? "read"
                                                     : "read, with problems");
        }
    }
    for (const std::string& key : settingKeys()) {
        // Stops at the first bad variable. By then `out` already holds the files' values and those
        // of earlier keys, so after a false result it is only partly filled.
        if (!environmentValue(out, key, getenv(settingVariable(key).c_str()), error)) return false;
    }
    // Applied in the order given, so of two options for the same key the later one wins.
    for (const CommandLineSetting& c : commandLine) {
        std::string why;
        if (!applySetting(out, c.key, c.value, c.option, why)) {
            error = c.option + ": " + why;
            return false;
        }
    }
    return true;
}

std::string describeSettings(const Settings& settings, const SettingsReport& report) {
    std::string text;
    for (const auto& [path, found] : report.files) text += "# " + path + " (" + found + ")\n";
    const auto& keys = settingKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::string line = keys[i] + " = " + settingValue(settings, keys[i]);
        // Pads to 40 columns so that the origins line up: "mute = yes" has 10 characters and gets
        // 30 spaces. A longer line still gets one space before the '#'.
        line.resize(std::max<std::size_t>(line.size() + 1, 40), ' ');
        text += line + "# " + settings.from[i] + "\n";
    }
    return text;
}
