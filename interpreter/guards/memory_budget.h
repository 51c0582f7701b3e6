// Keeps the interpreter from taking the memory the game needs. Ruby code that
// allocates without end would otherwise fill the process's address space:
// the interpreter then ends the process ("[FATAL] failed to allocate memory")
// when it cannot even make its NoMemoryError, or leaves the game unable to
// allocate after the failed call.
#pragma once

#include <cstddef>

namespace kestrel {

// The address space the interpreter leaves the game: a quarter of what the
// process may have, at most 256 MiB.
std::size_t MemoryReserveFor(std::size_t limit);

// Watches every collection from now on: when the process has grown into the
// game's reserve, the Ruby code running next raises NoMemoryError ("failed to
// allocate memory"). The interpreter must be running.
void WatchMemoryBudget();

// At the start of each member call, once the budget has been overrun: the
// process as it is now is what the call is measured against.
void SettleMemoryBudget();

}  // namespace kestrel
