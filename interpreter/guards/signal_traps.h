// Signal.trap, Kernel#trap, Kernel.trap and Signal's private copy go through
// the module, in the interpreter's own method definitions
// (method_definitions.h), so that no route around it exists: a trap of a relayed signal changes the handler
// behind the relay rather than the relay, and every change a trap makes is
// known to be Ruby's (see host_signals.h). Kernel#syscall and Kernel.syscall
// go through it the same way, so that a system call of Ruby code's own choosing
// is known to the check of the relays when the member call ends.
#pragma once

namespace kestrel {

// Called once, when the interpreter has started. False if it could not.
bool GuardSignalTraps();

// At the start of a member call, after a child ended while the game ran its
// own code: wakes the interpreter's waits for children, without running Ruby
// code's trap of CHLD.
void WakeChildWaiters();

}  // namespace kestrel
