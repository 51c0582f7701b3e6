// How Windows keeps this library loaded whatever its host unloads.
#include "interpreter/port/library_pin.h"

#include <windows.h>

namespace kestrel {
namespace {

// The pin flag keeps the library loaded until the process ends, whatever
// FreeLibrary calls follow; the handle it gives needs no release.
bool PinThisLibrary()
{
    HMODULE module = nullptr;
    return GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                              reinterpret_cast<LPCSTR>(&PinThisLibrary), &module) != 0;
}

bool g_pinned = false;

}  // namespace

bool PinLibrary()
{
    if (!g_pinned)
        g_pinned = PinThisLibrary();
    return g_pinned;
}

}  // namespace kestrel
