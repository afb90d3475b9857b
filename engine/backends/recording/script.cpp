/*
 * Parses timed commands from text, one line at a time. readLine does the work for every entry
 * point: it splits the line into tokens, checks the time, then has readVerb fill a command from
 * the rest, with LineReader holding the words and the first error. readAll runs it over a whole
 * text and also checks that times never go back; parseScript keeps the commands, checkScript only
 * counts them. ScriptReader walks the text again a command at a time without the order check, so
 * its text should have passed checkScript first.
 */
#include "engine/backends/recording/script.h"

#include <charconv>
#include <cmath>
#include <locale>
#include <set>
#include <sstream>

#include "engine/core/files.h"
#include "engine/core/text.h"

namespace engine {

namespace {

// A carriage return counts as a blank, so lines ending in CR LF read the same as those ending in
// LF.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Splits a line at blanks; a token that starts with `#` ends the line, so a path may still hold
// a `#` inside it.
std::vector<std::string_view> tokens(std::string_view line) {
    // The tokens are views into `line`, whose text must outlive them; a blank or comment line
    // gives none.
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i >= line.size() || line[i] == '#') break;
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The whole token must be the number: "1.5x" and "1..2" are refused, as are inf and nan.
// A decimal number: an optional minus, digits with an optional point (at least one digit), and
// an optional exponent. Checked by hand so that no library's idea of a number (hexadecimal,
// "inf", a leading plus or blank, the locale's decimal point) reaches a script.
bool isDecimal(std::string_view s) {
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        return i - start;
    };
    if (i < s.size() && s[i] == '-') ++i;
    // Digits on both sides of the point count together, so "5." and ".5" pass while "." and "-"
    // fail.
    std::size_t mantissa = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    // Anything left over refuses the token: "1..2" stops at its second point, with one digit
    // counted but the end not reached.
    return i == s.size();
}

// `out` is written only on success, so a refused token leaves the caller's value as it was.
bool readNumber(std::string_view s, double& out) {
    if (!isDecimal(s)) return false;
    // The classic locale reads a point as the decimal point whatever the process's locale; a
    // value out of the double's range fails the stream.
    std::istringstream in{std::string(s)};
    in.imbue(std::locale::classic());
    double v = 0;
    in >> v;
    if (in.fail() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool readWhole(std::string_view s, int& out) {
    // from_chars would take a minus, so signs are turned away first; this refuses "-0" as well.
    if (s.empty() || s.front() == '+' || s.front() == '-') return false;
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // A value too big for int sets `ec`, and a tail as in "12x" leaves `end` short of the token's
    // end.
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    out = v;
    return true;
}

// Script words reach the terminal in error messages: control characters are escaped.
std::string quoted(std::string_view s) { return "'" + printable(s) + "'"; }

std::string plural(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " argument" : " arguments");
}

// The state of one line while its verb is read. The words are views into the script text, so a
// reader must not outlive it.
struct LineReader {
    ScriptLine line;
    std::vector<std::string_view> words;  // after TIME and VERB
    std::string_view verb;
    std::optional<ScriptError> error;

    // Keeps the first error and returns false, so a check can report and give up in one return
    // statement. Every false from the readers below comes through here, which readLine relies on.
    bool fail(std::string message) {
        if (!error) error = ScriptError{line, std::move(message)};
        return false;
    }
    // Must pass before `words` is indexed: the callers chain it with || so that a short line never
    // reaches words[0].
    bool expectCount(std::size_t n, const char* shape) {
        if (words.size() == n) return true;
        if (n == 0) return fail(quoted(verb) + " takes no arguments, got " + plural(words.size()));
        return fail(quoted(verb) + " takes " + shape + " (" + plural(n) + "), got " +
                    std::to_string(words.size()));
    }
    bool coordinate(std::string_view word, const char* axis, float& out) {
        double v = 0;
        if (!readNumber(word, v))
            return fail("bad " + std::string(axis) + " coordinate " + quoted(word) +
                        ": expected a number");
        // Touch points are floats: a number past the float range would arrive as infinity.
        if (!std::isfinite(static_cast<float>(v)))
            return fail("bad " + std::string(axis) + " coordinate " + quoted(word) +
                        ": too large for a point");
        out = static_cast<float>(v);
        return true;
    }
};

bool readTouches(LineReader& r, ScriptCommand& cmd) {
    // Six words make two touches; four are refused, as is an empty list.
    if (r.words.empty() || r.words.size() % 3 != 0) {
        return r.fail(quoted(r.verb) + " takes ID X Y for each touch, got " +
                      plural(r.words.size()));
    }
    // Ids must differ within one event only; the set starts afresh for each line.
    std::set<int> ids;
    for (std::size_t i = 0; i < r.words.size(); i += 3) {
        Touch t;
        if (!readWhole(r.words[i], t.id)) {
            return r.fail("bad touch id " + quoted(r.words[i]) +
                          ": expected a whole number, 0 or more");
        }
        if (!ids.insert(t.id).second)
            return r.fail("touch id " + std::to_string(t.id) + " appears twice in one event");
        if (!r.coordinate(r.words[i + 1], "x", t.location.x) ||
            !r.coordinate(r.words[i + 2], "y", t.location.y)) {
            return false;
        }
        cmd.touches.push_back(t);
    }
    return true;
}

// Matches the verb and fills only the fields it uses, the rest keeping their defaults. On false
// `cmd` may be half filled, and readLine drops it.
bool readVerb(LineReader& r, ScriptCommand& cmd) {
    using Verb = ScriptCommand::Verb;
    const std::string_view v = r.verb;
    if (v == "tap") {
        cmd.verb = Verb::Tap;
        Touch t;
        if (!r.expectCount(2, "X Y") || !r.coordinate(r.words[0], "x", t.location.x) ||
            !r.coordinate(r.words[1], "y", t.location.y)) {
            return false;
        }
        cmd.touches.push_back(t);
        return true;
    }
    static constexpr std::pair<std::string_view, TouchPhase> kPhases[] = {
        {"began", TouchPhase::Began},
        {"moved", TouchPhase::Moved},
        {"ended", TouchPhase::Ended},
        {"cancelled", TouchPhase::Cancelled}};
    // The four phases share one verb and argument form, differing only in the phase stored.
    for (const auto& [name, phase] : kPhases) {
        if (v == name) {
            cmd.verb = Verb::Touches;
            cmd.phase = phase;
            return readTouches(r, cmd);
        }
    }
    if (v == "key") {
        cmd.verb = Verb::Key;
        if (!r.expectCount(1, "back or a key code")) return false;
        if (r.words[0] == "back") {
            // The one key with a name; others are given by number.
            cmd.keyCode = kKeyBack;
        } else if (!readWhole(r.words[0], cmd.keyCode)) {
            return r.fail("bad key " + quoted(r.words[0]) +
                          ": expected back or a key code, 0 or more");
        }
        return true;
    }
    static constexpr std::pair<std::string_view, Verb> kBare[] = {
        {"background", Verb::Background}, {"foreground", Verb::Foreground}, {"quit", Verb::Quit}};
    for (const auto& [name, verb] : kBare) {
        if (v == name) {
            cmd.verb = verb;
            // An extra word is an error rather than ignored, so "quit now" is refused.
            return r.expectCount(0, "");
        }
    }
    if (v == "screenshot" || v == "dump") {
        cmd.verb = v == "dump" ? Verb::Dump : Verb::Screenshot;
        if (!r.expectCount(1, "PATH")) return false;
        // A received script writes inside the folder it is run in and nowhere else.
        if (!isAssetName(r.words[0]))
            return r.fail("path " + quoted(r.words[0]) +
                          " leaves the output folder: expected a relative path with no '..'");
        cmd.path = std::string(r.words[0]);
        return true;
    }
    return r.fail("unknown verb " + quoted(v));
}

}  // namespace

std::string ScriptError::text() const { return "script:" + std::to_string(line) + ": " + message; }

namespace {

// One line; `timeWord` is the line's TIME as written, for the order check's message.
std::optional<ScriptError> readLine(std::string_view line, ScriptLine number,
                                    std::optional<ScriptCommand>& out, std::string_view& timeWord) {
    // Cleared first, so that no error and an empty `out` together mean a blank or comment line.
    out.reset();
    const std::vector<std::string_view> words = tokens(line);
    if (words.empty()) return std::nullopt;
    ScriptCommand cmd;
    cmd.line = number;
    // The number is read before its sign is tested, so "-1" is a valid number but still a bad
    // time.
    if (!readNumber(words[0], cmd.time) || cmd.time < 0) {
        return ScriptError{
            number, "bad time " + quoted(words[0]) + ": expected seconds since launch, 0 or more"};
    }
    if (cmd.time > kMaxScriptSeconds) {
        return ScriptError{number, "time " + quoted(words[0]) +
                                       " is beyond the runner's bound of " +
                                       std::to_string(static_cast<long>(kMaxScriptSeconds)) +
                                       " s (a week of game time)"};
    }
    if (words.size() < 2) return ScriptError{number, "missing a verb after the time"};
    // With just a time and a verb the argument range is empty, which expectCount and readTouches
    // then judge.
    LineReader reader{number, {words.begin() + 2, words.end()}, words[1], std::nullopt};
    if (!readVerb(reader, cmd)) return reader.error;
    timeWord = words[0];
    out = std::move(cmd);
    return std::nullopt;
}

}  // namespace

// Drops the time's text, which only readAll needs to compare one line with another.
std::optional<ScriptError> parseScriptLine(std::string_view line, ScriptLine number,
                                           std::optional<ScriptCommand>& out) {
    std::string_view timeWord;
    return readLine(line, number, out, timeWord);
}

namespace {

// Reads the script's commands in order, handing each to `take`; stops at the first bad line.
template <class Take>
std::optional<ScriptError> readAll(std::string_view text, Take take) {
    // Times are 0 or more, so the first command can't fail the order check.
    double previous = 0;
    std::string_view previousText;
    ScriptLine lineNo = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        // A last line without a newline still counts; `pos` then moves past the end and the loop
        // stops.
        if (nl == std::string_view::npos) nl = text.size();
        const std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;

        std::optional<ScriptCommand> cmd;
        std::string_view timeWord;
        if (auto error = readLine(line, lineNo, cmd, timeWord)) return error;
        // Blank and comment lines were already counted, so line numbers match the file, but they
        // leave the previous time alone.
        if (!cmd) continue;
        // Equal times pass, so several commands may share one moment and keep their order in the
        // script.
        if (cmd->time < previous) {
            return ScriptError{lineNo, "time " + printable(timeWord) +
                                           " is before the previous line's " +
                                           printable(previousText)};
        }
        previous = cmd->time;
        // A view into `text`, so it stays valid after this line's command has been handed on.
        previousText = timeWord;
        take(std::move(*cmd));
    }
    return std::nullopt;
}

}  // namespace

