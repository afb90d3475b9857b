/*
 * Gives stores a fallback existence check and tests asset names by their text alone.
 */
#include "engine/core/files.h"

namespace engine {

bool FileAccess::exists(const std::string& name) {
    Bytes bytes;
    std::string why;
    // An asset over this limit counts as absent.
    return read(name, kMaxSoundFileBytes, bytes, why);
}

bool isAssetName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '\\') return false;
    }
    std::size_t start = 0;
    // The <= lets a trailing slash yield an empty last part: for "a/", start reaches 2, the size,
    // and the name is refused.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace engine
