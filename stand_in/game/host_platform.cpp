#include "host_platform.h"

#if defined(_WIN32)
#include <io.h>
#include <stdlib.h>
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#endif

namespace standin {

#if defined(_WIN32)

std::string DefaultModulePath()
{
    char path[MAX_PATH];
    // A null module handle names the running executable; a longer path is cut at MAX_PATH.
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string self(path, length);
    // Without a separator, find_last_of gives npos, and npos + 1 wraps to 0, so the result is the
    // bare "kestrel.dll".
    return self.substr(0, self.find_last_of("\\/") + 1) + "kestrel.dll";
}

void* LoadModule(const std::string& path, std::string& error)
{
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr)
        error = "Windows error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(module);
}

void* FindEntry(void* module, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void UnloadModule(void* module)
{
    FreeLibrary(static_cast<HMODULE>(module));
}

bool StandardInputIsTerminal()
{
    return _isatty(_fileno(stdin)) != 0;
}

void SetEnvironment(const char* name, const char* value)
{
    _putenv_s(name, value);
}

#else

std::string DefaultModulePath()
{
    char path[PATH_MAX];
    // readlink writes no NUL, so the returned length bounds the string; on failure the path is
    // empty and only "kestrel.so" remains.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    std::string self = length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
    return self.substr(0, self.find_last_of('/') + 1) + "kestrel.so";
}

void* LoadModule(const std::string& path, std::string& error)
{
    // RTLD_NOW resolves every symbol at load, so a missing one fails here rather than on first
    // call.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        error = dlerror();
    return module;
}

void* FindEntry(void* module, const char* name)
{
    return dlsym(module, name);
}

void UnloadModule(void* module)
{
    dlclose(module);
}

bool StandardInputIsTerminal()
{
    return isatty(STDIN_FILENO) != 0;
}

void SetEnvironment(const char* name, const char* value)
{
    // The third argument of 1 replaces a value that is already set.
    setenv(name, value, 1);
}

#endif

}  // namespace standin
