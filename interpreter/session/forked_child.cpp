#include "interpreter/session/forked_child.h"

#include <ruby.h>

#include "interpreter/console/console_queue.h"
#include "interpreter/port/portability.h"
#include "interpreter/session/member_call.h"

namespace kestrel {
namespace {

// Ruby ends a child that ran the block given to fork, or whose forking Thread
// came to its end, with exit() once its cleanup is done. The game forks its
// own children outside member calls, or on threads of its own.
void InChild()
{
    ConsoleQueueAfterForkInChild();
    if (InsideMemberCall() && ruby_native_thread_p())
        EndAtExitWithoutHandlers();
}

}  // namespace

void WatchForForks()
{
    WatchForks({ConsoleQueueBeforeFork, ConsoleQueueAfterForkInParent, InChild});
}

long EvaluationProcess()
{
    return static_cast<long>(ForkCount());
}

// ruby_cleanup runs the at_exit blocks and finalizers, flushes Ruby's own
// streams and turns the pending exception into the status, printing it when
// it is not a SystemExit (a signal ends the process as that signal). The
// process then ends without going back through the game: neither its exit
// handlers nor its buffers belong to this child.
void EndIfForkedChild(long evaluationProcess, int state)
{
    if (static_cast<long>(ForkCount()) == evaluationProcess)
        return;
    EndProcessNow(ruby_cleanup(state));
}

void EndIfForkedDuringCleanup(long process, int status)
{
    if (static_cast<long>(ForkCount()) != process)
        EndProcessNow(status);
}

}  // namespace kestrel
