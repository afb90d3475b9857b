// Observable events of the engine (scenes shown and destroyed, sounds, host calls, input switches,
// particle systems, missing assets), handed to a sink as JSON object bodies. The headless runner's
// sink writes them as JSON Lines with the frame time in front; without a sink nothing is built.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A JSON value written in place: strings are escaped, numbers printed with at most three
// decimals (trailing zeros dropped), so the same run prints the same bytes.
class JsonValue {
  public:
    JsonValue(const char* s);  // NOLINT: implicit so that fields read naturally
    JsonValue(std::string_view s);
    JsonValue(const std::string& s) : JsonValue(std::string_view(s)) {}
    JsonValue(bool b) : text_(b ? "true" : "false") {}
    JsonValue(int v) : text_(std::to_string(v)) {}
    JsonValue(long v) : text_(std::to_string(v)) {}
    JsonValue(double v);
    JsonValue(float v) : JsonValue(static_cast<double>(v)) {}
    static JsonValue raw(std::string json) {
        JsonValue v(0);
        v.text_ = std::move(json);
        return v;
    }
    static JsonValue array(std::initializer_list<JsonValue> items);
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

std::string jsonNumber(double v);
std::string jsonString(std::string_view s);

struct TraceField {
    std::string_view key;
    JsonValue value;
};

class TraceSink {
  public:
    virtual ~TraceSink() = default;
    // `body` is `"ev":"name",...` without braces; the sink adds the time and the braces.
    virtual void event(const std::string& body) = 0;
};

class Trace {
  public:
    void setSink(TraceSink* sink) { sink_ = sink; }
    bool enabled() const { return sink_ != nullptr; }
    void emit(std::string_view ev, std::initializer_list<TraceField> fields = {});

  private:
    TraceSink* sink_ = nullptr;
};

}  // namespace engine
