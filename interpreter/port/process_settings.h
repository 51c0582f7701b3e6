// Settings of the whole process that the interpreter's start changes for
// reasons of its own, put back as the game had them: transparent huge pages,
// the environment array, and (on Linux) the RUBY* variables, which the start
// does not see. What each is, and why: docs/process.md, "Process-wide
// settings".
#pragma once

namespace kestrel {

// Just before the start.
void SaveProcessSettings();

// Just after it, whether it succeeded or not.
void RestoreProcessSettings();

}  // namespace kestrel
