// How much of the process's address space is taken, and how much the process
// may have: what the interpreter's memory budget is measured against.
#pragma once

#include <cstddef>

namespace kestrel {

struct AddressSpace {
    std::size_t used;   // bytes mapped or reserved by the whole process
    std::size_t limit;  // bytes it may have in all; 0 when there is no limit worth watching
};

// Reads both without allocating (it is called while the collector runs).
// False when they cannot be read.
bool ReadAddressSpace(AddressSpace* space);

}  // namespace kestrel
