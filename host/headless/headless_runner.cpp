#include "host/common/headless_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "engine/backends/files/folder_files.h"
#include "engine/backends/recording/audio.h"
#include "engine/backends/recording/host.h"
#include "engine/backends/recording/platform.h"
#include "engine/backends/recording/scene_dump.h"
#include "engine/backends/recording/script.h"
#include "engine/backends/recording/trace_writer.h"
#include "engine/backends/sdl/screenshot.h"
#include "engine/core/engine.h"
#include "engine/core/frame.h"
#include "engine/core/language.h"
#include "engine/core/text.h"
#include "host/common/desktop_paths.h"
#include "host/common/start.h"
#include "host/headless/monkey.h"
#include "host/headless/output_folder.h"

namespace {

// Script times and frame times are both decimal fractions in binary; this keeps a line written
// for 1.05 s on the frame that shows 1.05 s.
constexpr double kDueSlack = 1e-9;
constexpr std::size_t kCallsKept = 64;

// The largest script read, judged from its size before it is read: four million taps, far past
// any bug report or soak.
constexpr std::size_t kMaxScriptBytes = std::size_t{64} << 20;

// What a path that is not a plain file is, for the line that refuses it.
const char* kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISDIR(mode)) return "a folder";
    return "not a plain file";
}

// Opens `path` for `flags` only if it is a plain file, without waiting on it: a FIFO with no
// writer, a terminal or a device could block the open or never end. -1 with the reason in `why`.
int openPlainFile(const std::string& path, int flags, std::string& why) {
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    struct stat st {};
    if (fd < 0) {
        // A FIFO opened to write with no reader says ENXIO rather than wait: say what it is.
        why = ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) ? kindOf(st.st_mode)
                                                                     : std::strerror(errno);
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = ::fstat(fd, &st) == 0 ? kindOf(st.st_mode) : std::strerror(errno);
        ::close(fd);
        return -1;
    }
    // Plain reads and writes from here on block as a file's do.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool readScript(const std::string& path, std::string& out, std::string& why) {
    const int fd = openPlainFile(path, O_RDONLY, why);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && static_cast<std::uintmax_t>(st.st_size) > kMaxScriptBytes) {
        why = "larger than 64 MiB (" + std::to_string(st.st_size) + " bytes)";
        ok = false;
    }
    out.clear();
    if (ok) {
        try {
            out.reserve(static_cast<std::size_t>(st.st_size));
            char buf[1 << 16];
            for (;;) {
                const ssize_t n = ::read(fd, buf, sizeof buf);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    why = std::strerror(errno);
                    ok = false;
                    break;
                }
                if (n == 0) break;
                out.append(buf, static_cast<std::size_t>(n));
                // A file that grows while it is read.
                if (out.size() > kMaxScriptBytes) {
                    why = "larger than 64 MiB";
                    ok = false;
                    break;
                }
            }
        } catch (const std::bad_alloc&) {
            why = "out of memory";
            ok = false;
        }
    }
    ::close(fd);
    if (!ok) out.clear();
    return ok;
}

// Every terminating signal a process can catch ends a run after the frame under way, with its
// trace and the monkey's report and replay script written as at any other end: a closed terminal
// (HUP), a reader of the trace that went away (PIPE), a timeout's alarm, a stray USR1.
volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void onStopSignal(int sig) {
    if (!gStopSignal) gStopSignal = sig;
}

