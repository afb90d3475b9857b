// The language a run speaks: chosen once at start, from the settings or the command line, else
// the system's locale, else English; and the file access that looks in that language's folder
// (lang/<code>/) before the English file of the same name.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/files.h"

namespace engine {

// English first: the language of the files under the game's own names.
inline constexpr std::string_view kEnglish = "en";
inline constexpr std::string_view kLanguages[] = {"en", "es", "fr", "it"};

struct LanguageChoice {
    std::string code;  // one of kLanguages
    std::string note;  // one line for the log when a value named a language not spoken, else ""
};

// The language code of a locale or language tag: "fr_CA.UTF-8", "fr-CA", "FR" and "fr" are "fr";
// "C" and "POSIX" (and an empty value) name none, so "".
std::string languageOfLocale(std::string_view value);

// `configured`: the settings' `language` value or --language (empty when neither gives one).
// Else the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty, read through
// `environment` (a getenv); a "C" or "POSIX" locale is English. A value that names a language the
// game does not speak gives English and a note saying so.
LanguageChoice chooseLanguage(std::string_view configured,
                              const std::function<const char*(const char*)>& environment);

// Reads name N as lang/<code>/N where the store has that, else as N. For English it is the store
// itself, name for name.
class LanguageFileAccess final : public FileAccess {
  public:
    LanguageFileAccess(FileAccess& inner, std::string_view code);
    const std::string& code() const { return code_; }

    bool read(const std::string& name, std::size_t maxBytes, Bytes& out, std::string& why) override;
    bool exists(const std::string& name) override { return inner_.exists(located(name)); }
    std::string located(const std::string& name) override;
    bool arriving(const std::string& name) override { return inner_.arriving(located(name)); }

  private:
    FileAccess& inner_;
    std::string code_;
    std::string folder_;  // "lang/<code>/", "" for English
    // Which names the language's folder has: asked once a name, since a store's files stay.
    std::map<std::string, bool, std::less<>> inFolder_;
};

}  // namespace engine
