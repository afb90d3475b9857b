// libFuzzer target: the runner's script reader must turn any bytes into either a refusal that
// names a line of the text, or commands a run can play: times in order, touches with ids of their
// own, finite coordinates. What it reads, written back out, must read back the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "engine/backends/recording/script.h"
#include "engine/core/files.h"

namespace {

using engine::ScriptCommand;

// Aborting makes libFuzzer keep the input that led here, and unlike assert it still works when
// NDEBUG is defined.
void check(bool ok) {
    if (!ok) std::abort();
}

// Seventeen significant digits bring a finite double back exactly, which lets same() compare with
// plain equality. The longest result, such as -1.7976931348623157e+308, has 24 characters and fits
// the buffer.
std::string number(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// The script's own form of a command, one line.
std::string lineOf(const ScriptCommand& cmd) {
    using Verb = ScriptCommand::Verb;
    std::string out = number(cmd.time) + " ";
    // Appends the verb and then an id, x and y for each touch, in the order the command holds
    // them.
    auto touches = [&](const char* verb) {
        out += verb;
        for (const engine::Touch& t : cmd.touches) {
            out += " " + std::to_string(t.id) + " " + number(t.location.x) + " " +
                   number(t.location.y);
        }
    };
    switch (cmd.verb) {
        case Verb::Tap:
            // A tap has no id in its text form. front() needs a touch to be there, which the
            // caller has checked before it asks for the line.
            out += "tap " + number(cmd.touches.front().location.x) + " " +
                   number(cmd.touches.front().location.y);
            break;
        case Verb::Touches:
            switch (cmd.phase) {
                case engine::TouchPhase::Began:
                    touches("began");
                    break;
                case engine::TouchPhase::Moved:
                    touches("moved");
                    break;
                case engine::TouchPhase::Ended:
                    touches("ended");
                    break;
                case engine::TouchPhase::Cancelled:
                    touches("cancelled");
                    break;
            }
            break;
        case Verb::Key:
            out += "key " + std::to_string(cmd.keyCode);
            break;
        case Verb::Background:
            out += "background";
            break;
        case Verb::Foreground:
            out += "foreground";
            break;
        case Verb::Screenshot:
            // The path goes out bare, without quotes or escapes. It reads back as one word because
            // the caller has already refused empty paths, blanks, line breaks and a leading '#'.
            out += "screenshot " + cmd.path;
            break;
        case Verb::Dump:
            out += "dump " + cmd.path;
            break;
        case Verb::Quit:
            out += "quit";
            break;
    }
    return out + "\n";
}

// Compares what the text form carries. The line number is left out because the rewritten script
// puts one command on each line, so a command may move to another line; the caller compares lines
// itself where they must agree.
bool same(const ScriptCommand& a, const ScriptCommand& b) {
    // Equal touch counts are settled here, so the loop below can index both lists with one
    // counter.
    if (a.time != b.time || a.verb != b.verb || a.keyCode != b.keyCode || a.path != b.path ||
        a.touches.size() != b.touches.size()) {
        return false;
    }
    // The phase is written out for touch commands alone, so for other verbs a difference would
    // mean nothing.
    if (a.verb == ScriptCommand::Verb::Touches && a.phase != b.phase) return false;
    for (std::size_t i = 0; i < a.touches.size(); ++i) {
        const engine::Touch& s = a.touches[i];
        const engine::Touch& t = b.touches[i];
        if (s.id != t.id || s.location.x != t.location.x || s.location.y != t.location.y)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int lines = 1;
    // Counts one more than the newlines: "a" has one line, and both "a\nb" and "a\n" have two.
    // This is the upper limit for the line numbers checked below.
    for (char c : text) lines += c == '\n';

    engine::Script script;
    script.commands.push_back({});  // a refusal must leave nothing behind
    const auto error = engine::parseScript(text, script);
    // The check the runner makes, keeping nothing, agrees with the whole read.
    std::size_t counted = 0;
    const auto checked = engine::checkScript(text, &counted);
    // Both must refuse or both accept. This comes first because the refusal branch reads the text
    // of both errors.
    check(checked.has_value() == error.has_value());
    if (error) {
        check(checked->text() == error->text());
        check(error->line >= 1 && error->line <= lines);
        check(!error->message.empty());
        check(error->text().rfind("script:" + std::to_string(error->line) + ": ", 0) == 0);
        // The placeholder command pushed before the read has to be gone as well.
        check(script.commands.empty());
        return 0;
    }

    check(counted == script.commands.size());
    // So do the commands the runner reads a line at a time.
    engine::ScriptReader reader{std::string(text)};
    for (const ScriptCommand& cmd : script.commands) {
        // A fresh command for each read, so that nothing from the previous one can hide a field
        // the reader failed to fill.
        ScriptCommand read;
        check(reader.next(read) && same(read, cmd) && read.line == cmd.line);
    }
    // After the last command the reader must report the end, or it would have found more commands
    // than the whole read did.
    ScriptCommand past;
    check(!reader.next(past));

    double previousTime = 0;
    engine::ScriptLine previousLine = 0;
    std::string written;
    for (const ScriptCommand& cmd : script.commands) {
        check(cmd.line > previousLine && cmd.line <= lines);
        check(std::isfinite(cmd.time) && cmd.time >= 0 && cmd.time >= previousTime &&
              cmd.time <= engine::kMaxScriptSeconds);
        previousLine = cmd.line;
        previousTime = cmd.time;
        switch (cmd.verb) {
            case ScriptCommand::Verb::Tap:
                check(cmd.touches.size() == 1 && cmd.touches.front().id == 0);
                break;
            case ScriptCommand::Verb::Touches: {
                check(!cmd.touches.empty());
                // insert() reports false for an id already in the set, so a command with touches 3
                // and 3 fails while 3 and 1 passes.
                std::set<int> ids;
                for (const engine::Touch& t : cmd.touches)
                    check(t.id >= 0 && ids.insert(t.id).second);
                break;
            }
            case ScriptCommand::Verb::Key:
                check(cmd.keyCode >= 0);
                break;
            case ScriptCommand::Verb::Screenshot:
            case ScriptCommand::Verb::Dump:
                check(!cmd.path.empty() && cmd.path.front() != '#' &&
                      cmd.path.find_first_of(" \t\r\n") == std::string::npos);
                // Inside the output folder.
                check(engine::isAssetName(cmd.path));
                break;
            // Background, foreground and quit carry nothing but their time.
            default:
                check(cmd.touches.empty() && cmd.path.empty());
                break;
        }
        for (const engine::Touch& t : cmd.touches)
            check(std::isfinite(t.location.x) && std::isfinite(t.location.y));
        // Written only after the checks above, since lineOf() relies on them for a tap's touch and
        // for the path.
        written += lineOf(cmd);
    }

    engine::Script again;
    // No error may come back. A script without commands is written as an empty text, which
    // therefore has to be accepted too.
    check(!engine::parseScript(written, again));
    // The counts must agree before the loop indexes both lists.
    check(again.commands.size() == script.commands.size());
    for (std::size_t i = 0; i < again.commands.size(); ++i)
        check(same(again.commands[i], script.commands[i]));
    return 0;
}
