#include "host/desktop/one_game.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <string>

#include "engine/backends/sdl/platform.h"

namespace {

// One lock for each of the user's displays: a user's one seat has one game, and tests that each
// start their own display run side by side.
std::string lockPath() {
    std::string display;
    for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        if (const char* d = std::getenv(name); d && *d) {
            display = d;
            break;
        }
    }
    if (display.empty()) return {};
    for (char& c : display) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
    }
    const std::string file = "tinystage-" + display + ".lock";
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        return std::string(runtime) + "/" + file;
    return "/tmp/tinystage-" + std::to_string(getuid()) + "-" + file.substr(10);
}

}  // namespace

OneGame::OneGame() : path_(lockPath()) {
    // Without a display no window opens, and the start says so: nothing to share. A browser's
    // page is its own game.
#if defined(__EMSCRIPTEN__)
    path_.clear();
#endif
    if (path_.empty()) return;
    // Never another user's file, nor one a link points to.
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    struct stat st {};
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
        close(fd_);
        fd_ = -1;
        return;
    }
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        first_ = false;
        return;
    }
    // A second start may ask before the window watches for the request; until then the request
    // is dropped rather than taken by the signal's default, which would end the game.
    std::signal(engine::sdl::raiseSignal(), SIG_IGN);
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd_, 0) == 0) {
        [[maybe_unused]] const ssize_t n = pwrite(fd_, pid.data(), pid.size(), 0);
    }
}

OneGame::~OneGame() {
    if (fd_ < 0) return;
    if (first_) {
        [[maybe_unused]] const int r = ftruncate(fd_, 0);
    }
    close(fd_);
}

long OneGame::bringRunningToFront() const {
    if (fd_ < 0 || first_) return 0;
    char text[32] = {};
    const ssize_t n = pread(fd_, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    // The lock is held, so the game that wrote its id is alive and still this user's.
    if (pid <= 1 || end == text) return 0;
    return kill(static_cast<pid_t>(pid), engine::sdl::raiseSignal()) == 0 ? pid : 0;
}
