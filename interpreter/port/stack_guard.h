// Turns an overflow of a machine stack in Ruby code into SystemStackError
// where the interpreter's own checks do not: a C method that calls Ruby
// methods through the interpreter's fast path (Array#inspect and #== of a
// deeply nested Array) is not checked, and on Windows the interpreter has no
// handler for the fault that follows, so the game ended. On Linux the
// interpreter's own fault handler does this (see host_signals.h).
#pragma once

namespace kestrel {

// Once the interpreter runs: from now on an overflow on one of its threads
// (the game's inside a member call, its Threads, its Fibers) is raised as
// SystemStackError in the Ruby code that overflowed.
void GuardMachineStacks();

// Before the interpreter is finalized: overflows are the game's again.
void DropMachineStackGuard();

// The game's thread goes into the interpreter for a member call, or comes back.
void GameThreadEntersInterpreter();
void GameThreadLeavesInterpreter();

}  // namespace kestrel
