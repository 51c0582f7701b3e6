#include "interpreter/port/process_settings.h"

#include <ruby.h>  // before windows.h, as ruby_internals.h needs it
#include <windows.h>

#include "interpreter/ruby_internals.h"

namespace kestrel {
namespace {

// The interpreter reads the process's environment through the system: the
// heap growth setting is put there for the start, and the game's own value
// (or its absence) put back. Windows has no huge-page setting that the
// interpreter changes.
char g_gameHeapGrowth[64];
DWORD g_gameHeapGrowthLength = 0;

}  // namespace

void SaveProcessSettings()
{
    g_gameHeapGrowthLength = GetEnvironmentVariableA(KESTREL_HEAP_GROWTH_NAME, g_gameHeapGrowth, sizeof g_gameHeapGrowth);
    if (g_gameHeapGrowthLength >= sizeof g_gameHeapGrowth)
        g_gameHeapGrowthLength = 0;  // too long for a number: dropped
    SetEnvironmentVariableA(KESTREL_HEAP_GROWTH_NAME, KESTREL_HEAP_GROWTH_SLOTS);
}

void RestoreProcessSettings()
{
    SetEnvironmentVariableA(KESTREL_HEAP_GROWTH_NAME, g_gameHeapGrowthLength > 0 ? g_gameHeapGrowth : nullptr);
}

}  // namespace kestrel
