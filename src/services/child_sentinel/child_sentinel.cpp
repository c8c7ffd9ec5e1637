// The sentinel every child of the program runs under (see services/child_process.cpp).
//
//   zolm-child-sentinel LIFELINE REPORT PATH ARGV0 [ARGS...]
//
// It leads the child's process group and starts the program PATH in it with the argument vector
// ARGV0 ARGS..., its own environment and descriptors (LIFELINE and REPORT excepted). REPORT gets
// the error number when PATH cannot be started and is closed without one when it runs. LIFELINE
// is the read end of a pipe whose write end only the program holds: when the program ends, by
// exit, crash or kill -9, the pipe reports its end here and the sentinel kills the whole group,
// itself included, so nothing the child started (a launcher script's interpreter, what that
// started) outlives the program. When the child itself ends, whatever it left running in the
// group is killed too, and the sentinel ends as the child did: with its exit code, or by SIGKILL
// when a signal ended it.
//
// A static program with no other work: its start adds little to a child's.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace {

constexpr int kFirstArgument = 3;  // PATH

void wake(int) {}

int descriptor(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return (end == text || *end != '\0' || value < 3 || value > 1 << 20) ? -1
                                                                         : static_cast<int>(value);
}

// Kills what the child left in the group, this sentinel kept out of it by moving into the
// program's group (the same session); with the program gone there is nothing left to report to.
void end_leftovers() {
    const pid_t own = ::getpid();
    if (::setpgid(0, ::getpgid(::getppid())) != 0) ::kill(0, SIGKILL);
    ::kill(-own, SIGKILL);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc <= kFirstArgument + 1) return 127;
    const int lifeline = descriptor(argv[1]);
    const int report = descriptor(argv[2]);
    if (lifeline < 0 || report < 0) return 127;
    ::fcntl(lifeline, F_SETFD, FD_CLOEXEC);
    ::fcntl(report, F_SETFD, FD_CLOEXEC);

    // SIGCHLD stays blocked but for the wait below, so the child's end is never missed between a
    // look at it and the wait; the child starts with the mask the sentinel was given.
    sigset_t child_ended, given;
    sigemptyset(&child_ended);
    sigaddset(&child_ended, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, &child_ended, &given);
    struct sigaction on_child {};
    on_child.sa_handler = wake;
    ::sigaction(SIGCHLD, &on_child, nullptr);
    sigset_t waiting = given;
    sigdelset(&waiting, SIGCHLD);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigmask(&attributes, &given);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t child = 0;
    const int error = posix_spawn(&child, argv[kFirstArgument], nullptr, &attributes,
                                  argv + kFirstArgument + 1, environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        [[maybe_unused]] auto written = ::write(report, &error, sizeof error);
        return 127;
    }
    ::close(report);
    // The child has its own copies of the standard streams and inherited inputs, all below the
    // two descriptors: the sentinel holding them would keep the program's pipes open.
    for (int fd = 0; fd < std::min(lifeline, report); ++fd)
        ::close(fd);

    while (true) {
        siginfo_t info{};
        // Seen without being collected: until it is, the child's id cannot go to another process.
        if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == child)
            break;
        pollfd program{lifeline, POLLIN, 0};
        if (::ppoll(&program, 1, nullptr, &waiting) > 0) ::kill(0, SIGKILL);  // the program ended
    }
    end_leftovers();
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    ::kill(::getpid(), SIGKILL);
    return 127;
}
