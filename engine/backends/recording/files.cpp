/*
 * Serves reads from the map, refusing a bad name, an unknown one or an oversized file with `out`
 * left empty and the reason in `why`.
 */
#include "engine/backends/recording/files.h"

namespace engine {

bool MemoryFileAccess::read(const std::string& name, std::size_t maxBytes, Bytes& out,
                            std::string& why) {
    ++reads_;
    out.clear();
    if (!isAssetName(name)) {
        why = "not an asset name";
        return false;
    }
    const auto it = files_.find(name);
    if (it == files_.end()) {
        why = "no such asset";
        return false;
    }
    // Exactly maxBytes still passes.
    if (it->second.size() > maxBytes) {
        why = "larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    out = it->second;
    return true;
}

}  // namespace engine
