#include "host/desktop/headless_runner.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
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
#include "game/GameApp.h"
#include "game/HostCalls.h"
#include "game/globals.h"
#include "host/desktop/desktop_paths.h"
#include "host/desktop/monkey.h"

namespace {

// Script times and frame times are both decimal fractions in binary; this keeps a line written
// for 1.05 s on the frame that shows 1.05 s.
constexpr double kDueSlack = 1e-9;

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return false;
    out = text.str();
    return true;
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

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
bool capture(engine::Engine& eng, const engine::RecordingPlatform& platform, double now,
             const HeadlessBackends& backends) {
    bool ok = true;
    for (const engine::ScriptCommand* cmd : platform.captures()) {
        if (cmd->verb == engine::ScriptCommand::Verb::Screenshot) {
            const engine::DrawList& frame = eng.stage().drawList();
            if (!(backends.screenshot ? backends.screenshot(frame, cmd->path)
                                      : engine::sdl::renderToPng(frame, cmd->path))) {
                std::fprintf(stderr, "tinystage: script:%d: cannot write the screenshot '%s'\n",
                             cmd->line, cmd->path.c_str());
                ok = false;
            }
        } else if (!writeFile(cmd->path, engine::dumpScene(eng.stage().runningScene(), now))) {
            std::fprintf(stderr, "tinystage: script:%d: cannot write the dump '%s'\n", cmd->line,
                         cmd->path.c_str());
            ok = false;
        }
    }
    return ok;
}

}  // namespace

int runHeadless(const Options& options, const HeadlessBackends& backends) {
    if (options.monkey && !options.script.empty()) {
        std::fputs("tinystage: --monkey makes its own input and takes no --script\n", stderr);
        return 2;
    }
    engine::Script script;
    if (!options.script.empty()) {
        std::string text;
        if (!readFile(options.script, text)) {
            std::fprintf(stderr, "tinystage: --script: cannot read '%s'\n", options.script.c_str());
            return 2;
        }
        if (const auto error = engine::parseScript(text, script)) {
            std::fprintf(stderr, "%s\n", error->text().c_str());
            return 2;
        }
    }
    if (!options.until && script.commands.empty() && !options.monkey) {
        std::fputs("tinystage: --headless needs --until SECONDS or a --script with commands\n",
                   stderr);
        return 2;
    }

    TraceFile traceFile;
    if (options.trace == "-") {
        traceFile.file = stdout;
    } else if (!options.trace.empty()) {
        traceFile.file = std::fopen(options.trace.c_str(), "wb");
        traceFile.owned = true;
        if (!traceFile.file) {
            std::fprintf(stderr, "tinystage: --trace: cannot write '%s'\n", options.trace.c_str());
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
    platform.play(std::move(script.commands));
    engine::sdl::FolderFileAccess folder(options.assets.empty() ? findAssetsFolder(options)
                                                                : options.assets);
    engine::FileAccess& files = backends.files ? *backends.files : folder;
    engine::Engine eng(
        engine::Backends{nullptr, &audio, &host, writer ? &*writer : nullptr, &platform, &files});
    eng.random().seed(options.seed);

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
    if (options.monkey) monkey.emplace(*options.monkey, options.seed);
    std::vector<engine::ScriptCommand> monkeyInput;
    bool faulted = false;
    const auto wallStart = std::chrono::steady_clock::now();
    double last = 0;
    engine::Stage& stage = eng.stage();
    bool written = true;
    for (long k = 1;; ++k) {
        const double now = static_cast<double>(k) / engine::kFramesPerSecond;
        if (options.until && now > *options.until + kDueSlack) break;
        if (writer) writer->setTime(now);
        last = now;
        platform.setNow(now);
        if (monkey) {
            monkeyInput.clear();
            monkey->nextInputs(eng, now, monkeyInput);
            for (engine::ScriptCommand& cmd : monkeyInput) platform.feed(std::move(cmd));
        }
        engine::stepFrame(eng);
        written = capture(eng, platform, now, backends) && written;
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
    if (monkey) {
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallStart;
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
    return written ? 0 : 1;
}
