#include "engine/backends/files/folder_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

std::string resolved(const std::string& path) {
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

FolderFileAccess::FolderFileAccess(std::string folder)
    : folder_(std::move(folder)), realFolder_(resolved(folder_.empty() ? "." : folder_)) {}

bool FolderFileAccess::read(const std::string& name, std::size_t maxBytes, Bytes& out,
                            std::string& why) {
    out.clear();
    if (!isAssetName(name)) {
        why = "not an asset name";
        return false;
    }
    if (realFolder_.empty()) {
        why = "no asset folder";
        return false;
    }
    // A link inside the folder may lead to another file inside it, never out of it.
    const std::string path = resolved(realFolder_ + "/" + name);
    if (path.empty()) {
        why = std::strerror(errno);
        return false;
    }
    if (path.compare(0, realFolder_.size() + 1, realFolder_ + "/") != 0) {
        why = "outside the asset folder";
        return false;
    }
    // Non-blocking, so that opening a FIFO returns at once; it is then refused as not a file.
    Fd file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "not a plain file";
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        why = "larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(file.fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    // A file that shrank while it was read is taken as far as it went; one that grew, as it was.
    out.resize(got);
    if (got == 0 && st.st_size > 0) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

bool FolderFileAccess::exists(const std::string& name) {
    if (!isAssetName(name) || realFolder_.empty()) return false;
    const std::string path = resolved(realFolder_ + "/" + name);
    if (path.empty() || path.compare(0, realFolder_.size() + 1, realFolder_ + "/") != 0) {
        return false;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace engine
