// Children that Ruby code forks run on in the evaluated text (fork without a
// block, IO.popen("-")), in the block given to fork, in the Thread that forked,
// or in the rest of the module's own work (an at_exit block run by Terminate,
// a $stdout whose flush forks). Each ends as a standalone Ruby child would,
// after the interpreter's own cleanup, and never returns into the game nor
// runs the game's exit handlers.
#pragma once

namespace kestrel {

// Sets up what every fork of the process does: the host's C library output
// buffers are flushed first, so that no child writes the game's buffered
// output a second time; the console queue is taken whole into the child and
// emptied there; and in a child forked while Ruby code runs (during a member
// call, on one of the interpreter's threads) exit() ends the process without
// the game's exit handlers. Called once, when the interpreter has started.
void WatchForForks();

// Which process an evaluation starts in, told apart from the children it may
// fork without a system call; given back to EndIfForkedChild.
long EvaluationProcess();

// Called right after an evaluation came back, with the state it came back in
// (0, or the interpreter's state of its non-local exit; $! holds the
// exception). In a child forked during the evaluation this ends the process
// as the interpreter ends one: at_exit blocks run, an uncaught exception is
// printed on standard error and gives status 1, exit gives its own status,
// and reaching the end gives 0. In the process the evaluation started in it
// does nothing (a process the game itself forked evaluates as any other).
void EndIfForkedChild(long evaluationProcess, int state);

// After the interpreter's cleanup has run (Terminate): in a child forked
// during it, ends the process with `status` at once.
void EndIfForkedDuringCleanup(long process, int status);

}  // namespace kestrel
