// How the interpreter is started and the process around it handled, where that
// differs between platforms: portability.cpp holds the common part, and
// posix/portability.cpp and windows/portability.cpp each platform's half. The
// module's logic calls these names and never tests the platform itself.
#pragma once

#include <ruby.h>

namespace kestrel {

// Starts the interpreter with its whole core loaded and nothing else: no script
// runs, the load path is empty, options from the environment are ignored.
// Returns false when the interpreter could not be started.
bool StartRubyRuntime();

// What the platform needs done before the interpreter's setup (on Windows,
// loading its DLL). False, with a console line saying why, when it cannot.
bool PreparePlatformRuntime();

// What the module does around every fork of the process, on the forking
// thread: before it, after it in the parent, and first thing in the child.
struct ForkHandlers {
    void (*before)();
    void (*inParent)();
    void (*inChild)();
};

// Has every fork of this process flush the C library's output buffers first,
// so that a child never writes out again what the host had buffered, counted
// in the child, and run `handlers`. Called once.
void WatchForks(ForkHandlers handlers);

// From now on, exit() in this process ends it at once with the status it was
// given, before any exit handler registered so far runs (the game's own, and
// the destructors of static objects) and without flushing the C library's
// buffers. For a child forked by Ruby code, which Ruby ends with exit() once
// its own cleanup is done; called first thing in such a child.
void EndAtExitWithoutHandlers();

// How many forks made the calling process since WatchForks: 0 in the process
// that called it, one more in each child. Reading it costs no system call
// (an evaluation reads it twice).
unsigned long ForkCount();

// True when flushing `stream` would do nothing: one of the interpreter's own
// IO objects, not open for reading, with no output waiting in its buffer.
// Reads the interpreter's record of the stream, whose layout is this release's;
// false whenever it cannot tell.
bool NothingToFlush(VALUE stream);

// Ends the process at once with `status`: no handler the host registered for
// its own exit runs, and no C library buffer is flushed.
[[noreturn]] void EndProcessNow(int status);

// Loads the interpreter's extension library at `path` and calls its function
// `initName`. False when the library or the function could not be found; the
// library stays loaded for the rest of the process either way.
bool RunExtensionLibrary(const char* path, const char* initName);

// The folder that holds the interpreter's encoding libraries beside its own
// library file (kEncodingFolderBesideLibrary, with its separator), as a new buffer
// the caller frees; null where the encodings are built into the interpreter.
// Used when the interpreter's compiled-in folder does not exist: an
// interpreter unpacked somewhere else than where it was built for.
char* EncodingFolderBesideInterpreter();

}  // namespace kestrel
