#include "interpreter/port/portability.h"

#include <ruby.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include "interpreter/ruby_internals.h"

namespace kestrel {

// Debian's libruby3.1 is found by the system's loader.
bool PreparePlatformRuntime()
{
    return true;
}

namespace {

volatile unsigned long g_forkCount = 0;
ForkHandlers g_forkHandlers = {nullptr, nullptr, nullptr};

void BeforeFork()
{
    std::fflush(nullptr);
    g_forkHandlers.before();
}

void InParent()
{
    g_forkHandlers.inParent();
}

void InChild()
{
    g_forkCount = g_forkCount + 1;
    g_forkHandlers.inChild();
}

// Registered last, it runs first; the handlers registered before it (the
// game's, and every destructor of a static object) never run.
void EndWithStatus(int status, void*)
{
    _exit(status);
}

}  // namespace

void WatchForks(ForkHandlers handlers)
{
    g_forkHandlers = handlers;
    pthread_atfork(BeforeFork, InParent, InChild);
}

void EndAtExitWithoutHandlers()
{
    on_exit(EndWithStatus, nullptr);
}

unsigned long ForkCount()
{
    return g_forkCount;
}

void EndProcessNow(int status)
{
    _exit(status);
}

// As the interpreter loads its extensions, but local: nothing else in the game
// should find the interpreter's symbols through these libraries.
bool RunExtensionLibrary(const char* path, const char* initName)
{
    void* library = dlopen(path, RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr)
        return false;
    void* init = dlsym(library, initName);
    if (init == nullptr)
        return false;
    reinterpret_cast<void (*)()>(init)();
    return true;
}

char* EncodingFolderBesideInterpreter()
{
    Dl_info library;
    if (dladdr(reinterpret_cast<void*>(&ruby_setup), &library) == 0 || library.dli_fname == nullptr)
        return nullptr;
    const char* slash = std::strrchr(library.dli_fname, '/');
    if (slash == nullptr)
        return nullptr;
    std::size_t folderLength = static_cast<std::size_t>(slash - library.dli_fname);
    char* folder = static_cast<char*>(std::malloc(folderLength + sizeof kEncodingFolderBesideLibrary));
    if (folder == nullptr)
        return nullptr;
    std::memcpy(folder, library.dli_fname, folderLength);
    std::memcpy(folder + folderLength, kEncodingFolderBesideLibrary, sizeof kEncodingFolderBesideLibrary);
    return folder;
}

}  // namespace kestrel