// Commands gather in a local script and move to `out` only at the end, so an error halfway leaves
// `out` empty.
std::optional<ScriptError> parseScript(std::string_view text, Script& out) {
    out.commands.clear();
    Script script;
    if (auto error =
            readAll(text, [&](ScriptCommand&& cmd) { script.commands.push_back(std::move(cmd)); }))
        return error;
    out = std::move(script);
    return std::nullopt;
}

std::optional<ScriptError> checkScript(std::string_view text, std::size_t* commands) {
    std::size_t n = 0;
    auto error = readAll(text, [&](ScriptCommand&&) { ++n; });
    // The count is 0 on an error, even if good lines came before it.
    if (commands) *commands = error ? 0 : n;
    return error;
}

// Resumes where the last call stopped and skips lines without a command; `out` is untouched when
// it returns false.
bool ScriptReader::next(ScriptCommand& out) {
    while (pos_ < text_.size()) {
        std::size_t nl = text_.find('\n', pos_);
        if (nl == std::string::npos) nl = text_.size();
        const std::string_view line = std::string_view(text_).substr(pos_, nl - pos_);
        pos_ = nl + 1;
        ++line_;
        std::optional<ScriptCommand> cmd;
        std::string_view timeWord;
        if (readLine(line, line_, cmd, timeWord)) {
            // Jumping to the end makes later calls return false too, instead of carrying on after
            // the bad line.
            pos_ = text_.size();
            return false;
        }
        if (cmd) {
            out = std::move(*cmd);
            return true;
        }
    }
    return false;
}

}  // namespace engine
