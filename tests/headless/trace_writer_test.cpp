// The trace writer: one JSON object a line, the runner's time in front with three decimals.
#include "engine/backends/recording/trace_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "engine/core/trace.h"

namespace {

struct TimeCase {
    double seconds;
    const char* text;
};

// The cases cover rounding up (1/60 is 0.01666..., written 0.017), rounding down (2/60 gives
// 0.033), kept trailing zeros, and a tiny negative time that must not come out as -0.000.
TEST(TraceWriter, TimeHasExactlyThreeDecimals) {
    const TimeCase cases[] = {
        {0, "0.000"},    {1.0 / 60, "0.017"}, {6, "6.000"},         {361.0 / 60, "6.017"},
        {1.05, "1.050"}, {-1e-12, "0.000"},   {3600.5, "3600.500"}, {2.0 / 60, "0.033"},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::traceTime(c.seconds), c.text) << c.seconds;
}

TEST(TraceWriter, WritesEachEventAsOneLineWithTheCurrentTime) {
    std::ostringstream out;
    engine::TraceWriter writer(out);
    engine::Trace trace;
    // The trace is declared after the writer and so destroyed before it, which keeps this pointer
    // valid for the trace's whole life.
    trace.setSink(&writer);

    trace.emit("scene", {{"name", "LoadingScreen"}});
    // The time holds until it is set again, so the four events that follow all carry 6.017; the
    // first had the initial 0.
    writer.setTime(361.0 / 60);
    trace.emit("effect", {{"file", "a \"b\".mp3"}, {"loop", false}});
    trace.emit("music_volume", {{"value", 0.25f}});
    trace.emit("launch", {{"frame", engine::JsonValue::array({1024, 768})}, {"i5_Width", 60}});
    trace.emit("end");

    EXPECT_EQ(out.str(),
              "{\"t\":0.000,\"ev\":\"scene\",\"name\":\"LoadingScreen\"}\n"
              "{\"t\":6.017,\"ev\":\"effect\",\"file\":\"a \\\"b\\\".mp3\",\"loop\":false}\n"
              "{\"t\":6.017,\"ev\":\"music_volume\",\"value\":0.25}\n"
              "{\"t\":6.017,\"ev\":\"launch\",\"frame\":[1024,768],\"i5_Width\":60}\n"
              "{\"t\":6.017,\"ev\":\"end\"}\n");
    EXPECT_TRUE(writer.good());
}

TEST(TraceWriter, WritesToAFile) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    {
        engine::TraceWriter writer(f);
        writer.setTime(0.5);
        // event() takes members already written as JSON and adds the time, the braces and the
        // newline.
        writer.event("\"ev\":\"music_stop\"");
        writer.flush();
        EXPECT_TRUE(writer.good());
    }
    // The stream outlives the writer and is read back here; C requires a reposition between
    // writing and reading.
    std::rewind(f);
    char buf[128] = {};
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buf, n), "{\"t\":0.500,\"ev\":\"music_stop\"}\n");
}

}  // namespace
