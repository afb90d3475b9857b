// Asset names built from an item's number: every row of like items (keys, tiles, drums) picks its
// picture and sound by number through a printf-style pattern.
#pragma once

#include <string>

// A pattern with one or two numbers, e.g. ("drum%d.mp3", 3) -> "drum3.mp3",
// ("MainScreen_Animal_%d_%d.png", 4, 2) -> "MainScreen_Animal_4_2.png"; "%c" takes a character
// code.
std::string numberedFile(const char* pattern, int a, int b = 0);