constexpr struct {
    int number;
    const char* name;
} kStopSignals[] = {{SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},   {SIGQUIT, "SIGQUIT"},
                    {SIGPIPE, "SIGPIPE"}, {SIGALRM, "SIGALRM"}, {SIGTERM, "SIGTERM"},
                    {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"}};
constexpr std::size_t kStopSignalCount = std::size(kStopSignals);

const char* signalName(int sig) {
    for (const auto& s : kStopSignals)
        if (s.number == sig) return s.name;
    return "a signal";
}

struct StopSignals {
    struct sigaction previous[kStopSignalCount] {};
    StopSignals() {
        gStopSignal = 0;
        struct sigaction sa {};
        sa.sa_handler = onStopSignal;
        sigemptyset(&sa.sa_mask);
        for (std::size_t i = 0; i < kStopSignalCount; ++i)
            sigaction(kStopSignals[i].number, &sa, &previous[i]);
    }
    ~StopSignals() {
        for (std::size_t i = 0; i < kStopSignalCount; ++i)
            sigaction(kStopSignals[i].number, &previous[i], nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
};

// The trace's bytes on their way to its file, written whole lines at a time: a line is written
// entirely or not at all. When a write fails (a full disk), a plain file is cut back to the end of
// its last whole line and nothing more is written; error() says why.
class LineSink final : public std::streambuf {
  public:
    explicit LineSink(int fd) : fd_(fd) {}
    ~LineSink() override { sync(); }
    LineSink(const LineSink&) = delete;
    LineSink& operator=(const LineSink&) = delete;

    int error() const { return error_; }

  protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (error_) return n;  // dropped: the trace ends at its last whole line
        pending_.append(s, static_cast<std::size_t>(n));
        if (pending_.size() >= kBatch) writeWholeLines();
        return n;
    }
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) {
            const char ch = traits_type::to_char_type(c);
            xsputn(&ch, 1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override {
        writeWholeLines();
        return error_ ? -1 : 0;
    }

  private:
    static constexpr std::size_t kBatch = 64 * 1024;
    void writeWholeLines() {
        if (error_) return;
        const std::size_t end = pending_.rfind('\n');
        if (end == std::string::npos) return;
        const std::size_t size = end + 1;
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(fd_, pending_.data() + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error_ = n < 0 ? errno : ENOSPC;
                // The part of a line that got out is taken back, where the file can be cut.
                const std::size_t lastLine = done > 0 ? pending_.rfind('\n', done - 1) : 0;
                const off_t whole =
                    committed_ + static_cast<off_t>(
                                     lastLine == std::string::npos || done == 0 ? 0 : lastLine + 1);
                struct stat st {};
                if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > whole &&
                    ::ftruncate(fd_, whole) != 0)
                    error_ = errno;
                return;
            }
            done += static_cast<std::size_t>(n);
        }
        committed_ += static_cast<off_t>(size);
        pending_.erase(0, size);
    }

    int fd_;
    int error_ = 0;
    off_t committed_ = 0;  // bytes of whole lines written
    std::string pending_;
};

// The trace's destination: standard output, or a plain file opened here.
struct TraceFile {
    int fd = -1;
    bool owned = false;
    std::unique_ptr<LineSink> sink;
    std::unique_ptr<std::ostream> stream;
    ~TraceFile() { close(); }
    bool open(int f, bool own) {
        fd = f;
        owned = own;
        sink = std::make_unique<LineSink>(fd);
        stream = std::make_unique<std::ostream>(sink.get());
        return true;
    }
    // The reason the trace could not be written whole, or 0.
    int close() {
        if (fd < 0) return 0;
        if (stream) stream->flush();
        int error = sink ? sink->error() : 0;
        stream.reset();
        sink.reset();
        if (owned && ::close(fd) != 0 && !error) error = errno;
        fd = -1;
        return error;
    }
};

// Screenshots and dumps of the frame just drawn; false when one could not be written.
bool capture(engine::Engine& eng, const engine::RecordingPlatform& platform,
             const OutputFolder& output, double now, const HeadlessBackends& backends) {
    bool ok = true;
    for (const engine::ScriptCommand& cmd : platform.captures()) {
        const bool shot = cmd.verb == engine::ScriptCommand::Verb::Screenshot;
        std::string why;
        bool written = false;
        if (shot && backends.screenshot) {
            written = backends.screenshot(eng.stage().drawList(), cmd.path);
        } else if (shot) {
            std::vector<std::uint8_t> png;
            written =
                engine::sdl::renderToPng(eng.stage().drawList(), png) &&
                output.write(
                    cmd.path,
                    std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), why);
        } else {
            written =
                output.write(cmd.path, engine::dumpScene(eng.stage().runningScene(), now), why);
        }
        if (!written) {
            std::fprintf(stderr, "tinystage: script:%lld: cannot write the %s '%s'%s%s\n",
                         static_cast<long long>(cmd.line), shot ? "screenshot" : "dump",
                         engine::printable(cmd.path).c_str(), why.empty() ? "" : ": ",
                         engine::printable(why).c_str());
            ok = false;
        }
    }
    return ok;
}

// The first dump or screenshot line of a checked script whose name may not be written: a script
// received from someone must not replace a user's file, so such a script is refused before it
// runs, with nothing written.
std::optional<engine::ScriptError> checkOutputNames(std::string_view text,
                                                    const OutputFolder& output) {
    engine::ScriptLine number = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        const std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++number;
        if (line.find("screenshot") == std::string_view::npos &&
            line.find("dump") == std::string_view::npos)
            continue;
        std::optional<engine::ScriptCommand> cmd;
        if (engine::parseScriptLine(line, number, cmd) || !cmd || !cmd->afterDraw()) continue;
        if (const std::string why = output.refusal(cmd->path); !why.empty()) {
            return engine::ScriptError{number, "cannot write '" + engine::printable(cmd->path) +
                                                   "' in the output folder: " + why};
        }
    }
    return std::nullopt;
}

}  // namespace

