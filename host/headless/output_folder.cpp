#include "host/headless/output_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "engine/core/files.h"

namespace {

constexpr int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// Copies all of `source` from its start; needs no allocation.
bool copyAll(int source, int to) {
    char buf[16384];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(source, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!writeAll(to, buf, static_cast<std::size_t>(n))) return false;
        at += n;
    }
}

// Only a plain file (or nothing) may stand where the output goes: a link would be replaced
// rather than followed, but a FIFO or a device is someone else's.
bool replaceable(int folderFd, const char* name) {
    struct stat st {};
    if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

// Moves `from` to `to` in `folder` unless something is there already (EEXIST).
int renameNoReplace(int folder, const char* from, const char* to) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__) && defined(RENAME_NOREPLACE)
    if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
    // A file system without the flag: a new link fails just as well on a name that is taken.
    if (::linkat(folder, from, folder, to, 0) == 0) {
        ::unlinkat(folder, from, 0);
        return 0;
    }
    if (errno == EEXIST) return -1;
    // No links either (a browser's file store, which no one else writes to): looked at first.
    struct stat st {};
    if (::fstatat(folder, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::renameat(folder, from, folder, to);
}

bool dotPart(const std::string& name) {
    for (std::size_t at = 0;;) {
        if (at < name.size() && name[at] == '.') return true;
        const std::size_t slash = name.find('/', at);
        if (slash == std::string::npos) return false;
        at = slash + 1;
    }
}

struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(Fd&& other) noexcept : fd(other.fd) { other.fd = -1; }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd& operator=(Fd&&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

OutputFolder::OutputFolder(const std::string& folder) : folder_(folder.empty() ? "." : folder) {
    // "dir/" would follow a link named dir: the folder is opened by its own name.
    std::string path = folder_;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ >= 0) return;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        error_ = "a link, not a folder";
    else if (errno == ENOTDIR)
        error_ = "not a folder";
    else
        error_ = std::strerror(errno);
}

OutputFolder::~OutputFolder() {
    if (fd_ >= 0) ::close(fd_);
}

std::string OutputFolder::refusal(const std::string& name) const {
    // The same shape as an asset name: relative, no empty, "." or ".." part, no control character.
    if (!engine::isAssetName(name)) return "not a path inside the output folder";
    if (dotPart(name)) return "a name starting with a dot (a user's settings)";
    struct stat st {};
    if (fd_ >= 0 && ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        const auto it = made_.find(name);
        if (it == made_.end() || it->second.device != st.st_dev || it->second.inode != st.st_ino)
            return "it exists already, and only files this run wrote are replaced";
    }
    return {};
}

bool OutputFolder::write(const std::string& name, std::string_view bytes, std::string& why,
                         Replace replace) const {
    return write(name, bytes, -1, why, replace);
}

bool OutputFolder::write(const std::string& name, std::string_view head, int source,
                         std::string& why, Replace replace) const {
    if (fd_ < 0) {
        why = "cannot open the output folder '" + folder_ + "'";
        return false;
    }
    if (!engine::isAssetName(name)) {
        why = "not a path inside the output folder";
        return false;
    }
    if (dotPart(name)) {
        why = "a name starting with a dot (a user's settings)";
        return false;
    }
    // Down to the target's folder one part at a time, never through a link.
    std::vector<Fd> folders;
    int at = fd_;
    std::size_t start = 0;
    for (std::size_t slash; (slash = name.find('/', start)) != std::string::npos;
         start = slash + 1) {
        const std::string part = name.substr(start, slash - start);
        folders.emplace_back(
            ::openat(at, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (folders.back().fd < 0) {
            why = "no folder '" + name.substr(0, slash) + "' inside the output folder";
            return false;
        }
        at = folders.back().fd;
    }
    const std::string base = name.substr(start);
    if (!replaceable(at, base.c_str())) {
        why = "not a plain file";
        return false;
    }
    // Replaced only when this run wrote it (the same file still), or when any plain file may be.
    struct stat there {};
    bool exists = ::fstatat(at, base.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && replace == Replace::OwnOnly) {
        const auto it = made_.find(name);
        if (it == made_.end() || it->second.device != there.st_dev ||
            it->second.inode != there.st_ino) {
            why = "it exists already, and only files this run wrote are replaced";
            return false;
        }
    }
    const std::string prefix = "." + base + ".tmp-" + std::to_string(::getpid()) + "-";
    std::string tmp;
    Fd out;
    for (int attempt = 0; attempt < 100 && out.fd < 0; ++attempt) {
        tmp = prefix + std::to_string(attempt);
        out.fd = ::openat(at, tmp.c_str(), kCreate, 0644);
        if (out.fd < 0 && errno != EEXIST) break;
    }
    if (out.fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    bool ok = writeAll(out.fd, head.data(), head.size()) && (source < 0 || copyAll(source, out.fd));
    if (!ok) why = std::strerror(errno);
    ok = ::close(out.fd) == 0 && ok;
    out.fd = -1;
    struct stat made {};
    if (ok && ::fstatat(at, tmp.c_str(), &made, AT_SYMLINK_NOFOLLOW) != 0) ok = false;
    // A name that was free a moment ago is taken only if it still is.
    if (ok && (exists ? ::renameat(at, tmp.c_str(), at, base.c_str())
                      : renameNoReplace(at, tmp.c_str(), base.c_str())) != 0) {
        why = errno == EEXIST ? "it exists already, and only files this run wrote are replaced"
                              : std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        if (why.empty()) why = "cannot write";
        ::unlinkat(at, tmp.c_str(), 0);
        return false;
    }
    try {
        made_[name] = Made{made.st_dev, made.st_ino};
    } catch (const std::bad_alloc&) {
        // Written; only a later replacement of it would be refused.
    }
    return true;
}

bool writeFileFromSignal(int folderFd, const char* name, const char* tmpName, const char* head,
                         int source) {
    if (folderFd < 0 || !replaceable(folderFd, name)) return false;
    // A temporary file left by an earlier crash goes first (unlinking a link removes the link).
    ::unlinkat(folderFd, tmpName, 0);
    const int out = ::openat(folderFd, tmpName, kCreate, 0644);
    if (out < 0) return false;
    bool ok = writeAll(out, head, std::strlen(head)) && (source < 0 || copyAll(source, out));
    ok = ::close(out) == 0 && ok;
    if (ok) ok = ::renameat(folderFd, tmpName, folderFd, name) == 0;
    if (!ok) ::unlinkat(folderFd, tmpName, 0);
    return ok;
}
