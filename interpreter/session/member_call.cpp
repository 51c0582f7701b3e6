/*
 * Brackets each member call on the game's thread: Begin sets the inside flag first, then enters
 * signal, thread and memory handling and drains the console queue; End leaves them in mirrored
 * order and clears the flag last.
 */
#include "interpreter/session/member_call.h"

#include <atomic>

#include "interpreter/console/console_queue.h"
#include "interpreter/guards/continuation_guard.h"
#include "interpreter/guards/memory_budget.h"
#include "interpreter/guards/signal_traps.h"
#include "interpreter/port/host_signals.h"
#include "interpreter/port/stack_guard.h"
#include "interpreter/session/lifecycle.h"

namespace kestrel {
namespace {

// Read on whichever thread forks.
std::atomic<bool> g_inside{false};

}  // namespace

void BeginMemberCall()
{
    g_inside.store(true, std::memory_order_relaxed);
    SignalsEnterInterpreter();
    GameThreadEntersInterpreter();
    SettleMemoryBudget();
    if (ChildEndedMeanwhile())
        WakeChildWaiters();
    ConsoleQueueGameInside(true);
    DrainConsoleQueue();
}

void EndMemberCall()
{
    // Skipped once the interpreter is terminated or when called off its thread, as
    // InterpreterRefusal then gives a reason.
    if (InterpreterRefusal() == nullptr)
        SealContinuations();
    DrainConsoleQueue();
    ConsoleQueueGameInside(false);
    GameThreadLeavesInterpreter();
    SignalsLeaveInterpreter();
    g_inside.store(false, std::memory_order_relaxed);
}

bool InsideMemberCall()
{
    return g_inside.load(std::memory_order_relaxed);
}

}  // namespace kestrel
