// The settings a parent sets once: built-in defaults, then the system's file, then the user's
// file, then the environment, then the command line, each over the one before. One reader serves
// the desktop player and the browser build (whose settings.json and query give the same keys).
#pragma once

#include <functional>
#include <string>
#include <vector>

// The settings in force. Volumes are percentages, 0 to 100.
struct Settings {
    bool kiosk = false;
    bool fullscreen = false;
    bool storeOpen = true;  // store = open | off: whether more apps opens the store page
    bool videoOn = true;    // video = on | off
    int musicVolume = 100;
    int effectsVolume = 100;
    bool mute = false;
    // A language code as given ("en", "pt-BR"); the language choice itself is made from it.
    // Empty: the system's (its locale), else English.
    std::string language;
    std::string storeUrl;  // empty: the game's own store page

    // Where each key's value came from ("default", "/etc/tinystage/tinystage.conf line 4",
    // "TINYSTAGE_KIOSK", "--kiosk"), by key, in the order of settingKeys().
    std::vector<std::string> from = std::vector<std::string>(9, "default");
};

// The keys, in the order the help, the manual page and --print-settings list them.
const std::vector<std::string>& settingKeys();

// Sets `key` from a value as written in a file or on the command line; false with a one-line
// reason for an unknown key or a value it does not take (the settings are then unchanged).
bool applySetting(Settings& settings, const std::string& key, const std::string& value,
                  const std::string& from, std::string& why);

// A key's value in force, as a file would write it.
std::string settingValue(const Settings& settings, const std::string& key);

// The environment variable for a key: TINYSTAGE_ and the key in capitals with '_' for '-'.
std::string settingVariable(const std::string& key);

// Reads one settings file over `settings`. A missing file is no file (`found` false, nothing
// said); anything else wrong (a folder, a FIFO, a binary file, unreadable, a line too long, an
// unknown key, a bad value) is a line in `problems` naming the file and line, and the rest still
// applies. Never blocks: a FIFO or device is refused without being opened for reading.
void readSettingsFile(const std::string& path, Settings& settings, bool& found,
                      std::vector<std::string>& problems);
// The same from text already read (the browser's settings.json is turned into this form).
void readSettingsText(const std::string& text, const std::string& name, Settings& settings,
                      std::vector<std::string>& problems);

// Where the files are read from: the system's, and the user's under $XDG_CONFIG_HOME (or
// ~/.config). TINYSTAGE_SYSTEM_SETTINGS names another system file, for tests.
struct SettingsFiles {
    std::string system;
    std::string user;
};
SettingsFiles settingsFiles(const std::function<const char*(const char*)>& getenv);

// One key = value from the command line, with the option that gave it.
struct CommandLineSetting {
    std::string key;
    std::string value;
    std::string option;
};

// What was read, for --print-settings: each file, and "read", "not there" or "read, with
// problems".
struct SettingsReport {
    std::vector<std::pair<std::string, std::string>> files;
};

// Defaults, the files (unless `withFiles` is false: the headless runner's runs depend on their
// script alone), the environment, then the command line. A file's problems go to `problems` and
// are never a refusal; a bad environment value is a refusal like a bad option: false with the
// reason in `error`.
bool resolveSettings(const SettingsFiles& files, bool withFiles,
                     const std::function<const char*(const char*)>& getenv,
                     const std::vector<CommandLineSetting>& commandLine, Settings& out,
                     std::vector<std::string>& problems, std::string& error,
                     SettingsReport* report = nullptr);

// The settings in force and where each came from, one key a line.
std::string describeSettings(const Settings& settings, const SettingsReport& report);
