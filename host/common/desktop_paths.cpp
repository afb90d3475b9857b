#include "host/common/desktop_paths.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "engine/core/text.h"
#include "host/common/private_folder.h"

namespace {

// A folder the player may fall back to: never one another local user could have made.
bool isFolder(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_directory(p, ec) && isPrivateFolder(p.string());
}

// The folder of the running binary, the real one behind any link to it.
std::filesystem::path binaryFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path{} : exe.parent_path();
}

}  // namespace

std::vector<std::filesystem::path> assetFolderCandidates(const std::filesystem::path& binaryDir) {
    std::vector<std::filesystem::path> out;
    if (binaryDir.empty()) return out;
    out.push_back((binaryDir / TINYSTAGE_ASSETS_FROM_BINDIR).lexically_normal());
    std::ifstream in(binaryDir / kSourceAssetsFile);
    std::string line;
    // A link to the file, or a file another user could write, is not the build's own.
    std::error_code ec;
    if (in && std::getline(in, line) && !line.empty() &&
        !std::filesystem::is_symlink(binaryDir / kSourceAssetsFile, ec) &&
        isPrivateFolder(binaryDir.string())) {
        out.push_back((binaryDir / line).lexically_normal());
    }
    return out;
}

std::string findAssetsFolder(const Options& options) {
    if (!options.assets.empty()) return options.assets;
    if (const char* env = std::getenv("TINYSTAGE_ASSETS"); env && *env) return env;
    for (const std::filesystem::path& p : assetFolderCandidates(binaryFolder())) {
        if (isFolder(p)) return p.string();
    }
    return {};
}

std::string noAssetsFolderMessage() {
    std::string tried;
    for (const std::filesystem::path& p : assetFolderCandidates(binaryFolder())) {
        tried += (tried.empty() ? "" : ", ") + engine::printable(p.string());
    }
    if (tried.empty()) tried = "nowhere: the binary's own folder is unknown";
    return "tinystage: no asset folder found (looked in " + tried +
           "); name one with --assets DIR or $TINYSTAGE_ASSETS";
}
