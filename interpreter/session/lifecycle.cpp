#include "interpreter/session/lifecycle.h"

#include <ruby.h>

#include "interpreter/console/console_output.h"
#include "interpreter/console/standard_streams.h"
#include "interpreter/console/terminate_errors.h"
#include "interpreter/guards/memory_budget.h"
#include "interpreter/guards/signal_traps.h"
#include "interpreter/port/host_signals.h"
#include "interpreter/port/portability.h"
#include "interpreter/port/process_settings.h"
#include "interpreter/port/stack_guard.h"
#include "interpreter/port/start_pressure.h"
#include "interpreter/runtime/compiled_code.h"
#include "interpreter/runtime/interpreter_thread.h"
#include "interpreter/session/evaluation.h"
#include "interpreter/session/forked_child.h"
#include "interpreter/session/member_call.h"

namespace kestrel {
namespace {

enum class Life { NotStarted, Running, StartFailed, Terminated };

// The interpreter is one per process and cannot be started again once
// finalized (a later start does nothing, and the next collection aborts the
// process), so its life is kept here.
Life g_life = Life::NotStarted;
const char kCouldNotStart[] = "the interpreter could not be started";
}  // namespace

void StartInterpreter()
{
    if (g_life != Life::NotStarted)
        return;
    TakeInterpreterThread();
    SaveHostSignals();
    SaveProcessSettings();
    bool started = InterpreterCanStart() && StartRubyRuntime() && PrepareEvaluation() && GuardSignalTraps();
    RestoreProcessSettings();
    g_life = started ? Life::Running : Life::StartFailed;
    if (started) {
        KeepStandardStreams();
        SettleSignalsAfterStart();
        WatchForForks();
        WatchMemoryBudget();
        GuardMachineStacks();
    } else {
        GiveBackAllSignals();
        WriteErrorLine(kCouldNotStart);
    }
}

const char* InterpreterRefusal()
{
    switch (g_life) {
    case Life::Running:
        if (!OnInterpreterThread())
            return "called from a thread other than the interpreter's";
        return nullptr;
    case Life::Terminated:
        return "the interpreter has been terminated";
    case Life::NotStarted:
    case Life::StartFailed:
        break;
    }
    return kCouldNotStart;
}

bool InterpreterRunning()
{
    return g_life == Life::Running;
}

// ruby_cleanup, unlike ruby_finalize, first stops every Thread and Ractor
// still alive, and its timer, before the interpreter is taken down. What its
// at_exit blocks and finalizers raise is written to the console; the
// interpreter is gone all the same.
// An at_exit block that forks without a block gives a child that runs the rest
// of the cleanup: it ends there, never returning into the game.
void TerminateInterpreter()
{
    long process = EvaluationProcess();
    BeginMemberCall();
    NoteSignalsBeforeCleanup();
    RouteTerminateErrors();
    int status = ruby_cleanup(0);
    EmptyCompiledCode();
    DropMachineStackGuard();
    FinishTerminateErrors();
    EndIfForkedDuringCleanup(process, status);
    g_life = Life::Terminated;
    EndMemberCall();
    GiveBackOurSignals();
}

}  // namespace kestrel
