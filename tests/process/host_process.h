// kestrel-host started as a game would be started, with its standard streams
// on pipes and the default dispositions for the signals that stop a process,
// in a process group of its own.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <vector>

struct HostProcess {
    pid_t pid = -1;
    int input = -1;   // the host's standard input
    int output = -1;  // its standard output
    int errors = -1;  // its standard error
};

HostProcess StartHost(const std::vector<std::string>& arguments);

// Reads a stream to its end and closes it.
std::string ReadToEnd(int stream);

// How the process ended, as waitpid gives it, or -1 when it had not ended
// after ten seconds (it is then killed, with every process of its group).
int WaitAtMostTenSeconds(pid_t process);

// How a run of the host ended, with all it wrote.
struct Ended {
    int status;  // the exit status, or -1 when it did not exit normally in time
    std::string output;
    std::string errors;
};

// Starts the host, writes `input` to its standard input and closes it, and
// waits for the host to end.
Ended RunHost(const std::vector<std::string>& arguments, const std::string& input = "");

// As RunHost, but waits for the host to end before reading what it wrote, so
// that a host that never ends fails the test instead of holding it (RunHost
// reads to the end first, and a hung host never closes its output). What the
// host writes must fit in its pipes (64 KiB each).
Ended RunHostWithLittleOutput(const std::vector<std::string>& arguments);

// Runs the host with `arguments` and one limit of its process lowered
// (setrlimit's `resource` to `limit`), with standard input and error on
// /dev/null and no descriptor open but the three standard streams, as in a game
// just started; gives its standard output, followed by "[status N]" when it
// did not exit with 0. Not through the emulator: a limit would bind that.
std::string RunHostLimited(int resource, rlim_t limit, const std::vector<std::string>& arguments);

// Starts the host with `arguments`, waits until it writes its first byte to
// standard output (the script's sign that it is ready), sends `signal`, and
// expects the host to end by that signal.
void ExpectEndedBySignalOnceReady(int signal, const std::vector<std::string>& arguments);
