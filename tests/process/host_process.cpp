/*
 * Starts the host binary, under the emulator when one is configured, with its standard streams on
 * pipes, and runs it to its end in several ways. StartHost gives the parent's pipe ends in a
 * HostProcess, with pid -1 when the spawn failed. WaitAtMostTenSeconds reaps the host, or kills
 * its process group after ten seconds. RunHost reads all output before waiting, while
 * RunHostWithLittleOutput waits first. RunHostLimited forks and execs the host itself so that a
 * resource limit binds only the child.
 */
#include "host_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

HostProcess StartHost(const std::vector<std::string>& arguments)
{
    // When an emulator is set it becomes argv[0] and the spawned program, with the host path as
    // its first argument.
    std::vector<std::string> words = {KESTREL_HOST_PATH};
    if (*KESTREL_HOST_EMULATOR != '\0')
        words.insert(words.begin(), KESTREL_HOST_EMULATOR);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The data() pointers stay valid because words is not changed after this loop and outlives the
    // spawn.
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int input[2], output[2], errors[2];
    if (pipe(input) != 0 || pipe(output) != 0 || pipe(errors) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    // After the dup2 actions the child closes every original pipe end, so the pipes reach end of
    // file once the parent and the host close their ends.
    for (int end : {input[0], input[1], output[0], output[1], errors[0], errors[1]})
        posix_spawn_file_actions_addclose(&actions, end);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    for (int stop : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
        sigaddset(&stopSignals, stop);
    sigset_t none;
    sigemptyset(&none);
    // Stop signals get their default actions and the signal mask is emptied, so the host sees
    // these signals as a freshly started game would, whatever the test runner had set.
    posix_spawnattr_setsigdefault(&attributes, &stopSignals);
    posix_spawnattr_setsigmask(&attributes, &none);
    // A group of its own, so that a host that never ends is killed with the
    // children it forked.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    HostProcess host;
    // posix_spawn returns an error number rather than setting errno; on failure host.pid is set to
    // -1 below.
    int spawned = posix_spawn(&host.pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent closes the child's ends, or reads of output would never see end of file.
    close(input[0]);
    close(output[1]);
    close(errors[1]);
    host.input = input[1];
    host.output = output[0];
    host.errors = errors[0];
    if (spawned != 0)
        host.pid = -1;
    return host;
}

std::string ReadToEnd(int stream)
{
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(stream, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    close(stream);
    return text;
}

int WaitAtMostTenSeconds(pid_t process)
{
    int status = 0;
    // 1000 polls of 10 ms make the ten seconds; a host ending after 250 ms is reaped on about the
    // 26th poll.
    for (int waited = 0; waited < 1000; ++waited) {
        if (waitpid(process, &status, WNOHANG) == process)
            return status;
        usleep(10 * 1000);
    }
    kill(-process, SIGKILL);  // its group, when it leads one
    kill(process, SIGKILL);
    // A blocking wait reaps the killed process so no zombie is left.
    waitpid(process, &status, 0);
    return -1;
}

Ended RunHost(const std::vector<std::string>& arguments, const std::string& input)
{
    HostProcess host = StartHost(arguments);
    if (host.pid == -1)
        return {-1, "", "could not start"};
    if (!input.empty() && write(host.input, input.data(), input.size()) < 0)
        return {-1, "", "could not write"};
    // Closing input gives the host end of file on standard input, so a host that reads to the end
    // can finish and close its output.
    close(host.input);
    Ended ended;
    ended.output = ReadToEnd(host.output);
    ended.errors = ReadToEnd(host.errors);
    int status = WaitAtMostTenSeconds(host.pid);
    ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ended;
}

Ended RunHostWithLittleOutput(const std::vector<std::string>& arguments)
{
    HostProcess host = StartHost(arguments);
    if (host.pid == -1)
        return {-1, "", "could not start"};
    close(host.input);
    int status = WaitAtMostTenSeconds(host.pid);
    Ended ended;
    ended.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ended.output = ReadToEnd(host.output);
    ended.errors = ReadToEnd(host.errors);
    return ended;
}

std::string RunHostLimited(int resource, rlim_t limit, const std::vector<std::string>& arguments)
{
    std::vector<std::string> words = {KESTREL_HOST_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int output[2];
    if (pipe(output) != 0)
        return "no pipe";
    // setrlimit runs between fork and execv, so the test process keeps its own limits.
    pid_t child = fork();
    if (child == 0) {
        int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, STDIN_FILENO);
        dup2(nothing, STDERR_FILENO);
        dup2(output[1], STDOUT_FILENO);
        // Descriptors 3 to 1023 are closed, including both pipe ends after the dup2, leaving only
        // the three standard streams.
        for (int descriptor = 3; descriptor < 1024; ++descriptor)
            close(descriptor);
#if defined(__SANITIZE_ADDRESS__)
        // LeakSanitizer's end-of-process tracer crashes in a game in which a
        // Ruby Thread ran.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
#endif
        struct rlimit lowered = {limit, limit};
        setrlimit(resource, &lowered);
        execv(argv[0], argv.data());
        // A failed execv gives exit code 127, which the parent reports as "[status 32512]", the
        // raw waitpid status.
        _exit(127);
    }
    close(output[1]);
    std::string text = ReadToEnd(output[0]);
    int status = WaitAtMostTenSeconds(child);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        text += "[status " + std::to_string(status) + "]";
    return text;
}

void ExpectEndedBySignalOnceReady(int signal, const std::vector<std::string>& arguments)
{
    HostProcess host = StartHost(arguments);
    ASSERT_NE(-1, host.pid);
    close(host.input);
    close(host.errors);
    char byte = 0;
    // If the host ends before writing, the read returns 0 and the signal is sent anyway; the
    // assertions then report how it ended.
    if (read(host.output, &byte, 1) == 1)
        usleep(100 * 1000);  // let it get into the loop that follows
    close(host.output);
    kill(host.pid, signal);

    int status = WaitAtMostTenSeconds(host.pid);
    ASSERT_NE(-1, status) << "the game did not stop";
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(signal, WTERMSIG(status));
}
