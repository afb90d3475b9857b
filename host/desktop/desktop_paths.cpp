#include "host/desktop/desktop_paths.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "host/desktop/private_folder.h"

namespace {

// A folder the player may fall back to: never one another local user could have made.
bool isFolder(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_directory(p, ec) && isPrivateFolder(p.string());
}

std::filesystem::path executable() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path{} : exe;
}

#ifdef TINYSTAGE_SOURCE_ASSETS
// Whether this binary sits inside the folder it was built in (run as ./build/.../tinystage).
bool runFromBuildTree() {
    std::error_code ec;
    const std::filesystem::path exe = executable();
    if (exe.empty()) return false;
    const std::filesystem::path build = std::filesystem::weakly_canonical(TINYSTAGE_BUILD_DIR, ec);
    if (ec) return false;
    const auto [b, e] = std::mismatch(build.begin(), build.end(), exe.begin(), exe.end());
    return b == build.end();
}
#endif

}  // namespace

std::string findAssetsFolder(const Options& options) {
    if (!options.assets.empty()) return options.assets;
    if (const char* env = std::getenv("TINYSTAGE_ASSETS"); env && *env) return env;
#ifdef TINYSTAGE_SOURCE_ASSETS
    if (runFromBuildTree() && isFolder(TINYSTAGE_SOURCE_ASSETS)) return TINYSTAGE_SOURCE_ASSETS;
#endif
    // An installed tree that was moved (or copied out of a DESTDIR) keeps its layout.
    if (const std::filesystem::path exe = executable(); !exe.empty()) {
        const std::filesystem::path beside =
            (exe.parent_path() / TINYSTAGE_ASSETS_FROM_BINDIR).lexically_normal();
        if (isFolder(beside)) return beside.string();
    }
    return TINYSTAGE_INSTALLED_ASSETS;
}
