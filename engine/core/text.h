// Text that leaves the program for a terminal or a JSON reader. Names and paths come from files
// and scripts a child's parent may have been sent, so they are data: a log line never carries a
// terminal control sequence, and a trace stays valid UTF-8 whatever bytes it is handed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Length in bytes (1 to 4) of the well-formed UTF-8 sequence starting at `s[at]`; 0 when there is
// none there (a stray continuation byte, an overlong form, a surrogate, past U+10FFFF, cut short).
std::size_t utf8SequenceAt(std::string_view s, std::size_t at);

// `s` with every control character (C0, DEL and C1) and every byte outside well-formed UTF-8
// written as \xNN; everything else, other languages' letters included, is left as it is.
std::string printable(std::string_view s);

}  // namespace engine
