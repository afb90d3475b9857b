#include "host/web/web_files.h"

#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

// The page's synchronous fetch of one asset: a malloc'ed copy of its bytes and their count, or
// null when the page could not get it.
// clang-format off
EM_JS(std::uint8_t*, fetchLate, (const char* name, std::size_t* size), {
    const bytes = Module.fetchLate ? Module.fetchLate(UTF8ToString(name)) : null;
    if (!bytes) return 0;
    const ptr = _malloc(bytes.length || 1);
    HEAPU8.set(bytes, ptr);
    HEAPU32[size >> 2] = bytes.length;
    return ptr;
});
EM_JS(int, pageListsAsset, (const char* name), {
    return Module.tinystageAssets && Module.tinystageAssets.has(UTF8ToString(name)) ? 1 : 0;
});
// clang-format on

}  // namespace

namespace web {

void WebFileAccess::add(const std::string& name, engine::Bytes bytes) {
    missing_.erase(name);
    files_[name] = std::move(bytes);
}

bool WebFileAccess::exists(const std::string& name) {
    return has(name) || (engine::isAssetName(name) && pageListsAsset(name.c_str()) != 0);
}

bool WebFileAccess::read(const std::string& name, std::size_t maxBytes, engine::Bytes& out,
                         std::string& why) {
    out.clear();
    if (!engine::isAssetName(name)) {
        why = "not an asset name";
        return false;
    }
    auto it = files_.find(name);
    if (it == files_.end()) {
        // Asked once: the game may ask again for a picture it could not have, and each ask
        // would wait on the network.
        if (missing_.count(name)) {
            why = "not in the page's asset store";
            return false;
        }
        std::size_t size = 0;
        std::uint8_t* bytes = fetchLate(name.c_str(), &size);
        if (!bytes) {
            missing_.insert(name);
            why = "not in the page's asset store";
            return false;
        }
        engine::Bytes got(bytes, bytes + size);
        std::free(bytes);
        it = files_.emplace(name, std::move(got)).first;
    }
    if (it->second.size() > maxBytes) {
        why = "larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    out = it->second;
    return true;
}

}  // namespace web
