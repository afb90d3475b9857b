// Start to first drawn frame, seen from outside as a family sees it: an X client that starts the
// program, notes every top-level window the X server maps and every window that goes away again,
// and waits for drawing (the DAMAGE extension) that leaves the last mapped window holding a
// picture rather than one flat colour. Prints one JSON object, then ends the program.
//
//   first_frame TIMEOUT_SECONDS PROGRAM [ARGS...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

double nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A window may go away between the event and the request about it; that is not a fault here.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// True when the window shows more than one colour.
bool holdsPicture(Display* dpy, Window w) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy, w, &a) || a.width <= 0 || a.height <= 0) return false;
    XImage* img = XGetImage(dpy, w, 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!img) return false;
    const unsigned long first = XGetPixel(img, 0, 0);
    bool varied = false;
    for (int y = 0; y < a.height && !varied; y += 3) {
        for (int x = 0; x < a.width; x += 3) {
            if (XGetPixel(img, x, y) != first) {
                varied = true;
                break;
            }
        }
    }
    XDestroyImage(img);
    return varied;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: first_frame TIMEOUT_SECONDS PROGRAM [ARGS...]\n");
        return 2;
    }
    const double timeoutMs = std::atof(argv[1]) * 1e3;
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "first_frame: no display\n");
        return 2;
    }
    int damageEvent = 0;
    int damageError = 0;
    if (!XDamageQueryExtension(dpy, &damageEvent, &damageError)) {
        std::fprintf(stderr, "first_frame: the X server has no DAMAGE extension\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);

    const double start = nowMs();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    struct Mapped {
        double ms;
        bool gone = false;
    };
    std::vector<std::pair<Window, Mapped>> maps;
    std::map<Window, Damage> damages;
    double firstFrame = -1;
    Window last = 0;
    while (firstFrame < 0 && nowMs() - start < timeoutMs) {
        if (!XPending(dpy)) {
            pollfd p{ConnectionNumber(dpy), POLLIN, 0};
            poll(&p, 1, 20);
            if (waitpid(child, nullptr, WNOHANG) == child) break;
            continue;
        }
        XEvent e;
        XNextEvent(dpy, &e);
        const double at = nowMs() - start;
        if (e.type == MapNotify && e.xmap.event == root) {
            maps.push_back({e.xmap.window, {at}});
            last = e.xmap.window;
            damages[last] = XDamageCreate(dpy, last, XDamageReportNonEmpty);
        } else if ((e.type == UnmapNotify && e.xunmap.event == root) ||
                   (e.type == DestroyNotify && e.xdestroywindow.event == root)) {
            const Window w = e.type == UnmapNotify ? e.xunmap.window : e.xdestroywindow.window;
            for (auto& [win, m] : maps)
                if (win == w) m.gone = true;
        } else if (e.type == damageEvent + XDamageNotify) {
            const auto* d = reinterpret_cast<XDamageNotifyEvent*>(&e);
            XDamageSubtract(dpy, d->damage, None, None);
            if (d->drawable == last && holdsPicture(dpy, last)) firstFrame = at;
        }
    }
    int before = 0;  // windows mapped before the last one, or gone since
    for (std::size_t i = 0; i < maps.size(); ++i)
        if (i + 1 < maps.size() || maps[i].second.gone) ++before;
    std::printf(
        "{\"first_frame_ms\":%.2f,\"windows_mapped\":%zu,\"windows_before_last\":%d,"
        "\"map_ms\":[",
        firstFrame, maps.size(), before);
    for (std::size_t i = 0; i < maps.size(); ++i)
        std::printf("%s%.2f", i ? "," : "", maps[i].second.ms);
    std::printf("]}\n");
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(dpy);
    return firstFrame >= 0 ? 0 : 1;
}