int runHeadless(const Options& options, const HeadlessBackends& backends) {
    const StopSignals stopSignals;
    if (options.monkey && !options.script.empty()) {
        std::fputs("tinystage: --monkey makes its own input and takes no --script\n", stderr);
        return 2;
    }
    // Checked whole first, then played a line at a time: ten million taps cost their text alone.
    std::string text;
    std::size_t commands = 0;
    if (!options.script.empty()) {
        std::string why;
        if (!readScript(options.script, text, why)) {
            std::fprintf(stderr, "tinystage: --script: cannot read '%s': %s\n",
                         engine::printable(options.script).c_str(), why.c_str());
            return 2;
        }
        if (const auto error = engine::checkScript(text, &commands)) {
            std::fprintf(stderr, "%s\n", error->text().c_str());
            return 2;
        }
    }
    if (!options.until && commands == 0 && !options.monkey) {
        std::fputs("tinystage: --headless needs --until SECONDS or a --script with commands\n",
                   stderr);
        return 2;
    }
    const OutputFolder output(options.output);
    if (!output.ok()) {
        std::fprintf(stderr, "tinystage: --output: cannot open the folder '%s': %s\n",
                     engine::printable(output.folder()).c_str(), output.error().c_str());
        return 2;
    }
    if (const auto error = checkOutputNames(text, output)) {
        std::fprintf(stderr, "%s\n", error->text().c_str());
        return 2;
    }

    TraceFile traceFile;
    if (options.trace == "-") {
        std::fflush(stdout);
        traceFile.open(STDOUT_FILENO, false);
    } else if (!options.trace.empty()) {
        std::string why;
        const int fd = openPlainFile(options.trace, O_WRONLY | O_CREAT | O_TRUNC, why);
        if (fd < 0) {
            std::fprintf(stderr, "tinystage: --trace: cannot write '%s': %s\n",
                         engine::printable(options.trace).c_str(), why.c_str());
            return 2;
        }
        traceFile.open(fd, true);
    }
    std::optional<engine::TraceWriter> writer;
    if (traceFile.stream) writer.emplace(*traceFile.stream);

    // Declared before the engine, which must not outlive its backends.
    engine::RecordingAudioDevice recordingAudio;
    engine::AudioDevice& audio = backends.audio ? *backends.audio : recordingAudio;
    engine::RecordingHostBridge host;
    addGameHostMethods(host, true);
    const engine::Size frame = options.frame.value_or(engine::Size{1024, 768});
    engine::RecordingPlatform platform(frame);
    // The runner reads what happened from the trace: its backends remember only a few calls, so
    // an hour of monkey play costs no more memory than a minute.
    recordingAudio.setCallWindow(kCallsKept);
    host.setCallWindow(kCallsKept);
    platform.setCallWindow(kCallsKept);
    platform.play(engine::ScriptReader(std::move(text)));
    engine::FolderFileAccess folder(options.assets.empty() ? findAssetsFolder(options)
                                                           : options.assets);
    const engine::LanguageChoice language = engine::chooseLanguage(
        options.language, [](const char* variable) { return std::getenv(variable); });
    engine::LanguageFileAccess files(backends.files ? *backends.files : folder, language.code);
    engine::Engine eng(
        engine::Backends{nullptr, &audio, &host, writer ? &*writer : nullptr, &platform, &files});
    if (!language.note.empty()) eng.log().write("language", language.note);
    eng.random().seed(options.seed);
    if (options.pictureBudget) eng.images().setBudget(*options.pictureBudget);
    eng.images().setDense(backends.densePictures);
    if (options.soundBudget) audio.setDecodeBudget(*options.soundBudget);

    applySettings(options);
    std::unique_ptr<GameApp> app = startGame(eng, frame);

    // The runner's clock keeps going while the game's loop is stopped (in the background), so
    // script times and the trace's times are always time since launch.
    std::optional<Monkey> monkey;
    if (options.monkey) monkey.emplace(*options.monkey, options.seed, output);
    std::vector<engine::ScriptCommand> monkeyInput;
    bool faulted = false;
    const auto wallStart = std::chrono::steady_clock::now();
    double last = 0;
    engine::Stage& stage = eng.stage();
    bool written = true;
    // No run goes past the scripts' bound, the monkey's included.
    const double until =
        std::min(options.until.value_or(engine::kMaxScriptSeconds), engine::kMaxScriptSeconds);
    int stoppedBy = 0;
    for (long k = 1;; ++k) {
        const double now = static_cast<double>(k) / engine::kFramesPerSecond;
        if (now > until + kDueSlack) break;
        if (gStopSignal) {
            stoppedBy = gStopSignal;
            break;
        }
        if (writer) writer->setTime(now);
        last = now;
        platform.setNow(now);
        if (monkey) {
            monkeyInput.clear();
            monkey->nextInputs(eng, now, monkeyInput);
            for (engine::ScriptCommand& cmd : monkeyInput) platform.feed(std::move(cmd));
        }
        engine::stepFrame(eng);
        written = capture(eng, platform, output, now, backends) && written;
        if (monkey && !monkey->checkFrame(eng, now)) {
            faulted = true;
            break;
        }
        if (platform.quitRequested() || stage.hasEnded()) break;
        // Without --until the run lasts as long as the script has something to do; the monkey's
        // lasts until its events are sent, or to --until if that comes first.
        if (monkey ? monkey->done() && platform.finished() : !options.until && platform.finished())
            break;
    }
    if (stoppedBy)
        std::fprintf(stderr, "tinystage: stopped by %s at %.3f s\n", signalName(stoppedBy), last);
    if (monkey) {
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
        if (stoppedBy) monkey->interrupted(last, signalName(stoppedBy));
        // Standard output may be carrying the trace.
        monkey->report(options.trace == "-" ? stderr : stdout, last, wall.count());
        monkey->writeRequestedScript();
    }

    eng.setTraceSink(nullptr);
    eng.setApplication(nullptr);
    if (writer) writer->flush();
    if (const int error = traceFile.close()) {
        std::fprintf(
            stderr, "tinystage: --trace: cannot write '%s': %s (it ends at its last whole line)\n",
            options.trace == "-" ? "standard output" : engine::printable(options.trace).c_str(),
            std::strerror(error));
        written = false;
    }
    if (!written) std::fputs("tinystage: some output could not be written\n", stderr);
    if (faulted) return Monkey::kFaultStatus;
    // As a shell reports a program the signal ended.
    if (stoppedBy) return 128 + stoppedBy;
    return written ? 0 : 1;
}
