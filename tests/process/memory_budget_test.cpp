// Ruby code that fills the address space fails with NoMemoryError while the
// game still has room: the game allocates after it, with the objects still
// held and after they are dropped, and the interpreter works on. Without the
// budget these ended the game ("[FATAL] failed to allocate memory", or the
// stand-in's own notice failing to allocate).
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <string>
#include <vector>

#include "host_process.h"

namespace {

// The game takes 20 MB of its own after the failed call (200 Lua strings of
// 100 KB, kept), then Ruby drops its objects and allocates again.
const char kGameAllocates[] =
    "local t = {} for i = 1, 200 do t[i] = string.rep('y', 100000) .. i end print('game took 20 MB')";
const char kRubyDropsAndGoesOn[] = "print(rb.RunString('$a = nil; GC.start; x = Array.new(100_000) { [1] }; 1'))";

// Runs the game under an address-space limit, with standard error dropped
// (a dying Thread reports there); gives its standard output and how it ended.
std::string RunUnderLimit(rlim_t bytes, const std::vector<std::string>& chunks)
{
    std::vector<std::string> arguments = {"--errors", "return"};
    for (const std::string& chunk : chunks) {
        arguments.push_back("-e");
        arguments.push_back(chunk);
    }
    return RunHostLimited(RLIMIT_AS, bytes, arguments);
}

bool CannotLimit()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;  // AddressSanitizer needs more address space than such a limit leaves
#else
    return *KESTREL_HOST_EMULATOR != '\0';  // the emulator maps the guest's address space itself
#endif
}

std::string Quoted(const std::string& ruby)
{
    return "print(rb.RunString([[" + ruby + "]]))";
}

TEST(MemoryBudget, ExhaustionFailsTheCallAndLeavesTheGameRoom)
{
    if (CannotLimit())
        GTEST_SKIP() << "no address-space limit can be set here";
    const char kExpected[] =
        "kestrel locked & loaded!\n"
        "kestrel error: failed to allocate memory\n"
        "0\tRunString failed, check console for details.\n\n"
        "game took 20 MB\n"
        "1\tnil\n"
        "the game goes on\n";
    // Small objects kept in an Array, on the game's thread and in a Thread;
    // measured without the budget, at these limits, each ended the game.
    const char* patterns[] = {
        "$a = []; loop { $a << [1, 2] }",
        "$a = []; loop { $a << Object.new }",
        "$a = []; loop { $a << 'x' * 100 }",
        "$a = []; loop { $a << {a: 1, b: 2, c: 3, d: 4, e: 5, f: 6, g: 7, h: 8, i: 9} }",
        "Thread.new { $a = []; loop { $a << [1, 2] } }.join",
        "Thread.new { $a = []; loop { $a << Object.new } }.join",
    };
    for (rlim_t megabytes : {250, 400}) {
        for (const char* pattern : patterns) {
            SCOPED_TRACE(std::to_string(megabytes) + " MB: " + pattern);
            EXPECT_EQ(kExpected, RunUnderLimit(megabytes << 20, {Quoted(pattern), kGameAllocates, kRubyDropsAndGoesOn,
                                                                 "print('the game goes on')"}));
        }
    }
}

TEST(MemoryBudget, ExhaustionAtTerminateIsReportedAndTheGameGoesOn)
{
    if (CannotLimit())
        GTEST_SKIP() << "no address-space limit can be set here";
    std::string output = RunUnderLimit(
        std::size_t{250} << 20, {Quoted("at_exit { $a = []; loop { $a << [1, 2] } }"), "print(rb.Terminate())",
                                 kGameAllocates});
    EXPECT_EQ(
        "kestrel locked & loaded!\n"
        "1\tnil\n"
        "kestrel error: eval:1:in `block (2 levels) in <main>': failed to allocate memory (NoMemoryError)\n"
        "kestrel error: \tfrom eval:1:in `loop'\n"
        "kestrel error: \tfrom eval:1:in `block in <main>'\n"
        "1\tnil\n"
        "game took 20 MB\n",
        output);
}

}  // namespace
