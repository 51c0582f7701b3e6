// The host's signal dispositions, kept while the interpreter lives in its
// process.
//
// The host's disposition of every signal is saved before the first start and
// put back after the start and after Terminate. While the interpreter runs it
// keeps four, SIGCHLD, SIGPIPE, SIGVTALRM and SIGSEGV, each behind a relay of
// the module's own that leaves the host's use of the signal as it was; Ruby
// code's trap of CHLD or PIPE goes behind the relay. Windows has only the C
// runtime's seven signals, and the interpreter keeps none of them. What each
// relay does, and why: docs/process.md, "Signals".
#pragma once

#include <cstddef>

namespace kestrel {

// Saves the disposition of every signal, the first time only.
void SaveHostSignals();

// After the start: the host's dispositions back, except the relays above.
void SettleSignalsAfterStart();

// After a start that failed: the host's disposition for every signal.
void GiveBackAllSignals();

// Around the interpreter's cleanup at Terminate; afterwards the host's
// disposition is back where the module or the interpreter had one (a relay,
// or what a trap by Ruby code set and is still there), and one the game set
// itself after the start stays the game's.
void NoteSignalsBeforeCleanup();
void GiveBackOurSignals();

// The game's thread enters or leaves the interpreter (a member call). Both
// check that the relays of CHLD and PIPE are in place, and put back one that
// is not, with what replaced it behind it: the game's new disposition when
// entering, Ruby code's handler when leaving. Entering always reads them (the
// game may have run any code of its own). Leaving reads them only when code
// that could replace a relay may have run during the call: a shared object
// loaded since the interpreter first started (a C extension, Fiddle), from
// then on at every call, or a system call of Ruby code's own choosing (see
// NoteRawSystemCall). The interpreter itself changes CHLD and PIPE only in
// trap, which puts the relay back at once, and in the children it forks. A
// change made during the call by the game's own code (another of its threads,
// its console) is then found when the game's thread next enters, and kept as
// the game's.
void SignalsEnterInterpreter();
void SignalsLeaveInterpreter();

// Ruby code makes a system call of its own choosing (Kernel#syscall), which
// may replace a relay: the check when the game's thread leaves the
// interpreter is made this time.
void NoteRawSystemCall();

// Whether a SIGCHLD came while the game ran its own code since the last time
// this was asked. The interpreter needs it, to wake a Ruby thread waiting for
// a child that ended then; Ruby code's trap of CHLD does not get it.
bool ChildEndedMeanwhile();

// Calls the interpreter's handler of SIGCHLD as though one had just come.
void PassChildSignalToInterpreter();

// SIGCHLD, or 0 where there is none.
int ChildSignal();

// The number of the relayed signal with this name ("CHLD", without "SIG"),
// or 0.
int RelayedSignalNamed(const char* name, std::size_t length);

// Around the interpreter's trap of a signal. With the relay in its place the
// interpreter would take it for a handler it does not know: trap would answer
// nil for the previous handler, and putting that nil back would make the
// signal run a command of nil, raising NoMethodError in whatever Ruby code runs
// when the next one comes. So its own handler is put back for the change, and
// afterwards the relay goes in front of the new one. Any other signal, or
// none alive, is left alone.
void BeginTrapChange(int signal);
void EndTrapChange(int signal);

}  // namespace kestrel
