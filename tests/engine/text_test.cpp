// Text that leaves the program: log lines carry no terminal control, and the trace is valid UTF-8
// JSON whatever bytes a file name, a script word or a store address holds.
#include "engine/core/text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/core/log.h"
#include "engine/core/trace.h"

using namespace engine;

namespace {

// Every byte of `s` belongs to a well-formed UTF-8 sequence.
bool isUtf8(const std::string& s) {
    // The step is the length of the sequence just accepted, and a length of 0 marks a malformed
    // byte, so returning there also keeps the loop from standing still. An empty string passes.
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = utf8SequenceAt(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// One input with the expected result of both functions, since the two treat the same bytes
// differently.
struct TextCase {
    const char* what;
    std::string in;
    std::string printable;  // printable(in)
    std::string json;       // jsonString(in) without its quotes
};

const TextCase kTexts[] = {
    {"plain", "Back.png", "Back.png", "Back.png"},
    {"other languages' letters", "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x8e\xb9",
     "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x8e\xb9", "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x8e\xb9"},
    {"a terminal colour", "\x1b[31mred", "\\x1b[31mred", "\\u001b[31mred"},
    {"a newline and a tab", "a\nb\tc", "a\\x0ab\\x09c", "a\\nb\\tc"},
    {"DEL", "a\x7f", "a\\x7f", "a\x7f"},
    {"a C1 control (CSI) as UTF-8",
     "a\xc2\x9b"
     "2J",
     "a\\xc2\\x9b2J",
     "a\xc2\x9b"
     "2J"},
    {"a lone high byte", "https://example.org/\xff", "https://example.org/\\xff",
     "https://example.org/\\ufffd"},
    {"a stray continuation byte", "\x80x", "\\x80x", "\\ufffdx"},
    {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf", "\\ufffd\\ufffd"},
    {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80", "\\ufffd\\ufffd\\ufffd"},
    {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80", "\\ufffd\\ufffd\\ufffd\\ufffd"},
    {"cut short", "ab\xe6\x97", "ab\\xe6\\x97", "ab\\ufffd\\ufffd"},
};

}  // namespace

TEST(Text, PrintableAndJsonTable) {
    for (const TextCase& c : kTexts) {
        EXPECT_EQ(printable(c.in), c.printable) << c.what;
        EXPECT_EQ(jsonString(c.in), "\"" + c.json + "\"") << c.what;
    }
}

TEST(Text, AnyBytesGiveValidUtf8JsonAndPrintableLines) {
    // The fixed seed gives the same inputs on every run, so the iteration number in a failure is
    // enough to find the input again.
    std::mt19937 noise(15);
    for (int i = 0; i < 2000; ++i) {
        std::string in(1 + noise() % 24, '\0');
        for (char& b : in) b = static_cast<char>(noise() & 0xff);
        const std::string json = jsonString(in);
        ASSERT_TRUE(isUtf8(json)) << i;
        const std::string line = printable(in);
        ASSERT_TRUE(isUtf8(line)) << i;
        for (const char ch : line) {
            // Where char is signed, a byte such as 0xe6 is negative and would count as below 0x20
            // without this cast.
            const auto u = static_cast<unsigned char>(ch);
            ASSERT_FALSE(u < 0x20 || u == 0x7f) << i;
        }
    }
}

TEST(Text, TheLogWritesEveryMessageOnOneLineWithNoControlCharacter) {
    Log log;
    std::string got;
    // Each call overwrites the last message, so a message split over two calls would leave just
    // its second part and fail the comparison.
    log.setSink([&](std::string_view, std::string_view message) { got = std::string(message); });
    log.write("engine", "cannot use asset '\x1b]0;owned\x07.png'\nsecond line");
    EXPECT_EQ(got, "cannot use asset '\\x1b]0;owned\\x07.png'\\x0asecond line");
}
