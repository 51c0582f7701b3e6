#include "interpreter/port/host_signals.h"

#include <ruby.h>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include <errno.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrel {
namespace {

struct sigaction g_host[NSIG];    // before the first start
bool g_hostKnown[NSIG];           // false where the system let us neither read nor set it
// The interpreter's handlers behind the relays, as it last set them. Ruby code
// changes them (trap) while relays may read them on any thread: a change is
// written to the slot not in use, then that slot is switched in.
struct sigaction g_rubySlots[2][NSIG];
volatile sig_atomic_t g_rubySlot = 0;
bool g_saved = false;
pthread_t g_gameThread;
stack_t g_hostAltStack;  // the game thread's, replaced by the interpreter's at the start

volatile sig_atomic_t g_inInterpreter = 0;  // the game's thread is in a member call
volatile sig_atomic_t g_relaysOn = 0;       // the interpreter is alive
volatile sig_atomic_t g_childPending = 0;   // a SIGCHLD came while the game ran its own code
volatile sig_atomic_t g_rawSystemCall = 0;  // Ruby code made a system call of its own in this member call

// The dynamic linker's count of shared objects loaded, when the interpreter
// first started, and whether one was loaded after it: its code may replace a
// relay during any later member call.
unsigned long long g_loadsAtStart = 0;
bool g_loadsTaken = false;
bool g_loadsKnown = false;
bool g_loadedSinceStart = false;

// What Ruby code's traps did to the signals that are not relayed: each
// signal's disposition before a trap, whether a trap has changed it, and to
// what, last.
struct sigaction g_beforeTrap[NSIG];
bool g_rubyChanged[NSIG];
struct sigaction g_rubySet[NSIG];
// At Terminate: the dispositions before the interpreter's cleanup, and which
// of them are the module's or the interpreter's to give back.
struct sigaction g_beforeCleanup[NSIG];
bool g_ours[NSIG];

// Children that ended during a member call, for a host that has its children
// reaped on their own: reaped at the next member call unless Ruby code waited
// for them in this one. Written by the relay, read on the game's thread.
constexpr int kEndedCapacity = 64;
volatile sig_atomic_t g_endedDuringCall[kEndedCapacity];

const struct sigaction& Ruby(int signal)
{
    return g_rubySlots[g_rubySlot][signal];
}

bool IsDefault(const struct sigaction& action)
{
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
}

bool IsIgnored(const struct sigaction& action)
{
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

bool Same(const struct sigaction& one, const struct sigaction& other)
{
    const int kinds = SA_SIGINFO | SA_RESETHAND | SA_NOCLDWAIT | SA_NOCLDSTOP | SA_ONSTACK | SA_RESTART | SA_NODEFER;
    if ((one.sa_flags & kinds) != (other.sa_flags & kinds))
        return false;
    if (one.sa_flags & SA_SIGINFO)
        return one.sa_sigaction == other.sa_sigaction;
    return one.sa_handler == other.sa_handler;
}

// The host has its children reaped as they end (SIGCHLD ignored, or
// SA_NOCLDWAIT). The relay never asks the system for that, which would take
// the statuses of Ruby's children from the interpreter, and does it itself.
bool HostReapsChildren()
{
    const struct sigaction& host = g_host[SIGCHLD];
    return IsIgnored(host) || (host.sa_flags & SA_NOCLDWAIT) != 0;
}

bool ChildEnded(const siginfo_t* info)
{
    return info != nullptr && (info->si_code == CLD_EXITED || info->si_code == CLD_KILLED || info->si_code == CLD_DUMPED);
}

void RememberEndedDuringCall(pid_t child)
{
    for (int i = 0; i < kEndedCapacity; ++i) {
        if (g_endedDuringCall[i] == 0) {
            g_endedDuringCall[i] = child;
            return;
        }
    }
}

void Call(const struct sigaction& action, int signal, siginfo_t* info, void* context)
{
    if (action.sa_flags & SA_SIGINFO)
        action.sa_sigaction(signal, info, context);
    else if (!IsDefault(action) && !IsIgnored(action))
        action.sa_handler(signal);
}

// Does for the signal what the host's disposition says. A default that ends
// the process ends it as it would have without the relay: the default comes
// back and the signal is sent again to this thread, where it arrives as soon
// as the relay returns.
void GiveToHost(int signal, siginfo_t* info, void* context)
{
    struct sigaction& host = g_host[signal];
    if (IsDefault(host)) {
        if (signal == SIGCHLD)
            return;  // ignored by default
        sigaction(signal, &host, nullptr);
        pthread_kill(pthread_self(), signal);
        return;
    }
    if (host.sa_flags & SA_RESETHAND) {
        struct sigaction once = host;
        host.sa_handler = SIG_DFL;
        host.sa_flags &= ~SA_SIGINFO;
        Call(once, signal, info, context);
        return;
    }
    Call(host, signal, info, context);
}

bool SentByAnotherProcess(const siginfo_t* info)
{
    return info != nullptr && info->si_code == SI_USER && info->si_pid != getpid();
}

// A child that ends while the game runs its own code is the game's as far as
// a host that has its children reaped is concerned: reaped here. One that ends
// during a member call is left to Ruby code for the rest of that call.
void ChildRelay(int signal, siginfo_t* info, void* context)
{
    int savedErrno = errno;
    bool inInterpreter = g_relaysOn && g_inInterpreter;
    if (g_relaysOn) {
        if (inInterpreter)
            Call(Ruby(signal), signal, info, context);
        else
            g_childPending = 1;
    }
    if (HostReapsChildren() && ChildEnded(info) && info->si_pid > 0) {
        if (inInterpreter)
            RememberEndedDuringCall(info->si_pid);
        else
            waitpid(info->si_pid, nullptr, WNOHANG);
    }
    bool stopOrContinue = info != nullptr && (info->si_code == CLD_STOPPED || info->si_code == CLD_CONTINUED);
    if (!(stopOrContinue && (g_host[signal].sa_flags & SA_NOCLDSTOP)))
        GiveToHost(signal, info, context);
    errno = savedErrno;
}

// A write to a closed pipe on a thread that is running Ruby code goes to the
// interpreter, which ignores it unless Ruby code trapped PIPE; the write fails
// with EPIPE.
void PipeRelay(int signal, siginfo_t* info, void* context)
{
    int savedErrno = errno;
    bool onGameThread = pthread_equal(pthread_self(), g_gameThread) != 0;
    bool rubyRuns = g_relaysOn && ruby_native_thread_p() && (!onGameThread || g_inInterpreter);
    if (!rubyRuns || SentByAnotherProcess(info))
        GiveToHost(signal, info, context);
    else
        Call(Ruby(signal), signal, info, context);
    errno = savedErrno;
}

// A fault on a thread that is running Ruby code goes to the interpreter, which
// turns an overflow of the machine stack into SystemStackError (deeply nested
// data, say) and reports anything else itself; any other goes to the host.
void FaultRelay(int signal, siginfo_t* info, void* context)
{
    bool onGameThread = pthread_equal(pthread_self(), g_gameThread) != 0;
    if (g_relaysOn && ruby_native_thread_p() && (!onGameThread || g_inInterpreter))
        Call(Ruby(signal), signal, info, context);
    else
        GiveToHost(signal, info, context);
}

// The interpreter wakes one of its threads with pthread_kill (SI_TKILL) or
// with its timer (SI_TIMER).
void WakeupRelay(int signal, siginfo_t* info, void* context)
{
    int savedErrno = errno;
    bool wakeup = info != nullptr && (info->si_code == SI_TKILL || info->si_code == SI_TIMER);
    if (!wakeup)
        GiveToHost(signal, info, context);
    errno = savedErrno;
}

struct Relay {
    int signal;
    void (*relay)(int, siginfo_t*, void*);
    int flags;
};

const Relay kRelays[] = {
    {SIGCHLD, ChildRelay, SA_RESTART},
    {SIGPIPE, PipeRelay, SA_RESTART},
    {SIGVTALRM, WakeupRelay, 0},
    {SIGSEGV, FaultRelay, SA_ONSTACK},
};

const Relay* RelayFor(int signal)
{
    for (const Relay& relay : kRelays) {
        if (relay.signal == signal)
            return &relay;
    }
    return nullptr;
}

void InstallRelay(const Relay& relay)
{
    struct sigaction action = {};
    action.sa_sigaction = relay.relay;
    action.sa_flags = SA_SIGINFO | relay.flags;
    const struct sigaction& host = g_host[relay.signal];
    // Blocked while it runs: what either side asked for. The interpreter may
    // leave a fault's relay by a jump, and unblocks only the fault itself.
    action.sa_mask = Ruby(relay.signal).sa_mask;
    for (int other = 1; other < NSIG; ++other) {
        if (sigismember(&host.sa_mask, other) == 1)
            sigaddset(&action.sa_mask, other);
    }
    sigaction(relay.signal, &action, nullptr);
}

bool Settable(int signal)
{
    return signal != SIGKILL && signal != SIGSTOP && g_hostKnown[signal];
}

bool IsRelay(const struct sigaction& action, const Relay& relay)
{
    return (action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == relay.relay;
}

// The interpreter's handler behind the relay becomes `action`: written to the
// slot not in use, which is then switched in.
void SetRubyHandler(int signal, const struct sigaction& action)
{
    int spare = 1 - g_rubySlot;
    std::memcpy(g_rubySlots[spare], g_rubySlots[g_rubySlot], sizeof g_rubySlots[spare]);
    g_rubySlots[spare][signal] = action;
    g_rubySlot = spare;
}

// Ruby code can trap CHLD and PIPE (the other relayed signals are reserved to
// the interpreter). Whatever took a relay's place is put behind it: during a
// member call that was Ruby code, in between it was the game.
void KeepRelays(bool duringCall)
{
    if (!g_relaysOn)
        return;
    for (int signal : {SIGCHLD, SIGPIPE}) {
        const Relay* relay = RelayFor(signal);
        struct sigaction now = {};
        if (!Settable(signal) || sigaction(signal, nullptr, &now) != 0 || IsRelay(now, *relay))
            continue;
        if (duringCall)
            SetRubyHandler(signal, now);
        else
            g_host[signal] = now;
        InstallRelay(*relay);
    }
}

struct LoadCount {
    unsigned long long loads;
    bool known;
};

// Called by dl_iterate_phdr for the first object only. `info` lies in the
// loader's frame, on stack the interpreter's jumps may have left marked as
// out of use in the address sanitizer's map (it sees no jump it did not
// make); the loader's own code is not checked, nor is this read.
__attribute__((no_sanitize_address)) int ReadLoadCount(struct dl_phdr_info* info, std::size_t size, void* data)
{
    LoadCount* count = static_cast<LoadCount*>(data);
    if (size >= offsetof(struct dl_phdr_info, dlpi_adds) + sizeof info->dlpi_adds) {
        count->loads = info->dlpi_adds;
        count->known = true;
    }
    return 1;
}

// The dynamic linker's count of loads (dlpi_adds), read without walking the
// objects; false where it gives none.
bool SharedObjectLoads(unsigned long long* loads)
{
    LoadCount count = {0, false};
    dl_iterate_phdr(ReadLoadCount, &count);
    *loads = count.loads;
    return count.known;
}

// Whether code that could replace a relay may have run during the member call
// now ending (see host_signals.h). Once a shared object was loaded after the
// start, always: its code stays in the process and may run in any call.
bool RelaysMayHaveBeenReplaced()
{
    bool raw = g_rawSystemCall != 0;
    g_rawSystemCall = 0;
    if (!g_loadedSinceStart) {
        unsigned long long loads = 0;
        g_loadedSinceStart = !g_loadsKnown || !SharedObjectLoads(&loads) || loads != g_loadsAtStart;
    }
    return raw || g_loadedSinceStart;
}

// Reaps, for a host that has its children reaped, those that ended during the
// last member call and that Ruby code did not wait for.
void ReapEndedDuringCall()
{
    for (int i = 0; i < kEndedCapacity; ++i) {
        pid_t child = g_endedDuringCall[i];
        if (child != 0) {
            g_endedDuringCall[i] = 0;
            waitpid(child, nullptr, WNOHANG);
        }
    }
}

// The interpreter's alternate signal stack is freed with it; the game's
// thread gets its own back (or none, as before).
void GiveBackAlternateStack()
{
    stack_t host = g_hostAltStack;
    host.ss_flags &= SS_DISABLE;
    sigaltstack(&host, nullptr);
}

}  // namespace

void SaveHostSignals()
{
    if (g_saved)
        return;
    for (int signal = 1; signal < NSIG; ++signal)
        g_hostKnown[signal] = sigaction(signal, nullptr, &g_host[signal]) == 0;
    g_gameThread = pthread_self();
    if (sigaltstack(nullptr, &g_hostAltStack) != 0)
        g_hostAltStack.ss_flags = SS_DISABLE;
    g_saved = true;
}

void SettleSignalsAfterStart()
{
    for (int signal = 1; signal < NSIG; ++signal) {
        if (!Settable(signal))
            continue;
        if (const Relay* relay = RelayFor(signal)) {
            sigaction(signal, nullptr, &g_rubySlots[g_rubySlot][signal]);
            InstallRelay(*relay);
        } else {
            sigaction(signal, &g_host[signal], nullptr);
        }
    }
    // The first start only: what was loaded while an earlier interpreter
    // lived may be reached again by a later one.
    if (!g_loadsTaken) {
        g_loadsTaken = true;
        g_loadsKnown = SharedObjectLoads(&g_loadsAtStart);
    }
    g_relaysOn = 1;
}

void GiveBackAllSignals()
{
    g_relaysOn = 0;
    g_inInterpreter = 0;
    for (int signal = 1; signal < NSIG; ++signal) {
        if (Settable(signal))
            sigaction(signal, &g_host[signal], nullptr);
    }
    GiveBackAlternateStack();
}

void SignalsEnterInterpreter()
{
    KeepRelays(false);
    g_inInterpreter = 1;
}

void SignalsLeaveInterpreter()
{
    g_inInterpreter = 0;
    if (RelaysMayHaveBeenReplaced())
        KeepRelays(true);
    if (HostReapsChildren())
        ReapEndedDuringCall();
}

void NoteRawSystemCall()
{
    g_rawSystemCall = 1;
}

bool ChildEndedMeanwhile()
{
    if (!g_relaysOn || !g_childPending)
        return false;
    g_childPending = 0;
    return true;
}

// As though a SIGCHLD had just come from a child of this process.
void PassChildSignalToInterpreter()
{
    if (!g_relaysOn)
        return;
    siginfo_t info = {};
    info.si_signo = SIGCHLD;
    info.si_code = SI_USER;
    info.si_pid = getpid();
    Call(Ruby(SIGCHLD), SIGCHLD, &info, nullptr);
}

int ChildSignal()
{
    return SIGCHLD;
}

int RelayedSignalNamed(const char* name, std::size_t length)
{
    static const struct {
        const char* name;
        int signal;
    } kNames[] = {{"CHLD", SIGCHLD}, {"CLD", SIGCHLD}, {"PIPE", SIGPIPE}, {"VTALRM", SIGVTALRM}, {"SEGV", SIGSEGV}};
    for (const auto& known : kNames) {
        if (std::strlen(known.name) == length && std::memcmp(known.name, name, length) == 0)
            return known.signal;
    }
    return 0;
}

// For the change the interpreter's own handler is in place: it reads its
// previous handler back as it would without the relay. Every other signal's
// disposition is noted, to tell afterwards what the trap changed.
void BeginTrapChange(int signal)
{
    if (!g_relaysOn)
        return;
    for (int other = 1; other < NSIG; ++other) {
        if (Settable(other) && RelayFor(other) == nullptr)
            sigaction(other, nullptr, &g_beforeTrap[other]);
    }
    if (signal > 0 && signal < NSIG && RelayFor(signal) != nullptr)
        sigaction(signal, &Ruby(signal), nullptr);
}

void EndTrapChange(int signal)
{
    if (!g_relaysOn)
        return;
    for (int other = 1; other < NSIG; ++other) {
        struct sigaction now = {};
        if (!Settable(other) || RelayFor(other) != nullptr || sigaction(other, nullptr, &now) != 0)
            continue;
        if (!Same(now, g_beforeTrap[other])) {
            g_rubyChanged[other] = true;
            g_rubySet[other] = now;
        }
    }
    const Relay* relay = signal > 0 && signal < NSIG ? RelayFor(signal) : nullptr;
    if (relay == nullptr)
        return;
    struct sigaction now = {};
    sigaction(signal, nullptr, &now);
    SetRubyHandler(signal, now);
    InstallRelay(*relay);
}

// Ours: a relay, or what Ruby code's last trap of the signal set, still there.
void NoteOurSignals()
{
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction now = {};
        if (!Settable(signal) || sigaction(signal, nullptr, &now) != 0)
            continue;
        const Relay* relay = RelayFor(signal);
        bool ours = relay != nullptr ? IsRelay(now, *relay) : g_rubyChanged[signal] && Same(now, g_rubySet[signal]);
        g_ours[signal] = g_ours[signal] || ours;
    }
}

void NoteSignalsBeforeCleanup()
{
    if (!g_relaysOn)
        return;
    NoteOurSignals();
    for (int signal = 1; signal < NSIG; ++signal) {
        if (Settable(signal))
            sigaction(signal, nullptr, &g_beforeCleanup[signal]);
    }
}

// The interpreter's cleanup changes SIGINT (to ignored, or to the default
// after a trap): a disposition it changed that was the game's is put back as
// it was before the cleanup.
void GiveBackOurSignals()
{
    NoteOurSignals();
    g_relaysOn = 0;
    g_inInterpreter = 0;
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction now = {};
        if (!Settable(signal) || sigaction(signal, nullptr, &now) != 0)
            continue;
        if (g_ours[signal])
            sigaction(signal, &g_host[signal], nullptr);
        else if (!Same(now, g_beforeCleanup[signal]))
            sigaction(signal, &g_beforeCleanup[signal], nullptr);
    }
    GiveBackAlternateStack();
}

}  // namespace kestrel
