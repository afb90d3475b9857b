// The event trace as JSON Lines: each engine event as one object `{"t":T,"ev":...}`, where T is the
// runner's clock (seconds since launch, exactly three decimals), so that two runs of the same
// script can be compared byte for byte.
#pragma once

#include <cstdio>
#include <iosfwd>
#include <string>

#include "engine/core/trace.h"

namespace engine {

// Seconds with exactly three decimals ("0.017", "6.000"), the form of every "t" the runner writes.
std::string traceTime(double seconds);

class TraceWriter final : public TraceSink {
  public:
    // Writes to an open file (not closed here) or a stream; either must outlive the writer.
    explicit TraceWriter(std::FILE* file) : file_(file) {}
    explicit TraceWriter(std::ostream& stream) : stream_(&stream) {}

    // The time written in front of the events that follow.
    void setTime(double seconds) { time_ = traceTime(seconds); }

    void event(const std::string& body) override;
    void flush();
    // False once a write has failed.
    bool good() const { return good_; }

  private:
    void write(const std::string& text);

    std::FILE* file_ = nullptr;
    std::ostream* stream_ = nullptr;
    std::string time_ = traceTime(0);
    bool good_ = true;
};

}  // namespace engine
