#include "interpreter/address_space.h"

#include <windows.h>

#include <cstdint>

namespace kestrel {

// The user part of the process's address space: 2 GiB for a 32-bit game
// (4 GiB when it is large-address-aware on a 64-bit Windows). A 64-bit
// process has terabytes and meets the machine's memory first: no limit.
bool ReadAddressSpace(AddressSpace* space)
{
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return false;
    space->used = static_cast<std::size_t>(status.ullTotalVirtual - status.ullAvailVirtual);
    space->limit = sizeof(void*) == 4 ? static_cast<std::size_t>(status.ullTotalVirtual) : 0;
    return true;
}

}  // namespace kestrel
