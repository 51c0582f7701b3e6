/*
 * Brackets each member call on the game's thread: entering marks the call as inside, checks the
 * signal relays, settles the memory budget, wakes waits for children that ended meanwhile and
 * drains the console queue; leaving forgets this call's continuations, drains again and undoes the
 * steps in reverse order.
 */
#include "interpreter/member_call.h"

#include <atomic>

#include "interpreter/console_queue.h"
#include "interpreter/continuation_guard.h"
#include "interpreter/host_signals.h"
#include "interpreter/lifecycle.h"
#include "interpreter/memory_budget.h"
#include "interpreter/signal_traps.h"
#include "interpreter/stack_guard.h"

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
    // SealContinuations needs the interpreter running, so it is skipped whenever
    // InterpreterRefusal returns something.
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
