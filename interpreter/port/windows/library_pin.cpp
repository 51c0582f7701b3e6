// How Windows keeps this library loaded whatever its host unloads.
#include "interpreter/port/library_pin.h"

#include <windows.h>

namespace kestrel {

// The pin flag keeps the library loaded until the process ends, whatever
// FreeLibrary calls follow; the handle it gives needs no release.
bool PinLibrary()
{
    static bool pinned = false;
    if (pinned)
        return true;
    HMODULE module = nullptr;
    pinned = GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                                reinterpret_cast<LPCSTR>(&PinLibrary), &module) != 0;
    return pinned;
}

}  // namespace kestrel
