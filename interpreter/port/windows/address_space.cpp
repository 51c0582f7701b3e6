#include "interpreter/port/address_space.h"

#include <windows.h>

#include <cstdint>

namespace kestrel {

// The user part of a 32-bit game's address space: 2 GiB (4 GiB when it is
// large-address-aware on a 64-bit Windows). What is taken is what is not
// free, counted region by region: GlobalMemoryStatusEx leaves out what the
// system (or Wine) holds in the process for itself, and under 32-bit Wine
// allocations failed with it reporting half the space still available. A
// 64-bit process has terabytes and meets the machine's memory first: no
// limit, and no walk.
bool ReadAddressSpace(AddressSpace* space)
{
    space->used = 0;
    space->limit = 0;
    if (sizeof(void*) != 4)
        return true;
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    auto* at = static_cast<unsigned char*>(system.lpMinimumApplicationAddress);
    auto* end = static_cast<unsigned char*>(system.lpMaximumApplicationAddress);
    std::size_t free = 0;
    MEMORY_BASIC_INFORMATION region;
    while (at < end && VirtualQuery(at, &region, sizeof region) != 0) {
        if (region.State == MEM_FREE)
            free += region.RegionSize;
        at = static_cast<unsigned char*>(region.BaseAddress) + region.RegionSize;
    }
    space->limit = static_cast<std::size_t>(end - static_cast<unsigned char*>(system.lpMinimumApplicationAddress));
    space->used = free < space->limit ? space->limit - free : 0;
    return true;
}

}  // namespace kestrel
