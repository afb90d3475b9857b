/*
 * Checks UTF-8 one sequence at a time and builds terminal-ready text on top of that check.
 * printable asks utf8SequenceAt for the length at each position, then copies the sequence or
 * escapes its bytes.
 */
#include "engine/core/text.h"

#include <cstdio>

namespace engine {

std::size_t utf8SequenceAt(std::string_view s, std::size_t at) {
    if (at >= s.size()) return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t n = 0;
    char32_t cp = 0;
    // 0xc0 and 0xc1 are left out because they could encode just values below 0x80, which take one
    // byte.
    if (lead >= 0xc2 && lead <= 0xdf) {
        n = 2;
        cp = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        n = 3;
        cp = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        n = 4;
        cp = lead & 0x07;
    } else {
        return 0;
    }
    if (at + n > s.size()) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((byte(i) & 0xc0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i) & 0x3f);
    }
    // Catches what the lead byte alone lets through: e0 80 80 is overlong, ed a0 80 is the
    // surrogate U+D800, f4 90 80 80 is U+110000.
    const char32_t smallest = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
    if (cp < smallest || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    return n;
}

std::string printable(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    auto escape = [&out](unsigned char b) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02x", b);
        out += buf;
    };
    for (std::size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        const std::size_t n = utf8SequenceAt(s, i);
        // Steps a single byte, so valid text right after a bad one survives: e2 82 41 becomes
        // \xe2\x82A.
        if (n == 0) {
            escape(lead);
            ++i;
        } else if (n == 1 && (lead < 0x20 || lead == 0x7f)) {
            escape(lead);
            ++i;
        } else if (n == 2 && lead == 0xc2 && static_cast<unsigned char>(s[i + 1]) < 0xa0) {
            // U+0080..U+009F: the C1 controls, which some terminals obey like ESC sequences.
            escape(lead);
            escape(static_cast<unsigned char>(s[i + 1]));
            i += 2;
        } else {
            out.append(s, i, n);
            i += n;
        }
    }
    return out;
}

}  // namespace engine
