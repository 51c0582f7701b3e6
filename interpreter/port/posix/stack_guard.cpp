#include "interpreter/port/stack_guard.h"

namespace kestrel {

// The interpreter's SIGSEGV handler, behind the module's relay, turns the
// fault of an overflow into SystemStackError on its alternate signal stack.
void GuardMachineStacks() {}
void DropMachineStackGuard() {}
void GameThreadEntersInterpreter() {}
void GameThreadLeavesInterpreter() {}

}  // namespace kestrel
