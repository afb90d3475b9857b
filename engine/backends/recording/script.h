// The headless runner's script: one timed command a line, checked whole before anything runs so
// that a bad line stops the run before the game starts, then read a line at a time as it plays. A
// script is also the game's bug-report format.
//
//   TIME VERB ARGS     TIME in seconds since launch, never decreasing from line to line
//   # comment          `#` at the start of a line or after a blank starts a comment
//
// Verbs: tap X Y; began|moved|ended|cancelled ID X Y [ID X Y ...]; key back|CODE; background;
// foreground; screenshot PATH; dump PATH; quit. Coordinates are design units (origin bottom left,
// y up). TIME is at most kMaxScriptSeconds. Paths are data: relative paths inside the runner's
// output folder (no "..", no leading '/'), never handed to a shell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/input.h"

namespace engine {

// A line of a script: 64 bits, so no script is long enough to wrap it.
using ScriptLine = std::int64_t;

// The latest time a script line may have, and the longest run the runner makes: a week of game
// time. Far beyond any bug report or soak (a million monkey events are about 33 hours), and few
// enough frames that a run to the bound ends in minutes, while a typo such as 1e7 is refused.
inline constexpr double kMaxScriptSeconds = 7 * 24 * 3600;

struct ScriptCommand {
    enum class Verb { Tap, Touches, Key, Background, Foreground, Screenshot, Dump, Quit };

    ScriptLine line = 0;  // 1-based line in the script text
    double time = 0;      // seconds since launch
    Verb verb = Verb::Quit;
    TouchPhase phase = TouchPhase::Began;  // Touches
    std::vector<Touch> touches;            // Tap (one touch, id 0) and Touches, in script order
    int keyCode = 0;                       // Key
    std::string path;                      // Screenshot and Dump

    // Screenshots and dumps look at the frame after it is drawn; everything else is input,
    // delivered before the frame's timers and actions.
    bool afterDraw() const { return verb == Verb::Screenshot || verb == Verb::Dump; }
};

struct ScriptError {
    ScriptLine line = 0;
    std::string message;
    // "script:LINE: message", the form the runner prints.
    std::string text() const;
};

struct Script {
    std::vector<ScriptCommand> commands;
};

// Reads a whole script; on the first bad line returns its error and leaves `out` empty.
std::optional<ScriptError> parseScript(std::string_view text, Script& out);
// Reads a whole script only to check it, keeping none of its commands: the first bad line's
// error, or nothing (and the number of commands in `commands`).
std::optional<ScriptError> checkScript(std::string_view text, std::size_t* commands = nullptr);

// A checked script's commands, one at a time in order, each read when it is asked for: a script
// of millions of lines costs its text and no more.
class ScriptReader {
  public:
    ScriptReader() = default;
    explicit ScriptReader(std::string text) : text_(std::move(text)) {}
    // The next command; false at the end (or at a bad line, which a checked text has none of).
    bool next(ScriptCommand& out);

  private:
    std::string text_;
    std::size_t pos_ = 0;
    ScriptLine line_ = 0;
};
// Reads one line (without its newline) as line `number` of a script; `out` is left empty for a
// blank or comment line. The order of times is the whole script's to check.
std::optional<ScriptError> parseScriptLine(std::string_view line, ScriptLine number,
                                           std::optional<ScriptCommand>& out);

// How long a `tap` holds its finger down, in seconds.
inline constexpr double kTapSeconds = 0.05;

}  // namespace engine
