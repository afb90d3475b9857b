/*
 * Picks the language a run speaks and steers file names to that language's folder. chooseLanguage
 * cuts a configured value or a locale variable down with languageOfLocale before comparing it with
 * kLanguages. LanguageFileAccess then passes names through located on their way to the inner
 * access, which it holds by reference and which must outlive it.
 */
#include "engine/core/language.h"

#include <algorithm>
#include <cctype>

namespace engine {

std::string languageOfLocale(std::string_view value) {
    // With no separator, find_first_of gives npos and substr takes the whole value.
    const std::size_t end = value.find_first_of("_-.@");
    std::string code(value.substr(0, end));
    // std::tolower is undefined for negative values, which a plain char above 0x7f can be.
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (code == "c" || code == "posix") return "";
    return code;
}

LanguageChoice chooseLanguage(std::string_view configured,
                              const std::function<const char*(const char*)>& environment) {
    std::string value(configured);
    std::string from = "as configured";
    // A configured "C" counts as a value, so it gives English without a look at the variables.
    if (value.empty() && environment) {
        for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* v = environment(variable);
            if (v && *v) {
                // The first non-empty variable settles it, spoken or not: LC_ALL=de with LANG=fr
                // gives English and a note.
                value = v;
                from = std::string("from ") + variable;
                break;
            }
        }
    }
    LanguageChoice choice{std::string(kEnglish), ""};
    const std::string code = languageOfLocale(value);
    if (code.empty()) return choice;
    if (std::find(std::begin(kLanguages), std::end(kLanguages), code) != std::end(kLanguages)) {
        choice.code = code;
        return choice;
    }
    std::string spoken;
    for (std::string_view l : kLanguages) spoken += (spoken.empty() ? "" : ", ") + std::string(l);
    std::string shown;
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        shown += (u < 0x20 || u >= 0x7f) ? '?' : c;
    }
    choice.note = "language '" + shown + "' (" + from + ") is not one the game speaks (" + spoken +
                  "): speaking English";
    return choice;
}

LanguageFileAccess::LanguageFileAccess(FileAccess& inner, std::string_view code)
    : inner_(inner),
      code_(code),
      folder_(code == kEnglish ? std::string() : "lang/" + std::string(code) + "/") {}

std::string LanguageFileAccess::located(const std::string& name) {
    if (folder_.empty() || !isAssetName(name)) return name;
    auto it = inFolder_.find(name);
    // A "no" is remembered as well as a "yes", so read, exists and arriving agree on one path for
    // a name.
    if (it == inFolder_.end()) it = inFolder_.emplace(name, inner_.exists(folder_ + name)).first;
    return it->second ? folder_ + name : name;
}

bool LanguageFileAccess::read(const std::string& name, std::size_t maxBytes, Bytes& out,
                              std::string& why) {
    return inner_.read(located(name), maxBytes, out, why);
}

}  // namespace engine
