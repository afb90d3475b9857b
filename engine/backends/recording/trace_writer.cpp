/*
 * Writes each event as one line stamped with the time last set, to a file or a stream. A failed
 * write clears the good flag for the rest of the writer's life.
 */
#include "engine/backends/recording/trace_writer.h"

#include <cmath>
#include <ostream>

namespace engine {

std::string traceTime(double seconds) {
    char buf[48];
    // A tiny negative value would print as "-0.000".
    std::snprintf(buf, sizeof buf, "%.3f", std::fabs(seconds) < 5e-4 ? 0.0 : seconds);
    return buf;
}

void TraceWriter::event(const std::string& body) { write("{\"t\":" + time_ + "," + body + "}\n"); }

void TraceWriter::write(const std::string& text) {
    if (file_) {
        if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) good_ = false;
    } else if (stream_) {
        if (!stream_->write(text.data(), static_cast<std::streamsize>(text.size()))) good_ = false;
    }
}

// Buffered output may fail only here, so good() is conclusive only after a flush.
void TraceWriter::flush() {
    if (file_) {
        if (std::fflush(file_) != 0) good_ = false;
    } else if (stream_) {
        if (!stream_->flush()) good_ = false;
    }
}

}  // namespace engine
