/*
 * Replaces files so that a reader finds either the old content or the complete new one.
 * OutputFolder keeps its folder open as a descriptor and reaches everything from there with the
 * *at calls, so renaming the folder meanwhile does not redirect a write. Both writers check the
 * target, fill a new temporary file, close it and rename it over the target; on failure they
 * remove the temporary. The signal version takes ready-made names because it may not allocate.
 */
#include "host/desktop/output_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/core/files.h"

namespace {

// O_EXCL makes the open fail if the name exists, even as a link, so the bytes go into a file
// created by this call.
constexpr int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// Copies all of `source` from its start; needs no allocation.
bool copyAll(int source, int to) {
    char buf[16384];
    off_t at = 0;
    for (;;) {
        // pread takes its own offset and leaves the file position alone, so a source still being
        // written to can be copied midway. 20000 bytes arrive as at most 16384, then the rest,
        // then 0 for the end.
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
    // A missing target is fine, as it will be created; any other failure counts as a refusal.
    if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    // The vector in write() moves its elements when it grows; the source is set to -1 so that the
    // descriptor is not closed twice.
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
        // write may take fewer bytes than asked, so the loop goes on with the rest. A result of 0
        // counts as failure, or the loop might never end.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

OutputFolder::OutputFolder(const std::string& folder)
    : folder_(folder.empty() ? "." : folder),
      fd_(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

OutputFolder::~OutputFolder() {
    if (fd_ >= 0) ::close(fd_);
}

bool OutputFolder::write(const std::string& name, std::string_view bytes, std::string& why) const {
    return write(name, bytes, -1, why);
}

bool OutputFolder::write(const std::string& name, std::string_view head, int source,
                         std::string& why) const {
    if (fd_ < 0) {
        why = "cannot open the output folder '" + folder_ + "'";
        return false;
    }
    // The same shape as an asset name: relative, no empty, "." or ".." part, no control character.
    if (!engine::isAssetName(name)) {
        why = "not a path inside the output folder";
        return false;
    }
    // Down to the target's folder one part at a time, never through a link.
    std::vector<Fd> folders;
    int at = fd_;
    std::size_t start = 0;
    // For "a/b/c.txt" this opens "a", then "b" inside it, and leaves "c.txt" as the base name.
    // `at` only borrows its descriptor; `folders` keeps it open until the function returns.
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
    // For "a.txt" and process 42 the first try is ".a.txt.tmp-42-0". It sits beside the target
    // because rename cannot cross file systems.
    const std::string prefix = "." + base + ".tmp-" + std::to_string(::getpid()) + "-";
    std::string tmp;
    Fd out;
    for (int attempt = 0; attempt < 100 && out.fd < 0; ++attempt) {
        tmp = prefix + std::to_string(attempt);
        out.fd = ::openat(at, tmp.c_str(), kCreate, 0644);
        // Only a name already taken is worth another number; any other error would repeat.
        if (out.fd < 0 && errno != EEXIST) break;
    }
    if (out.fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    bool ok = writeAll(out.fd, head.data(), head.size()) && (source < 0 || copyAll(source, out.fd));
    if (!ok) why = std::strerror(errno);
    // close stands first so that it runs even after a failed write. Its own failure counts too,
    // since some file systems report write errors only then.
    ok = ::close(out.fd) == 0 && ok;
    out.fd = -1;
    if (ok && ::renameat(at, tmp.c_str(), at, base.c_str()) != 0) {
        why = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        if (why.empty()) why = "cannot write";
        ::unlinkat(at, tmp.c_str(), 0);
    }
    return ok;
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
