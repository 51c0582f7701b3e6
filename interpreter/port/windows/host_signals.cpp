#include "interpreter/port/host_signals.h"

#include <ruby.h>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <initializer_list>

namespace kestrel {
namespace {

// Windows has only the C runtime's signals, and the interpreter keeps none of
// them: each gets the host's handler back after the start. Ruby code's trap
// sets one; at Terminate the host's comes back only where what Ruby code's
// last trap set is still there, so a handler the game set after the start
// stays the game's.
const int kRuntimeSignals[] = {SIGINT, SIGILL, SIGFPE, SIGSEGV, SIGTERM, SIGBREAK, SIGABRT};
constexpr int kRuntimeSignalCount = sizeof kRuntimeSignals / sizeof kRuntimeSignals[0];
using Handler = void(__cdecl*)(int);
Handler g_host[kRuntimeSignalCount];          // before the first start
Handler g_beforeTrap[kRuntimeSignalCount];    // before Ruby code's trap now running
Handler g_rubySet[kRuntimeSignalCount];       // what Ruby code's last trap set
bool g_rubyChanged[kRuntimeSignalCount];      // whether a trap set one since the start
Handler g_beforeCleanup[kRuntimeSignalCount];
bool g_ours[kRuntimeSignalCount];             // at Terminate: Ruby code's, still there
bool g_saved = false;
bool g_live = false;                          // between the start and Terminate

// The C runtime reads a handler only by setting one: the default stands in
// for the moment between.
Handler CurrentHandler(int signal)
{
    Handler handler = std::signal(signal, SIG_DFL);
    std::signal(signal, handler);
    return handler;
}

}  // namespace

void SaveHostSignals()
{
    if (g_saved)
        return;
    for (int i = 0; i < kRuntimeSignalCount; ++i)
        g_host[i] = CurrentHandler(kRuntimeSignals[i]);
    g_saved = true;
}

void GiveBackAllSignals()
{
    for (int i = 0; i < kRuntimeSignalCount; ++i)
        std::signal(kRuntimeSignals[i], g_host[i]);
}

void SettleSignalsAfterStart()
{
    GiveBackAllSignals();
    g_live = true;
}

void SignalsEnterInterpreter() {}
void SignalsLeaveInterpreter() {}
void NoteRawSystemCall() {}

bool ChildEndedMeanwhile()
{
    return false;
}

void PassChildSignalToInterpreter() {}

void NoteSignalsBeforeCleanup()
{
    if (!g_live)
        return;
    for (int i = 0; i < kRuntimeSignalCount; ++i) {
        g_beforeCleanup[i] = CurrentHandler(kRuntimeSignals[i]);
        g_ours[i] = g_rubyChanged[i] && g_beforeCleanup[i] == g_rubySet[i];
    }
}

// The interpreter's cleanup sets SIGINT back to the default where its own
// handler was: one it changed that was the game's is put back as it was.
void GiveBackOurSignals()
{
    if (!g_live)
        return;
    g_live = false;
    for (int i = 0; i < kRuntimeSignalCount; ++i) {
        if (g_ours[i])
            std::signal(kRuntimeSignals[i], g_host[i]);
        else if (CurrentHandler(kRuntimeSignals[i]) != g_beforeCleanup[i])
            std::signal(kRuntimeSignals[i], g_beforeCleanup[i]);
    }
}

int RelayedSignalNamed(const char*, std::size_t)
{
    return 0;
}

int ChildSignal()
{
    return 0;
}

void BeginTrapChange(int)
{
    if (!g_live)
        return;
    for (int i = 0; i < kRuntimeSignalCount; ++i)
        g_beforeTrap[i] = CurrentHandler(kRuntimeSignals[i]);
}

void EndTrapChange(int)
{
    if (!g_live)
        return;
    for (int i = 0; i < kRuntimeSignalCount; ++i) {
        Handler now = CurrentHandler(kRuntimeSignals[i]);
        if (now != g_beforeTrap[i]) {
            g_rubyChanged[i] = true;
            g_rubySet[i] = now;
        }
    }
}

}  // namespace kestrel
