// Not built: a source that opens an asset by path, which tools/check-file-access must refuse.
#include <cstdio>

void readPicture() { std::FILE* f = std::fopen("assets/Back.png", "rb"); }
