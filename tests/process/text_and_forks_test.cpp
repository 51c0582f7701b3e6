// Ruby inside the game as a game starts it: UTF-8 text whatever the locale, a
// locale the module leaves alone, and children forked by Ruby code that end
// where their evaluation ends.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host_process.h"

namespace {

const char kUtf8Checks[] =
    "raise 'x' unless \"\xC3\xA9\".length == 1 && \"\xE6\x97\xA5\xE6\x9C\xAC\".reverse == "
    "\"\xE6\x9C\xAC\xE6\x97\xA5\" && \"abc\".encode(\"UTF-16LE\").bytesize == 6 && "
    "Encoding.default_external == Encoding::UTF_8 && $LOAD_PATH.empty?";

TEST(TextAndEncodings, AreUtf8WhateverTheLocaleWhichStaysTheGames)
{
    char path[] = "/tmp/kestrel-text-XXXXXX";
    int file = mkstemp(path);
    ASSERT_NE(-1, file);
    ASSERT_EQ(static_cast<ssize_t>(sizeof kUtf8Checks - 1), write(file, kUtf8Checks, sizeof kUtf8Checks - 1));
    close(file);

    for (const char* locale : {"C", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        setenv("LC_ALL", locale, 1);
        setenv("LANG", locale, 1);
        Ended ended = RunHost({"--console", "/dev/null",
                               "-e", std::string("print(rb.RunString([[") + kUtf8Checks + "]]))",
                               "-e", std::string("print(rb.RunFile('") + path + "'))",
                               "-e", "print(os.setlocale())"});
        EXPECT_EQ(0, ended.status);
        // The game never set its locale, so it is still "C" for the C library.
        EXPECT_EQ("1\n1\nC\n", ended.output);
        EXPECT_EQ("", ended.errors);
    }
    unsetenv("LC_ALL");
    std::remove(path);
}

TEST(ForkedChildren, EndWithTheirOwnStatusAndTheGameRunsOnce)
{
    Ended ended = RunHost({"--console", "/dev/null",
                           "-e", "io.write('game: before\\n')",
                           "-e", "print(rb.RunString('pid = fork; exit 3 if pid.nil?; Process.wait(pid); "
                                 "raise unless $?.exitstatus == 3'))",
                           "-e", "print(rb.RunString('pid = fork; raise %q(boom) if pid.nil?; "
                                 "Process.wait(pid); raise unless $?.exitstatus == 1'))",
                           "-e", "print(rb.RunString('pid = fork; Process.wait(pid) if pid; "
                                 "raise unless pid.nil? || $?.exitstatus == 0'))",
                           "-e", "print('game: after')"});
    EXPECT_EQ(0, ended.status);
    EXPECT_EQ("game: before\n1\n1\n1\ngame: after\n", ended.output);
    // As a standalone Ruby child prints it, and nothing on the game's console.
    EXPECT_EQ("eval:1:in `<main>': boom (RuntimeError)\n", ended.errors);
}

// The stand-in game's exit handler writes this once, in the game's process.
const char kExitNote[] = "game: exit handlers ran";

TEST(ForkedChildren, EndWithoutTheGamesExitHandlersWhereverRubyForks)
{
    // Each fork's parent waits for its child and checks its status; a child
    // that ran the game's exit handlers, or came back into the game's Lua,
    // writes the note or the Lua's lines a second time.
    Ended ended = RunHostWithLittleOutput({
        "--console", "/dev/null", "--exit-note", kExitNote,
        "-e", "rb.Initialize()",
        "-e", "print(rb.RunString('Process.wait(fork { }); raise unless $?.exitstatus == 0'))",
        "-e", "print(rb.RunString('Process.wait(Process.fork { exit 3 }); raise unless $?.exitstatus == 3'))",
        "-e", "print(rb.RunString('t = Thread.new { Process.wait(fork { exit 4 }); $?.exitstatus }; "
              "raise unless t.value == 4'))",
        // The child goes on in the Thread, which Ruby ends with exit() at its end.
        "-e", "print(rb.RunString('t = Thread.new { pid = fork; pid && Process.wait(pid) && $?.exitstatus }; "
              "raise unless t.value == 0'))",
        "-e", "print(rb.RunString('IO.popen(%q(-)) { |io| io ? io.read : $stdout.write(%q(x)) }; "
              "raise unless $?.exitstatus == 0'))",
        // The module flushes $stdout after the evaluation, and this one forks,
        // once (fork itself flushes $stdout first; in the child, $forked is 0).
        "-e", "print(rb.RunString('o = Object.new; def o.write(*t) = t.sum(&:size); "
              "def o.flush; return self if $forking; $forking = true; $forked = fork || 0; self; end; "
              "$stdout = o'))",
        "-e", "print(rb.RunString('$stdout = STDOUT; Process.wait($forked); raise unless $?.exitstatus == 0'))",
        // Terminate runs the at_exit blocks; the child runs the rest of them.
        "-e", "print(rb.RunString('at_exit { pid = fork; pid && Process.wait(pid) && "
              "STDOUT.write(%Q(at_exit child: #{$?.exitstatus}\\n)) }'))",
        "-e", "print(rb.Terminate())",
        "-e", "print('game: after')"});
    EXPECT_EQ(0, ended.status);
    EXPECT_EQ(std::string("1\n1\n1\n1\n1\n1\n1\n1\nat_exit child: 0\n1\ngame: after\n") + kExitNote + "\n",
              ended.output);
    EXPECT_EQ("", ended.errors);

    ended = RunHostWithLittleOutput({
        "--console", "/dev/null", "--exit-note", kExitNote,
        "-e", "rb.RunString('at_exit { Process.wait(fork { exit 6 }); STDOUT.write(%Q(block: #{$?.exitstatus}\\n)) }')",
        "-e", "print(rb.Terminate())"});
    EXPECT_EQ(0, ended.status);
    EXPECT_EQ(std::string("block: 6\n1\n") + kExitNote + "\n", ended.output);
}

TEST(ForkedChildren, AForkWhileAThreadWaitsForRoomInTheConsoleQueueEnds)
{
    // The second text does not fit beside the first: the Thread waits on the
    // queue's condition variable when the game's thread forks.
    Ended ended = RunHostWithLittleOutput({
        "--console", "/dev/null", "--exit-note", kExitNote,
        "-e", "rb.Initialize()",
        "-e", "print(rb.RunString('t = Thread.new { puts %q(a) * 1_048_576; puts %Q(b\\n) }; "
              "Thread.pass while t.status == %q(run); "
              "Process.wait(fork { }); raise unless $?.exitstatus == 0'))"});
    EXPECT_EQ(0, ended.status);
    EXPECT_EQ(std::string("1\n") + kExitNote + "\n", ended.output);
}

TEST(ForkedChildren, TheGameExitsWhileARactorWaitsForRoomInTheConsoleQueue)
{
    // Once the game is out of its last call, the Ractor gives its native
    // thread's id through a pipe and writes two texts: the second finds no
    // room and waits until the game calls in again, which it never does. The
    // game exits once that thread sleeps.
    char folder[] = "/tmp/kestrel-exit-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    std::string pipe = std::string(folder) + "/thread";
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    Ended ended = RunHostWithLittleOutput({
        "--console", "/dev/null", "--exit-note", kExitNote,
        "-e", "rb.Initialize()",
        "-e", "rb.RunString('$r = Ractor.new { s = %q(x) * 600_000; "
              "File.write(%q(" + pipe + "), Thread.current.native_thread_id.to_s + 10.chr); loop { puts s } }')",
        "-e", "local thread = io.open('" + pipe + "'):read('*l') "
              "local state repeat "
              "  local stat = io.open('/proc/self/task/' .. thread .. '/stat') "
              "  state = stat:read('*a'):match('^%d+ %b() (%a)') stat:close() "
              "until state == 'S' print('waits')"});
    EXPECT_EQ(0, ended.status);
    EXPECT_EQ(std::string("waits\n") + kExitNote + "\n", ended.output);
    std::remove(pipe.c_str());
    rmdir(folder);
}

TEST(ForkedChildren, DoNotWriteTheLinesThatWaitForTheParentsConsole)
{
    // The Thread's line waits in the queue while the game's thread joins it,
    // and is written by the parent only.
    Ended ended = RunHostWithLittleOutput({
        "-e", "rb.Initialize()",
        "-e", "print(rb.RunString('Thread.new { puts %Q(from the thread\\n) }.join; "
              "Process.wait(fork { puts %Q(from the child\\n) })'))"});
    EXPECT_EQ(0, ended.status);
    EXPECT_EQ("kestrel locked & loaded!\nfrom the child\nfrom the thread\n1\n", ended.output);
}

}  // namespace
