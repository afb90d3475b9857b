/*
 * Holds downloaded assets in memory so that a read answers at once instead of waiting for the
 * network. A name the page lists counts as arriving until add() stores its bytes or lost() gives
 * it up. Reading an arriving asset fails but asks the page to hurry it, so the caller must read
 * again after add().
 */
#include "host/web/web_files.h"

#include <emscripten.h>

#include <cstdio>
#include <utility>

namespace {

// clang-format off
// The game wants `name` now: the page fetches it next (it never waits for it).
EM_JS(void, pageFetchSoon, (const char* name), {
    if (Module.fetchSoon) Module.fetchSoon(UTF8ToString(name));
});
EM_JS(int, pageListsAsset, (const char* name), {
    return Module.tinystageAssets && Module.tinystageAssets.has(UTF8ToString(name)) ? 1 : 0;
});
// clang-format on

}  // namespace

namespace web {

void WebFileAccess::add(const std::string& name, engine::Bytes bytes) {
    lost_.erase(name);
    files_[name] = std::move(bytes);
}

// A loss reported after the bytes came is ignored, while a later add() undoes a loss.
void WebFileAccess::lost(const std::string& name) {
    if (!has(name)) lost_.insert(name);
}

// True during the download too, so read() may still fail.
bool WebFileAccess::exists(const std::string& name) { return has(name) || arriving(name); }

bool WebFileAccess::arriving(const std::string& name) {
    return !has(name) && engine::isAssetName(name) && !lost_.count(name) &&
           pageListsAsset(name.c_str()) != 0;
}

bool WebFileAccess::read(const std::string& name, std::size_t maxBytes, engine::Bytes& out,
                         std::string& why) {
    out.clear();
    if (!engine::isAssetName(name)) {
        why = "not an asset name";
        return false;
    }
    const auto it = files_.find(name);
    if (it == files_.end()) {
        if (!arriving(name)) {
            why = "not in the page's asset store";
            return false;
        }
        why = "not downloaded yet";
        // Only the first insertion succeeds, so repeated reads log and hurry a name once.
        if (hurried_.insert(name).second) {
            std::fprintf(stderr, "tinystage: asset %s wanted before its download finished\n",
                         name.c_str());
            pageFetchSoon(name.c_str());
        }
        return false;
    }
    if (it->second.size() > maxBytes) {
        why = "larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    out = it->second;
    return true;
}

}  // namespace web
