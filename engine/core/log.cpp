#include "engine/core/log.h"

#include <cstdio>
#include <string>

#include "engine/core/text.h"

namespace engine {

void Log::write(std::string_view tag, std::string_view message) {
    // Messages carry file names and script words: one line each, and nothing a terminal obeys.
    const std::string text = printable(message);
    if (sink_) {
        sink_(tag, text);
        return;
    }
    std::fprintf(stderr, "[%.*s] %s\n", static_cast<int>(tag.size()), tag.data(), text.c_str());
}

bool Log::writeOnce(std::string_view key, std::string_view tag, std::string_view message) {
    if (seen_.find(key) != seen_.end()) return false;
    seen_.emplace(key);
    write(tag, message);
    return true;
}

}  // namespace engine
