// Reads a Ruby source file whole, for rb.RunFile.
#pragma once

#include <ruby.h>

namespace kestrel {

enum class SourceFile { Read, CannotOpen, CannotRead };

// Reads the file at `path` in text mode straight into a new UTF-8 String,
// the only copy of its text, and hands it to the caller in `*text`, which must
// keep it where the collector sees it (a local of the caller's). Only a
// regular file is opened: a directory or a FIFO is refused as a file that
// cannot be opened. A file that gives no bytes, whose length cannot be taken
// or does not fit, or for which the interpreter has no memory, gets no String.
SourceFile ReadSourceFile(const char* path, VALUE* text);

}  // namespace kestrel
