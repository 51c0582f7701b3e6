#include "interpreter/port/address_space.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>

namespace kestrel {
namespace {

// Without a limit, a 32-bit process still ends at its address space: 3 GiB
// under a 32-bit kernel (4 under a 64-bit one). A 64-bit process meets the
// machine's memory first, which no budget of the process can see.
std::size_t AddressSpaceLimit()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return static_cast<std::size_t>(limit.rlim_cur);
    if (sizeof(void*) == 4)
        return std::size_t{3} << 30;
    return 0;
}

// The first field of /proc/self/statm: the pages the process has mapped,
// which is what RLIMIT_AS counts.
bool ReadMappedBytes(std::size_t* bytes)
{
    int file = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    char text[64];
    ssize_t length = read(file, text, sizeof text - 1);
    close(file);
    if (length <= 0)
        return false;
    std::size_t pages = 0;
    ssize_t i = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
        pages = pages * 10 + static_cast<std::size_t>(text[i] - '0');
    if (i == 0)
        return false;
    *bytes = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return true;
}

}  // namespace

bool ReadAddressSpace(AddressSpace* space)
{
    space->limit = AddressSpaceLimit();
    return ReadMappedBytes(&space->used);
}

}  // namespace kestrel
