// A host that had handlers of its own before opening the module keeps them:
// after the start, while Ruby runs, and after Terminate.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "recording_host.h"

namespace {

volatile sig_atomic_t g_userSignals = 0;
volatile sig_atomic_t g_childSignals = 0;

void CountUserSignal(int)
{
    ++g_userSignals;
}

void CountChildSignal(int, siginfo_t*, void*)
{
    ++g_childSignals;
}

void Install(int signal, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

bool HandlerIs(int signal, void (*handler)(int))
{
    struct sigaction now = {};
    sigaction(signal, nullptr, &now);
    return (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == handler;
}

// The host's own SIGCHLD handler, as a game that waits for its children
// installs it, with the count started anew.
void CountChildrenAsTheHost()
{
    struct sigaction child = {};
    child.sa_sigaction = CountChildSignal;
    child.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&child.sa_mask);
    sigaction(SIGCHLD, &child, nullptr);
    g_childSignals = 0;
}

// What SIGCHLD's disposition calls now: the relay's function while the
// interpreter runs, the host's own once it is given back.
void (*ChildHandler())(int, siginfo_t*, void*)
{
    struct sigaction now = {};
    sigaction(SIGCHLD, nullptr, &now);
    return now.sa_sigaction;
}

void EndAChild()
{
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
}

TEST(HostHandlers, AreTheHostsAgainAfterTheStartWhileRubyRunsAndAfterTerminate)
{
    Install(SIGUSR1, CountUserSignal);
    Install(SIGHUP, SIG_IGN);
    CountChildrenAsTheHost();

    RecordingHost host;
    ASSERT_EQ(0, host.Open());
    EXPECT_TRUE(HandlerIs(SIGUSR1, CountUserSignal));
    EXPECT_TRUE(HandlerIs(SIGHUP, SIG_IGN));
    EXPECT_TRUE(HandlerIs(SIGINT, SIG_DFL));

    raise(SIGUSR1);
    EXPECT_EQ(1, g_userSignals);
    host.argument = "x = 1 + 1";
    EXPECT_EQ(1, host.Call("RunString"));  // the signal was the host's, not Ruby's
    host.argument = "Process.kill(:USR1, $$); sleep 0.1";
    EXPECT_EQ(1, host.Call("RunString"));
    EXPECT_EQ(2, g_userSignals);

    // The relay passes every ended child on to the host's handler, and the
    // interpreter still gets its own.
    EndAChild();
    EXPECT_EQ(1, g_childSignals);
    host.argument = "raise 'no status' unless system('true') && $?.success?";
    EXPECT_EQ(1, host.Call("RunString"));
    EXPECT_EQ(2, g_childSignals);

    EXPECT_EQ(1, host.Call("Terminate"));
    EXPECT_TRUE(HandlerIs(SIGUSR1, CountUserSignal));
    EXPECT_TRUE(HandlerIs(SIGHUP, SIG_IGN));
    EXPECT_TRUE(HandlerIs(SIGINT, SIG_DFL));
    struct sigaction now = {};
    sigaction(SIGCHLD, nullptr, &now);
    EXPECT_TRUE((now.sa_flags & SA_SIGINFO) != 0 && now.sa_sigaction == CountChildSignal);
    raise(SIGUSR1);
    EXPECT_EQ(3, g_userSignals);
    EndAChild();
    EXPECT_EQ(3, g_childSignals);
    EXPECT_EQ("kestrel locked & loaded!\n", host.console);
}

TEST(HostHandlers, ATrapByRubyCodeLastsUntilTerminate)
{
    Install(SIGUSR2, CountUserSignal);
    RecordingHost host;
    ASSERT_EQ(0, host.Open());
    host.argument = "$got = 0; trap(:USR2) { $got += 1 }; Process.kill(:USR2, $$); sleep 0.1; "
                    "raise 'not trapped' unless $got == 1";
    EXPECT_EQ(1, host.Call("RunString"));
    EXPECT_EQ(0, g_userSignals);
    EXPECT_EQ(1, host.Call("Terminate"));
    EXPECT_TRUE(HandlerIs(SIGUSR2, CountUserSignal));
    raise(SIGUSR2);
    EXPECT_EQ(1, g_userSignals);
}

// Library code traps a signal and puts back what trap answered. For the
// signals the module relays the interpreter's new handler goes behind the
// relay, trap answers as it does without kestrel, and the host keeps getting
// its children's signals.
TEST(HostHandlers, RubyTrapsOfRelayedSignalsKeepTheRelaysAndAnswerAsRubyDoes)
{
    CountChildrenAsTheHost();

    RecordingHost host;
    ASSERT_EQ(0, host.Open());
    auto relay = ChildHandler();
    host.argument = "old = trap(:CHLD, 'IGNORE'); trap('SIGCHLD', old)\n"
                    "raise \"CHLD answered #{old.inspect}\" unless old == 'DEFAULT'\n"
                    "old = Signal.trap(:PIPE) { $piped = true }; Kernel.trap(:PIPE, old)";
    ASSERT_EQ(1, host.Call("RunString")) << host.console;
    EXPECT_EQ(relay, ChildHandler());

    // A child that ends calls no command of nil in the next script, and the
    // host's handler still runs.
    EndAChild();
    EXPECT_EQ(1, g_childSignals);
    host.argument = "system('true'); raise 'no status' unless $?.success?";
    EXPECT_EQ(1, host.Call("RunString")) << host.console;
    EXPECT_EQ(2, g_childSignals);

    // A trap of PIPE runs for Ruby's own write to a closed pipe.
    host.argument = "$piped = false; trap(:PIPE) { $piped = true }\n"
                    "IO.popen('true', 'w') { |io| sleep 0.2; io.write('x' * 100_000) } rescue Errno::EPIPE\n"
                    "sleep 0.1; raise 'PIPE not trapped' unless $piped";
    EXPECT_EQ(1, host.Call("RunString")) << host.console;
    EXPECT_EQ(1, host.Call("Terminate"));
    EXPECT_EQ(CountChildSignal, ChildHandler());
}

// Waits until the host's handler has seen `count` children end: the relay has
// then run for each. A relay that never passes it on hangs the test until
// ctest's timeout ends it.
bool WaitForChildSignals(int count)
{
    while (g_childSignals < count)
        usleep(1000);
    return true;
}

// Every route Ruby code has to the interpreter's own trap (super, an
// UnboundMethod bound anew, taking away what stands in front of it) changes
// the handler behind the relay, not the relay: the host still gets its
// children's signals.
TEST(HostHandlers, NoRouteAroundTheTrapTakesTheRelayAway)
{
    CountChildrenAsTheHost();

    RecordingHost host;
    ASSERT_EQ(0, host.Open());
    auto relay = ChildHandler();
    const char* routes[] = {
        "Signal.method(:trap).super_method.call('SIGCHLD') { $got = true }",
        "m = Kernel.instance_method(:trap); (m.super_method || m).bind_call(self, 'CHLD') { $got = true }",
        "Object.new.extend(Signal).send(:trap, 'CHLD') { $got = true }",
        "[Signal.singleton_class, Kernel.singleton_class, Kernel].each do |owner|\n"
        "  owner.ancestors.take_while { |m| m != owner }.each { |m| m.send(:remove_method, :trap) rescue nil }\n"
        "end\n"
        "Signal.trap(:CHLD) { $got = true }",
    };
    int ended = 0;
    for (const char* route : routes) {
        SCOPED_TRACE(route);
        host.argument = route;
        ASSERT_EQ(1, host.Call("RunString")) << host.console;
        EXPECT_EQ(relay, ChildHandler());
        EndAChild();
        EXPECT_TRUE(WaitForChildSignals(++ended));
        // Ruby's own children still reach the trap and their waits.
        host.argument = "$got = false; raise 'no status' unless system('exit 3') == false && $?.exitstatus == 3\n"
                        "sleep 0.01 until $got";
        EXPECT_EQ(1, host.Call("RunString")) << host.console;
        ++ended;
    }
    EXPECT_EQ(1, host.Call("Terminate"));
    EXPECT_EQ(CountChildSignal, ChildHandler());
}

// Native code that Ruby code reaches may replace a relay during a call, around
// every guard in Ruby: a system call of its own choosing, then a C extension
// loaded after the start. Each time the relay is back when the call ends, and
// a SIGPIPE of the game's own between calls gets the game's handler, not what
// the native code set.
TEST(HostHandlers, NativeCodeThatReplacesARelayDuringACallIsFoundWhenTheCallEnds)
{
    Install(SIGPIPE, CountUserSignal);
    g_userSignals = 0;
    RecordingHost host;
    ASSERT_EQ(0, host.Open());
    struct sigaction relay = {};
    sigaction(SIGPIPE, nullptr, &relay);
    ASSERT_NE(0, relay.sa_flags & SA_SIGINFO);

    // rt_sigaction(SIGPIPE, {SIG_IGN}, NULL, 8), its structure in a String
    // handed over by address; the system call comes first, before any load
    // turns the check on for good.
    const std::string routes[] = {
        "action = [1, 0, 0, 0].pack('J3Q'); address = [action].pack('p').unpack1('J')\n"
        "raise 'not set' unless syscall(" + std::to_string(SYS_rt_sigaction) + ", " + std::to_string(SIGPIPE) +
            ", address, 0, 8) == 0",
        std::string("require '") + KESTREL_PIPE_IGNORING_EXTENSION + "'\n" +
            "raise 'not set' unless ignore_pipe_natively",
        "raise 'not set' unless ignore_pipe_natively",
    };
    int signals = 0;
    for (const std::string& route : routes) {
        SCOPED_TRACE(route);
        host.argument = route.c_str();
        ASSERT_EQ(1, host.Call("RunString")) << host.console;
        struct sigaction now = {};
        sigaction(SIGPIPE, nullptr, &now);
        EXPECT_EQ(relay.sa_sigaction, now.sa_sigaction);
        raise(SIGPIPE);
        EXPECT_EQ(++signals, g_userSignals);
        // What the native code set is Ruby's now: a write to a closed pipe
        // during a call still fails with EPIPE instead of reaching the game.
        host.argument = "r, w = IO.pipe; r.close\n"
                        "begin; w.write('x'); raise 'written'; rescue Errno::EPIPE; end";
        EXPECT_EQ(1, host.Call("RunString")) << host.console;
        EXPECT_EQ(signals, g_userSignals);
    }
    EXPECT_EQ(1, host.Call("Terminate"));
    EXPECT_TRUE(HandlerIs(SIGPIPE, CountUserSignal));
}

void CountOtherSignal(int)
{
    ++g_userSignals;
}

// What the game sets after the start is the game's: Terminate gives back only
// what the interpreter and Ruby code's traps changed.
TEST(HostHandlers, TerminateLeavesWhatTheGameSetAfterTheStart)
{
    Install(SIGUSR1, CountUserSignal);
    RecordingHost host;
    ASSERT_EQ(0, host.Open());
    host.argument = "trap(:USR1) { }; trap(:HUP, 'IGNORE'); trap(:QUIT) { }\n"
                    "Object.new.extend(Signal).send(:trap, :ALRM, 'IGNORE')";
    ASSERT_EQ(1, host.Call("RunString")) << host.console;

    // The game's own, between calls: a handler the interpreter's cleanup
    // would change, one Ruby code had trapped, and its children's.
    Install(SIGINT, CountOtherSignal);
    Install(SIGQUIT, SIG_IGN);
    Install(SIGTERM, CountOtherSignal);
    CountChildrenAsTheHost();

    host.argument = "waiting = Thread.new { [system('exit 3'), $?&.exitstatus] }\n"
                    "waiting.join\n"
                    "raise 'no status' unless waiting.value == [false, 3]";
    EXPECT_EQ(1, host.Call("RunString")) << host.console;
    EXPECT_TRUE(WaitForChildSignals(1));
    EXPECT_EQ(1, host.Call("Terminate"));

    EXPECT_TRUE(HandlerIs(SIGINT, CountOtherSignal));
    EXPECT_TRUE(HandlerIs(SIGQUIT, SIG_IGN));
    EXPECT_TRUE(HandlerIs(SIGTERM, CountOtherSignal));
    EXPECT_TRUE(HandlerIs(SIGUSR1, CountUserSignal));  // Ruby's trap, given back
    EXPECT_TRUE(HandlerIs(SIGHUP, SIG_DFL));
    EXPECT_TRUE(HandlerIs(SIGALRM, SIG_DFL));
    EXPECT_EQ(CountChildSignal, ChildHandler());
    EndAChild();
    EXPECT_TRUE(WaitForChildSignals(2));
}

// A process's state letter from /proc ('Z' for a child that ended and waits
// to be reaped), or 0 once there is no such process.
char StateOf(pid_t process)
{
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return 0;
    std::size_t end = line.rfind(')');
    return end == std::string::npos || end + 2 >= line.size() ? 0 : line[end + 2];
}

// Waits for the state; a state that never comes hangs the test until ctest's
// timeout ends it.
bool WaitForState(pid_t process, char state)
{
    while (StateOf(process) != state)
        usleep(1000);
    return true;
}

pid_t ChildEndingWith(int status)
{
    pid_t child = fork();
    if (child == 0)
        _exit(status);
    return child;
}

// A game that has its children reaped on their own still gets its reaping,
// and Ruby code gets its children's statuses as it does standalone.
TEST(HostHandlers, AGameIgnoringItsChildrenKeepsThatAndRubyStillGetsStatuses)
{
    for (bool ignore : {true, false}) {
        SCOPED_TRACE(ignore ? "SIG_IGN" : "SA_NOCLDWAIT");
        pid_t tester = fork();
        ASSERT_NE(-1, tester);
        if (tester != 0) {
            int status = 0;
            ASSERT_EQ(tester, waitpid(tester, &status, 0));
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            continue;
        }
        // One interpreter per process: each way in a child of its own, which
        // reports by its exit status.
        struct sigaction reaping = {};
        reaping.sa_handler = ignore ? SIG_IGN : SIG_DFL;
        reaping.sa_flags = ignore ? 0 : SA_NOCLDWAIT;
        sigemptyset(&reaping.sa_mask);
        sigaction(SIGCHLD, &reaping, nullptr);
        RecordingHost host;
        int failures = host.Open() == 0 ? 0 : 1;
        host.argument = "raise 'system' unless system('exit 3') == false && $?.exitstatus == 3\n"
                        "Process.wait(spawn('exit 4')); raise 'spawn' unless $?.exitstatus == 4\n"
                        "raise 'backticks' unless `echo hi; exit 5` == \"hi\\n\" && $?.exitstatus == 5";
        failures += host.Call("RunString") == 1 ? 0 : 2;
        // The game's own, ending between calls and during one.
        failures += WaitForState(ChildEndingWith(0), 0) ? 0 : 4;
        pid_t during = ChildEndingWith(0);
        host.argument = "sleep 0.2";
        host.Call("RunString");
        failures += WaitForState(during, 0) ? 0 : 8;
        failures += host.Call("Terminate") == 1 ? 0 : 16;
        struct sigaction now = {};
        sigaction(SIGCHLD, nullptr, &now);
        failures += now.sa_handler == reaping.sa_handler && (now.sa_flags & SA_NOCLDWAIT) == reaping.sa_flags ? 0 : 32;
        _exit(failures);
    }
}

// A child of the game's that ended while the game ran its own code is not
// handed to Ruby code's trap of CHLD, whose reaper would take its status from
// the game; a Ruby thread waiting for its own child across calls is still
// woken when that child ends in between.
TEST(HostHandlers, RubysTrapGetsNoChildThatEndedWhileTheGameRan)
{
    CountChildrenAsTheHost();
    RecordingHost host;
    ASSERT_EQ(0, host.Open());
    host.argument = "$chld = 0; trap(:CHLD) { $chld += 1; Process.wait(-1, Process::WNOHANG) rescue nil }";
    ASSERT_EQ(1, host.Call("RunString")) << host.console;

    pid_t child = ChildEndingWith(7);
    ASSERT_TRUE(WaitForChildSignals(1));
    host.argument = "sleep 0.05; raise \"trap ran #{$chld}\" unless $chld == 0";
    EXPECT_EQ(1, host.Call("RunString")) << host.console;
    int status = 0;
    EXPECT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << status;

    char fifo[] = "/tmp/kestrel-chld-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(fifo));
    std::string directory = fifo;
    std::string path = directory + "/go";
    ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
    std::string waiter = "$waiter = Thread.new { Process.wait($pid = spawn(\"read line < '" + path +
                         "'; exit 6\")); $?.exitstatus }\nsleep 0.01 until $pid || !$waiter.alive?\nFile.write('" + directory +
                         "/pid', $pid.to_s)";
    host.argument = waiter.c_str();
    ASSERT_EQ(1, host.Call("RunString")) << host.console;
    std::ifstream pidFile(directory + "/pid");
    pid_t rubyChild = 0;
    pidFile >> rubyChild;
    ASSERT_GT(rubyChild, 0);
    {
        std::ofstream go(path);  // lets the child read its line and end
        go << "\n";
    }
    ASSERT_TRUE(WaitForChildSignals(2));
    host.argument = "raise 'not woken' unless $waiter.value == 6\n"
                    "raise \"trap ran #{$chld}\" unless $chld == 0";
    EXPECT_EQ(1, host.Call("RunString")) << host.console;
    EXPECT_EQ(1, host.Call("Terminate"));
    unlink(path.c_str());
    unlink((directory + "/pid").c_str());
    rmdir(directory.c_str());
}

}  // namespace
