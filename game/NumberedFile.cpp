/*
 * Formats into a fixed buffer, so names stop at 95 characters.
 */
#include "game/NumberedFile.h"

#include <cstdio>

std::string numberedFile(const char* pattern, int a, int b) {
    char buf[96];
    std::snprintf(buf, sizeof buf, pattern, a, b);
    return buf;
}
