/*
 * Turns engine events into JSON text. Each JsonValue holds finished JSON from the moment it is
 * constructed, so emit and array join the pieces without escaping them again.
 */
#include "engine/core/trace.h"

#include <cmath>
#include <cstdio>

#include "engine/core/text.h"

namespace engine {

std::string jsonNumber(double v) {
    if (!std::isfinite(v)) return "null";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s(buf);
    while (!s.empty() && s.back() == '0') s.pop_back();
    // Zeros are stripped first and stop at the point: 2.500 gives 2.5, and 100.000 gives 100.
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A small negative such as -0.0001 rounds to -0.000 and is cut down to -0.
    if (s == "-0") s = "0";
    return s;
}

std::string jsonString(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto ch = static_cast<unsigned char>(s[i]);
        if (ch >= 0x80) {
            // A trace is UTF-8 JSON whatever it is handed: a byte that is not part of a
            // well-formed sequence stands as U+FFFD, the replacement character.
            if (const std::size_t n = utf8SequenceAt(s, i); n > 0) {
                out.append(s, i, n);
                // The loop's own ++i covers the last byte of the sequence.
                i += n - 1;
            } else {
                // One replacement for each bad byte, written as an ASCII escape.
                out += "\\ufffd";
            }
            continue;
        }
        switch (ch) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (ch < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", ch);
                    out += buf;
                } else {
                    out += static_cast<char>(ch);
                }
        }
    }
    out += '"';
    return out;
}

// Without this overload a string literal would pick the bool constructor, as pointer to bool is a
// built-in conversion. Null becomes an empty JSON string.
JsonValue::JsonValue(const char* s) : text_(jsonString(s ? s : "")) {}
JsonValue::JsonValue(std::string_view s) : text_(jsonString(s)) {}
JsonValue::JsonValue(double v) : text_(jsonNumber(v)) {}

JsonValue JsonValue::array(std::initializer_list<JsonValue> items) {
    std::string s = "[";
    bool first = true;
    for (const auto& item : items) {
        if (!first) s += ',';
        first = false;
        s += item.text();
    }
    s += ']';
    return raw(std::move(s));
}

// Fields keep the order given: emit("loop", {{"running", false}}) sends
// "ev":"loop","running":false.
void Trace::emit(std::string_view ev, std::initializer_list<TraceField> fields) {
    if (!sink_) return;
    std::string body = "\"ev\":" + jsonString(ev);
    for (const auto& f : fields) {
        body += ',';
        body += jsonString(f.key);
        body += ':';
        body += f.value.text();
    }
    sink_->event(body);
}

}  // namespace engine
