#include "interpreter/port/portability.h"

#include <ruby.h>

#include <process.h>

#include "interpreter/port/windows_start.h"

namespace kestrel {

// The interpreter's DLL is loaded from the module's folder first
// (windows_loader.cpp). Then Ruby's Windows runtime sets up its own C library
// state; see windows_start.cpp for what that does to the game's process.
bool PreparePlatformRuntime()
{
    if (!LoadInterpreterLibrary())
        return false;
    PrepareWindowsRuntime();
    return true;
}

// Windows has no fork: nothing to prepare or count.
void WatchForks(ForkHandlers) {}

void EndAtExitWithoutHandlers() {}

unsigned long ForkCount()
{
    return 0;
}

void EndProcessNow(int status)
{
    _exit(status);
}

bool RunExtensionLibrary(const char* path, const char* initName)
{
    HMODULE library = LoadLibraryA(path);
    if (library == nullptr)
        return false;
    FARPROC init = GetProcAddress(library, initName);
    if (init == nullptr)
        return false;
    reinterpret_cast<void (*)()>(init)();
    return true;
}

// The Windows interpreter has its encodings linked in.
char* EncodingFolderBesideInterpreter()
{
    return nullptr;
}

}  // namespace kestrel
