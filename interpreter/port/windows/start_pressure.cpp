/*
 * Reserves kStartAddressSpace of address space without committing it and releases it at once, to
 * tell whether the interpreter's heaps still fit; the descriptor and timer checks always pass
 * here.
 */
#include "interpreter/port/start_pressure.h"

#include <ruby.h>  // before windows.h, as ruby_internals.h needs it
#include <windows.h>

#include <cstddef>

#include "interpreter/ruby_internals.h"

namespace kestrel {
namespace {

bool AddressSpaceLeft()
{
    void* block = VirtualAlloc(nullptr, kStartAddressSpace, MEM_RESERVE, PAGE_NOACCESS);
    if (block == nullptr)
        return false;
    // MEM_RELEASE frees the whole reservation and requires a size of 0 with the base VirtualAlloc
    // returned.
    VirtualFree(block, 0, MEM_RELEASE);
    return true;
}

bool DescriptorsLeft()
{
    return true;
}

bool TimerLeft()
{
    return true;
}

}  // namespace

bool InterpreterCanStart()
{
    return AddressSpaceLeft() && DescriptorsLeft() && TimerLeft();
}

}  // namespace kestrel
