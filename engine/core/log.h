// The engine's log: one line per message, tagged, to standard error unless a sink is set, with
// control characters escaped (see printable()). writeOnce lets the engine report a broken asset a
// single time however often it is asked for.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace engine {

class Log {
  public:
    using Sink = std::function<void(std::string_view tag, std::string_view message)>;

    void write(std::string_view tag, std::string_view message);
    // Returns true the first time `key` is seen, after writing the message.
    bool writeOnce(std::string_view key, std::string_view tag, std::string_view message);
    void setSink(Sink sink) { sink_ = std::move(sink); }

  private:
    Sink sink_;
    std::set<std::string, std::less<>> seen_;
};

}  // namespace engine
