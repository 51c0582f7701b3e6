#include "interpreter/member_call.h"

#include "interpreter/console_queue.h"
#include "interpreter/continuation_guard.h"
#include "interpreter/host_signals.h"
#include "interpreter/lifecycle.h"
#include "interpreter/memory_budget.h"
#include "interpreter/stack_guard.h"

namespace kestrel {

void BeginMemberCall()
{
    SignalsEnterInterpreter();
    GameThreadEntersInterpreter();
    SettleMemoryBudget();
    ConsoleQueueGameInside(true);
    DrainConsoleQueue();
}

void EndMemberCall()
{
    if (InterpreterRefusal() == nullptr)
        SealContinuations();
    DrainConsoleQueue();
    ConsoleQueueGameInside(false);
    GameThreadLeavesInterpreter();
    SignalsLeaveInterpreter();
}

}  // namespace kestrel
