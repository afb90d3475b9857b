#include "engine/core/log.h"

#include <cstdio>

namespace engine {

void Log::write(std::string_view tag, std::string_view message) {
    if (sink_) {
        sink_(tag, message);
        return;
    }
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(tag.size()), tag.data(),
                 static_cast<int>(message.size()), message.data());
}

bool Log::writeOnce(std::string_view key, std::string_view tag, std::string_view message) {
    if (seen_.find(key) != seen_.end()) return false;
    seen_.emplace(key);
    write(tag, message);
    return true;
}

}  // namespace engine
