#include "interpreter/port/start_pressure.h"

#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cstddef>

#include "interpreter/ruby_internals.h"

namespace kestrel {
namespace {

// Mapped writable but never touched: counted against the address-space and
// data limits, while no memory is used.
bool AddressSpaceLeft()
{
    void* block = mmap(nullptr, kStartAddressSpace, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED)
        return false;
    munmap(block, kStartAddressSpace);
    return true;
}

// The two event descriptors with which the interpreter's threads wake each
// other (measured: with one descriptor fewer, the start goes on without them,
// "scheduling broken").
bool DescriptorsLeft()
{
    constexpr int kPipes = 1;
    int ends[kPipes][2];
    int made = 0;
    while (made < kPipes && pipe(ends[made]) == 0)
        ++made;
    for (int i = 0; i < made; ++i) {
        close(ends[i][0]);
        close(ends[i][1]);
    }
    return made == kPipes;
}

// The timer with which the interpreter wakes its threads.
bool TimerLeft()
{
    struct sigevent event = {};
    event.sigev_notify = SIGEV_NONE;
    timer_t timer;
    if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0)
        return false;
    timer_delete(timer);
    return true;
}

}  // namespace

bool InterpreterCanStart()
{
    return AddressSpaceLeft() && DescriptorsLeft() && TimerLeft();
}

}  // namespace kestrel
