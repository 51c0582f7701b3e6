#include "interpreter/process_settings.h"

#if defined(__linux__)
#include <sys/prctl.h>
#endif

#if defined(_WIN32)
#include <windows.h>
#else
#include <cstdlib>
#include <cstring>

extern char** environ;
#endif

namespace kestrel {
namespace {

#if defined(__linux__) && defined(PR_GET_THP_DISABLE)
int g_hugePagesDisabled = -1;  // as prctl gave it, or -1 when it could not

void SaveHugePages()
{
    g_hugePagesDisabled = prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0);
}

void RestoreHugePages()
{
    if (g_hugePagesDisabled >= 0)
        prctl(PR_SET_THP_DISABLE, g_hugePagesDisabled, 0, 0, 0);
}
#else
void SaveHugePages() {}
void RestoreHugePages() {}
#endif

// The one setting the start is given: the object heap grows by at most this
// many slots (10 MiB on 64-bit, 5 MiB on 32-bit) between two collections,
// where it would otherwise grow by 80 % of itself. The memory budget is
// checked at each collection (memory_budget.cpp); a larger step could take
// the process from under its budget to the end of its address space.
#define KESTREL_HEAP_GROWTH_NAME "RUBY_GC_HEAP_GROWTH_MAX_SLOTS"
#define KESTREL_HEAP_GROWTH_SLOTS "250000"

#if !defined(_WIN32)
char** g_environment = nullptr;
char** g_startEnvironment = nullptr;

// The interpreter's start reads RUBYOPT, RUBYLIB and the RUBY_ tuning
// variables (heap slots, stack sizes...), some of which end the process at
// the start (RUBY_GC_HEAP_INIT_SLOTS=1000 is a [BUG] and an abort in 3.1, a
// huge RUBY_THREAD_VM_STACK_SIZE a crash). The start sees the environment
// without them; the same strings otherwise.
bool ReadByTheStart(const char* variable)
{
    return std::strncmp(variable, "RUBY", 4) == 0;
}

void SaveEnvironment()
{
    g_environment = environ;
    std::size_t count = 0;
    while (environ != nullptr && environ[count] != nullptr)
        ++count;
    g_startEnvironment = static_cast<char**>(std::calloc(count + 2, sizeof(char*)));
    if (g_startEnvironment == nullptr)
        return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!ReadByTheStart(environ[i]))
            g_startEnvironment[kept++] = environ[i];
    }
    static char heapGrowth[] = KESTREL_HEAP_GROWTH_NAME "=" KESTREL_HEAP_GROWTH_SLOTS;
    g_startEnvironment[kept] = heapGrowth;
    environ = g_startEnvironment;
}

void RestoreEnvironment()
{
    if (g_environment != nullptr)
        environ = g_environment;
    std::free(g_startEnvironment);
    g_startEnvironment = nullptr;
}
#else
// The interpreter reads the process's environment through the system: the
// heap growth setting is put there for the start, and the game's own value
// (or its absence) put back.
char g_gameHeapGrowth[64];
DWORD g_gameHeapGrowthLength = 0;

void SaveEnvironment()
{
    g_gameHeapGrowthLength = GetEnvironmentVariableA(KESTREL_HEAP_GROWTH_NAME, g_gameHeapGrowth, sizeof g_gameHeapGrowth);
    if (g_gameHeapGrowthLength >= sizeof g_gameHeapGrowth)
        g_gameHeapGrowthLength = 0;  // too long for a number: dropped
    SetEnvironmentVariableA(KESTREL_HEAP_GROWTH_NAME, KESTREL_HEAP_GROWTH_SLOTS);
}

void RestoreEnvironment()
{
    SetEnvironmentVariableA(KESTREL_HEAP_GROWTH_NAME, g_gameHeapGrowthLength > 0 ? g_gameHeapGrowth : nullptr);
}
#endif

}  // namespace

void SaveProcessSettings()
{
    SaveHugePages();
    SaveEnvironment();
}

void RestoreProcessSettings()
{
    RestoreHugePages();
    RestoreEnvironment();
}

}  // namespace kestrel
