// Terminate takes the interpreter down whatever Ruby left running, and what
// fails on the way is reported on the console.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

#include "pause.h"
#include "recording_host.h"

namespace {

using TerminateWithRubyLeftRunning = OpenedModule;

void GameHandlerBeforeStart(int) {}
void GameHandlerAfterStart(int) {}

// A handler the game set after the start is the game's: Terminate gives back
// the game's own only where Ruby code's trap still holds the signal. The
// interpreter's cleanup also sets SIGINT to ignored where its own handler is
// not there; that is put back too.
TEST(TerminateGivesBack, OnlyWhatRubyCodesTrapsChangedAndLeavesTheGamesLaterHandlers)
{
    std::signal(SIGINT, GameHandlerBeforeStart);
    std::signal(SIGTERM, GameHandlerBeforeStart);
    RecordingHost host;
    ASSERT_EQ(0, host.Open());
    host.argument = "trap(:TERM) { }";
    ASSERT_EQ(1, host.Call("RunString")) << host.console;
    std::signal(SIGINT, GameHandlerAfterStart);
    EXPECT_EQ(1, host.Call("Terminate"));
    EXPECT_EQ(GameHandlerAfterStart, std::signal(SIGINT, SIG_DFL));
    EXPECT_EQ(GameHandlerBeforeStart, std::signal(SIGTERM, SIG_DFL));
}

TEST_F(TerminateWithRubyLeftRunning, StopsThreadsAndRactorsAndCountsOne)
{
    host.argument = "Ractor.new { 1 }; $busy = Ractor.new { loop { } }; Thread.new { sleep }; "
                    "Thread.new { loop { Thread.pass } }";
    ASSERT_EQ(1, host.Call("RunString"));
    EXPECT_EQ(1, host.Call("Terminate"));
    // Nothing of the interpreter runs on after it: the process lives on.
    PauseFor(std::chrono::milliseconds(300));
    EXPECT_EQ("", host.console);
    EXPECT_TRUE(host.notices.empty());
}

TEST_F(TerminateWithRubyLeftRunning, WritesWhatAtExitBlocksRaiseToTheConsoleAndStillCountsOne)
{
    host.argument = "at_exit { raise 'first to fail' }\n"
                    "at_exit { raise ArgumentError, 'runs first' }";
    ASSERT_EQ(1, host.Call("RunString"));
    EXPECT_EQ(1, host.Call("Terminate"));
    EXPECT_EQ("kestrel error: eval:2:in `block in <main>': runs first (ArgumentError)\n"
              "kestrel error: eval:1:in `block in <main>': first to fail (RuntimeError)\n",
              host.console);
    EXPECT_TRUE(host.notices.empty());
    EXPECT_EQ(1, host.Call("Terminate"));
}

TEST_F(TerminateWithRubyLeftRunning, ReportsEveryFailingBlockWholeButNotItsRepeatAsTheNextOnesCause)
{
    // Each block runs with the failure before it in $!, which becomes its
    // cause: the interpreter's report of a block ends with the whole report
    // of the one before.
    host.argument = "def fail_with(text) = raise(text)\n"
                    "at_exit { raise 'same' }\n"
                    "at_exit { fail_with 'same' }\n"
                    "at_exit { fail_with 'same' }\n"
                    "at_exit { raise 'same' }\n"
                    "at_exit { begin; raise 'inner'; rescue; raise 'outer'; end }";
    ASSERT_EQ(1, host.Call("RunString"));
    EXPECT_EQ(1, host.Call("Terminate"));
    EXPECT_EQ("kestrel error: eval:6:in `rescue in block in <main>': outer (RuntimeError)\n"
              "kestrel error: \tfrom eval:6:in `block in <main>'\n"
              "kestrel error: eval:6:in `block in <main>': inner (RuntimeError)\n"
              "kestrel error: eval:5:in `block in <main>': same (RuntimeError)\n"
              "kestrel error: eval:1:in `fail_with': same (RuntimeError)\n"
              "kestrel error: \tfrom eval:4:in `block in <main>'\n"
              "kestrel error: eval:1:in `fail_with': same (RuntimeError)\n"
              "kestrel error: \tfrom eval:3:in `block in <main>'\n"
              "kestrel error: eval:2:in `block in <main>': same (RuntimeError)\n",
              host.console);
}

TEST_F(TerminateWithRubyLeftRunning, ReportsEveryFailingFinalizer)
{
    host.argument = "2.times { ObjectSpace.define_finalizer(Object.new, proc { raise 'finalizer broke' }) }";
    ASSERT_EQ(1, host.Call("RunString"));
    EXPECT_EQ(1, host.Call("Terminate"));
    std::string line = "kestrel error: eval:1:in `block (2 levels) in <main>': finalizer broke (RuntimeError)\n";
    std::size_t first = host.console.find(line);
    ASSERT_NE(std::string::npos, first) << host.console;
    EXPECT_NE(std::string::npos, host.console.find(line, first + line.size())) << host.console;
}

TEST_F(TerminateWithRubyLeftRunning, WhatAtExitBlocksWriteToStderrBecomesConsoleLinesToo)
{
    host.argument = "at_exit { $stderr.puts 'saving'; $stderr.print 'saved ', 3, 10.chr; "
                    "$stderr << 'done' << 10.chr; $stderr.printf('%d left%s', 0, 10.chr); $stderr.flush }";
    ASSERT_EQ(1, host.Call("RunString"));
    EXPECT_EQ(1, host.Call("Terminate"));
    EXPECT_EQ("kestrel error: saving\nkestrel error: saved 3\nkestrel error: done\nkestrel error: 0 left\n",
              host.console);
}

TEST_F(TerminateWithRubyLeftRunning, WritesWhatAFinalizerRaisesToTheConsole)
{
    host.argument = "ObjectSpace.define_finalizer(Object.new, proc { raise 'finalizer broke' })";
    ASSERT_EQ(1, host.Call("RunString"));
    EXPECT_EQ(1, host.Call("Terminate"));
    EXPECT_NE(std::string::npos, host.console.find("kestrel error: eval:1:in `block in <main>': "
                                                   "finalizer broke (RuntimeError)\n"))
        << host.console;
    EXPECT_EQ(0u, host.console.find("kestrel error: ")) << host.console;
    EXPECT_TRUE(host.notices.empty());
}

}  // namespace
