// Opens a file for RunFile, as the platform names files.
#pragma once

#include <cstdio>

namespace kestrel {

// Opens the regular file at `path` for reading in text mode. Null when it is
// missing, cannot be opened, or is not a regular file: opening a FIFO would
// block the game until a writer comes, and a directory's end position is no
// size.
std::FILE* OpenRegularFile(const char* path);

}  // namespace kestrel
