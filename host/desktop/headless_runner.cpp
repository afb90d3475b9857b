#include "host/desktop/headless_runner.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/backends/recording/audio.h"
#include "engine/backends/recording/host.h"
#include "engine/backends/recording/platform.h"
#include "engine/backends/recording/scene_dump.h"
#include "engine/backends/recording/script.h"
#include "engine/backends/recording/trace_writer.h"
#include "engine/backends/sdl/files.h"
#include "engine/backends/sdl/screenshot.h"
#include "engine/core/engine.h"
#include "engine/core/frame.h"
#include "engine/core/text.h"
#include "game/GameApp.h"
#include "game/HostCalls.h"
#include "game/globals.h"
#include "host/desktop/desktop_paths.h"
#include "host/desktop/monkey.h"
#include "host/desktop/output_folder.h"

namespace {

// Script times and frame times are both decimal fractions in binary; this keeps a line written
// for 1.05 s on the frame that shows 1.05 s.
constexpr double kDueSlack = 1e-9;
constexpr std::size_t kCallsKept = 64;

// The largest script read: ten million taps are about 160 MiB. Read in pieces so that a script
// named as /dev/zero or a pipe that never ends is refused rather than read for ever.
constexpr std::size_t kMaxScriptBytes = std::size_t{256} << 20;

bool readFile(const std::string& path, std::string& out, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot read";
        return false;
    }
    out.clear();
    // A plain file's size is known: room for it at once, rather than twice it while growing.
    std::error_code ec;
    if (const auto size = std::filesystem::file_size(path, ec); !ec && size <= kMaxScriptBytes)
        out.reserve(static_cast<std::size_t>(size));
    char buf[1 << 16];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        out.append(buf, static_cast<std::size_t>(in.gcount()));
        if (out.size() > kMaxScriptBytes) {
            why = "larger than 256 MiB";
            return false;
        }
    }
    if (in.bad()) {
        why = "cannot read";
        return false;
    }
    return true;
}

// SIGTERM and SIGINT end a run after the frame under way, with its trace and the monkey's report
// and replay script written as at any other end.
volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void onStopSignal(int sig) { gStopSignal = sig; }

struct StopSignals {
    static constexpr int kSignals[] = {SIGTERM, SIGINT};
    struct sigaction previous[2]{};
    StopSignals() {
        gStopSignal = 0;
        struct sigaction sa {};
        sa.sa_handler = onStopSignal;
        sigemptyset(&sa.sa_mask);
        for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &sa, &previous[i]);
    }
    ~StopSignals() {
        for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &previous[i], nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
};

// The trace's destination, closed at the end of the run (standard output is only flushed).
struct TraceFile {
    std::FILE* file = nullptr;
    bool owned = false;
    ~TraceFile() {
        if (owned && file) std::fclose(file);
    }
    bool close() {
        if (!file) return true;
        const bool ok = owned ? std::fclose(file) == 0 : std::fflush(file) == 0;
        file = nullptr;
        return ok;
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
        if (!readFile(options.script, text, why)) {
            std::fprintf(stderr, "tinystage: --script: %s '%s'\n", why.c_str(),
                         engine::printable(options.script).c_str());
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
        std::fprintf(stderr, "tinystage: --output: cannot open the folder '%s'\n",
                     engine::printable(output.folder()).c_str());
        return 2;
    }

    TraceFile traceFile;
    if (options.trace == "-") {
        traceFile.file = stdout;
    } else if (!options.trace.empty()) {
        traceFile.file = std::fopen(options.trace.c_str(), "wb");
        traceFile.owned = true;
        if (!traceFile.file) {
            std::fprintf(stderr, "tinystage: --trace: cannot write '%s'\n",
                         engine::printable(options.trace).c_str());
            return 2;
        }
    }
    std::optional<engine::TraceWriter> writer;
    if (traceFile.file) writer.emplace(traceFile.file);

    // Declared before the engine, which must not outlive its backends.
    engine::RecordingAudioDevice recordingAudio;
    engine::AudioDevice& audio = backends.audio ? *backends.audio : recordingAudio;
    engine::RecordingHostBridge host;
    for (const char* m : kHostMethods) host.addMethod(kHostActivityClass, m, kHostMethodSignature);
    const engine::Size frame = options.frame.value_or(engine::Size{1024, 768});
    engine::RecordingPlatform platform(frame);
    // The runner reads what happened from the trace: its backends remember only a few calls, so
    // an hour of monkey play costs no more memory than a minute.
    recordingAudio.setCallWindow(kCallsKept);
    host.setCallWindow(kCallsKept);
    platform.setCallWindow(kCallsKept);
    platform.play(engine::ScriptReader(std::move(text)));
    engine::sdl::FolderFileAccess folder(options.assets.empty() ? findAssetsFolder(options)
                                                                : options.assets);
    engine::FileAccess& files = backends.files ? *backends.files : folder;
    engine::Engine eng(
        engine::Backends{nullptr, &audio, &host, writer ? &*writer : nullptr, &platform, &files});
    eng.random().seed(options.seed);
    if (options.pictureBudget) eng.images().setBudget(*options.pictureBudget);
    eng.images().setDense(backends.densePictures);
    if (options.soundBudget) audio.setDecodeBudget(*options.soundBudget);

    resetGlobals();
    applySettings(options);
    std::unique_ptr<GameApp> app = launchGame(eng);
    eng.trace().emit(
        "launch", {{"frame", engine::JsonValue::array(
                                 {static_cast<int>(frame.width), static_cast<int>(frame.height)})},
                   {"i5_Width", static_cast<int>(i5_Width)}});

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
    if (stoppedBy) {
        std::fprintf(stderr, "tinystage: stopped by %s at %.3f s\n",
                     stoppedBy == SIGINT ? "SIGINT" : "SIGTERM", last);
    }
    if (monkey) {
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
        if (stoppedBy) monkey->interrupted(last, stoppedBy == SIGINT ? "SIGINT" : "SIGTERM");
        // Standard output may be carrying the trace.
        monkey->report(options.trace == "-" ? stderr : stdout, last, wall.count());
        monkey->writeRequestedScript();
    }

    eng.setTraceSink(nullptr);
    eng.setApplication(nullptr);
    if (writer) {
        writer->flush();
        written = writer->good() && written;
    }
    if (!traceFile.close()) written = false;
    if (!written) std::fputs("tinystage: some output could not be written\n", stderr);
    if (faulted) return Monkey::kFaultStatus;
    // As a shell reports a program the signal ended.
    if (stoppedBy) return 128 + stoppedBy;
    return written ? 0 : 1;
}
