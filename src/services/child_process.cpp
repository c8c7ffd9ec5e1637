#include "services/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

#include "base/no_destructor.hpp"
#include "base/unique_fd.hpp"
#include "base/utf8.hpp"

extern char** environ;

namespace zolm::services {

namespace {

// Children are started with clone and execve and drained with poll. The child shares the
// program's memory until it runs its program, while the starting thread waits: a fork would copy
// the page tables of the whole program and make every page copy-on-write, holding the address
// space locked meanwhile, and the UI thread's next writes would wait for it, a frame or more on a
// busy machine. (GLib's synchronous g_subprocess_communicate was tried first and deadlocked in
// g_object_unref after about a thousand runs in a loop, so the few lines it saved were not worth
// it.)
//
// A child the program waits for or streams runs under the sentinel (child_sentinel/): the clone
// becomes the sentinel, which leads the child's process group, starts the command in it and kills
// the group when the program's lifeline breaks. A parent-death signal would reach only the direct
// child, and az is often a launcher script that starts its interpreter without exec.

thread_local std::shared_ptr<CancelToken> current_token;

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

bool make_pipe(Pipe& pipe) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    pipe.read = UniqueFd(fds[0]);
    pipe.write = UniqueFd(fds[1]);
    return true;
}

void ignore_sigpipe_once() {
    // A child that exits before reading its standard input must not kill the program.
    static const bool done = [] {
        std::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)done;
}

// The program's environment with the command's variables set for the child.
std::vector<std::string> child_environment(const ChildCommand& command) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        const auto name = entry.substr(0, entry.find('='));
        const bool replaced = std::any_of(command.env.begin(), command.env.end(),
                                          [&](const auto& v) { return v.first == name; });
        if (!replaced) env.emplace_back(entry);
    }
    for (const auto& [name, value] : command.env)
        env.push_back(name + "=" + value);
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& t : texts)
        out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

int wait_exit_code(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Streams {
    int stdin_fd = -1;           // -1: the null device
    int stdout_fd = -1;          // -1: inherited
    int stderr_fd = -1;          // -1: inherited
    std::vector<int> inherited;  // read ends for descriptors 3, 4, ..., all above them
    bool own_group = true;
    bool inherit_stdin = false;
    bool guarded = true;  // runs under the sentinel, its group ended with the program
};

constexpr int kFirstInheritedInput = 3;
// The stack a child runs on until it becomes the program.
constexpr std::size_t kChildStackBytes = 64 * 1024;

// The program as a path: one with a "/" as it is, a bare name looked up in the program's PATH
// (as execvp would, done before the child starts because it may only make system calls). As with
// execvp, a name that is there but cannot be run is not missing: without a runnable one, the
// first such path is given, so that starting it fails with its own reason.
std::optional<std::string> program_path(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    const std::string_view folders = path ? path : "/bin:/usr/bin";
    std::optional<std::string> not_runnable;
    for (std::size_t start = 0; start <= folders.size();) {
        const auto end = std::min(folders.find(':', start), folders.size());
        const std::string_view folder = folders.substr(start, end - start);
        const std::string candidate =
            (folder.empty() ? std::string(".") : std::string(folder)) + "/" + program;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0) {
            if (S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
            if (!not_runnable) not_runnable = candidate;
        }
        start = end + 1;
    }
    return not_runnable;
}

// The program's lifeline: a pipe whose write end only this process holds (close-on-exec, and
// closed in a forked copy, which makes a lifeline of its own), so that the read end, given to every
// sentinel, reports the program's end however it comes. Never closed in the process that made it.
struct Lifeline {
    std::mutex mutex;
    int read = -1;
    int write = -1;
};

Lifeline& lifeline() {
    static NoDestructor<Lifeline> line;
    return line.get();
}

void lock_lifeline() {
    lifeline().mutex.lock();
}

void unlock_lifeline() {
    lifeline().mutex.unlock();
}

void drop_inherited_lifeline() {
    auto& line = lifeline();
    for (int* fd : {&line.read, &line.write}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    line.mutex.unlock();
}

// The read end; -1 (and errno) when no pipe could be made.
int lifeline_read_end() {
    static const bool registered = [] {
        return ::pthread_atfork(lock_lifeline, unlock_lifeline, drop_inherited_lifeline) == 0;
    }();
    (void)registered;
    auto& line = lifeline();
    std::lock_guard lock(line.mutex);
    if (line.read < 0) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
        line.read = fds[0];
        line.write = fds[1];
    }
    return line.read;
}

// Reports errno to the parent through `error_fd` and ends the child.
[[noreturn, gnu::no_sanitize_address]] void fail_start(int error_fd) {
    const int error = errno;
    [[maybe_unused]] auto written = ::write(error_fd, &error, sizeof error);
    ::_exit(127);
}

// What the child does before it becomes the program (or its sentinel): system calls only,
// changing none of the memory it shares with the program (whose other threads may hold locks), not
// even the marks a memory checker keeps of its stack. Never returns.
[[noreturn, gnu::no_sanitize_address]] void become_program(const char* path, char* const* argv,
                                                           char* const* envp,
                                                           const Streams& streams, int error_fd,
                                                           int lifeline_fd) {
    if (streams.own_group && ::setpgid(0, 0) != 0) fail_start(error_fd);
    // The sentinel reads both; it reports the program's own start through `error_fd`.
    if (streams.guarded &&
        (::fcntl(error_fd, F_SETFD, 0) != 0 || ::fcntl(lifeline_fd, F_SETFD, 0) != 0))
        fail_start(error_fd);
    if (streams.stdin_fd >= 0) {
        if (::dup2(streams.stdin_fd, 0) < 0) fail_start(error_fd);
    } else if (!streams.inherit_stdin) {
        const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (null < 0 || ::dup2(null, 0) < 0) fail_start(error_fd);
    }
    if (streams.stdout_fd >= 0 && ::dup2(streams.stdout_fd, 1) < 0) fail_start(error_fd);
    if (streams.stderr_fd >= 0 && ::dup2(streams.stderr_fd, 2) < 0) fail_start(error_fd);
    for (std::size_t i = 0; i < streams.inherited.size(); ++i) {
        if (::dup2(streams.inherited[i], kFirstInheritedInput + static_cast<int>(i)) < 0)
            fail_start(error_fd);
    }
    // The program starts with default signal handling for what the parent ignores or catches
    // (a closed pipe ends it) and nothing blocked.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int number = 1; number < NSIG; ++number) {
        struct sigaction current {};
        if (::sigaction(number, nullptr, &current) != 0) continue;
        if (number == SIGPIPE || (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN))
            ::sigaction(number, &defaults, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(path, argv, envp);
    fail_start(error_fd);
}

// What the child is started with.
struct ChildStart {
    const char* path;
    char* const* argv;
    char* const* envp;
    const Streams* streams;
    int error_fd;
    int lifeline_fd;
};

[[gnu::no_sanitize_address]] int start_child(void* arg) {
    const auto& start = *static_cast<const ChildStart*>(arg);
    become_program(start.path, start.argv, start.envp, *start.streams, start.error_fd,
                   start.lifeline_fd);
}

void kill_group(pid_t pid) {
    if (pid > 0) ::kill(-pid, SIGKILL);
}

// The process groups of the children still running, killed when the program exits, before its
// lifeline breaks: so they are gone by the time the exit is seen.
struct RunningGroups {
    std::mutex mutex;
    std::vector<pid_t> leaders;
};

RunningGroups& running_groups() {
    static NoDestructor<RunningGroups> groups;
    return groups.get();
}

void kill_running_groups() {
    auto& groups = running_groups();
    std::lock_guard lock(groups.mutex);
    for (const pid_t pid : groups.leaders)
        kill_group(pid);
}

void track_group(pid_t pid) {
    static const bool registered = [] { return std::atexit(kill_running_groups) == 0; }();
    (void)registered;
    auto& groups = running_groups();
    std::lock_guard lock(groups.mutex);
    groups.leaders.push_back(pid);
}

// Called before the child's exit is collected, while its group id cannot be reused.
void untrack_group(pid_t pid) {
    auto& groups = running_groups();
    std::lock_guard lock(groups.mutex);
    auto& leaders = groups.leaders;
    leaders.erase(std::remove(leaders.begin(), leaders.end(), pid), leaders.end());
}

// Why a child did not start.
struct StartFailure {
    int error = 0;          // the system's error number
    bool sentinel = false;  // the sentinel could not be run, not the program

    bool not_found() const { return !sentinel && error == ENOENT; }
    std::string text() const {
        const std::string reason = std::strerror(error);
        return sentinel ? "cannot run the child sentinel " ZOLM_CHILD_SENTINEL ": " + reason
                        : reason;
    }
};

// Starts the child; 0 and the reason when it cannot start.
pid_t spawn(const ChildCommand& command, const Streams& streams, StartFailure& failure) {
    ignore_sigpipe_once();
    const auto path = program_path(command.program);
    if (!path) {
        failure.error = ENOENT;
        return 0;
    }
    if (streams.guarded && ::access(ZOLM_CHILD_SENTINEL, X_OK) != 0) {
        failure = {errno, true};
        return 0;
    }
    const auto system_failure = [&failure] {
        failure.error = errno;
        return 0;
    };
    // The child reports a failed start through this pipe; a successful start closes it empty.
    // Its end, and the sentinel's copy of the lifeline, lie above the inherited inputs'
    // descriptors, which the child overwrites.
    const int above_inputs = kFirstInheritedInput + static_cast<int>(streams.inherited.size());
    Pipe report;
    if (!make_pipe(report)) return system_failure();
    report.write = UniqueFd(::fcntl(report.write.get(), F_DUPFD_CLOEXEC, above_inputs));
    if (report.write.get() < 0) return system_failure();
    UniqueFd program_lifeline;
    if (streams.guarded) {
        const int read_end = lifeline_read_end();
        if (read_end < 0) return system_failure();
        program_lifeline = UniqueFd(::fcntl(read_end, F_DUPFD_CLOEXEC, above_inputs));
        if (program_lifeline.get() < 0) return system_failure();
    }

    std::vector<std::string> argv_texts;
    if (streams.guarded) {
        argv_texts = {ZOLM_CHILD_SENTINEL, std::to_string(program_lifeline.get()),
                      std::to_string(report.write.get()), *path};
    }
    argv_texts.push_back(command.program);
    argv_texts.insert(argv_texts.end(), command.args.begin(), command.args.end());
    auto argv = pointers(argv_texts);
    auto env_texts = child_environment(command);
    auto envp = pointers(env_texts);
    const char* const exec_path = streams.guarded ? ZOLM_CHILD_SENTINEL : path->c_str();
    // No handler of the program may run in the child, on the memory it shares, before it execs.
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    ChildStart start{exec_path, argv.data(),        envp.data(),
                     &streams,  report.write.get(), program_lifeline.get()};
    // The child runs on this stack's spare room: this thread waits until it runs its program or
    // ends (CLONE_VFORK).
    alignas(16) std::array<char, kChildStackBytes> child_stack;
    const pid_t pid = ::clone(start_child, child_stack.data() + child_stack.size(),
                              CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
    failure.error = pid < 0 ? errno : 0;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (pid < 0) return 0;
    // The group exists, and is killed at exit, from here on, not only once the child runs.
    if (streams.own_group) ::setpgid(pid, pid);
    if (streams.guarded) track_group(pid);
    report.write.reset();
    program_lifeline.reset();
    int child_error = 0;
    ssize_t n;
    while ((n = ::read(report.read.get(), &child_error, sizeof child_error)) < 0 &&
           errno == EINTR) {
    }
    if (n == static_cast<ssize_t>(sizeof child_error)) {
        untrack_group(pid);
        wait_exit_code(pid);
        failure.error = child_error;
        return 0;
    }
    return pid;
}

// Bytes written to a child through a pipe as it reads them.
struct Feed {
    UniqueFd fd;
    std::string_view rest;
};

// Standard output as it comes, within the command's max_out (see ChildCommand).
void keep_output(ChildOutcome& outcome, std::optional<std::size_t> max_out,
                 std::string_view bytes) {
    if (!max_out) {
        outcome.out.append(bytes);
        return;
    }
    const std::size_t room = *max_out > outcome.out.size() ? *max_out - outcome.out.size() : 0;
    const auto head = bytes.substr(0, room);
    outcome.out.append(head);
    bytes.remove_prefix(head.size());
    if (bytes.empty()) return;
    outcome.out_tail.append(bytes);
    if (outcome.out_tail.size() > kKeptOutputTail) {
        const std::size_t dropped = outcome.out_tail.size() - kKeptOutputTail;
        outcome.out_tail.erase(0, dropped);
        outcome.out_dropped += dropped;
    }
}

}  // namespace

struct CancelToken::State {
    std::mutex mutex;
    bool cancelled = false;
    std::vector<pid_t> running;
};

CancelToken::CancelToken() : state_(std::make_shared<State>()) {}
CancelToken::~CancelToken() = default;

void CancelToken::cancel() {
    std::lock_guard lock(state_->mutex);
    state_->cancelled = true;
    for (const pid_t pid : state_->running)
        kill_group(pid);
}

bool CancelToken::cancelled() const {
    std::lock_guard lock(state_->mutex);
    return state_->cancelled;
}

CancelScope::CancelScope(std::shared_ptr<CancelToken> token)
    : previous_(std::exchange(current_token, std::move(token))) {}

CancelScope::~CancelScope() {
    current_token = std::move(previous_);
}

std::string inherited_input_path(std::size_t index) {
    return "/dev/fd/" + std::to_string(kFirstInheritedInput + static_cast<int>(index));
}

ChildOutcome run_child(const ChildCommand& command) {
    ChildOutcome outcome;
    const auto failed_start = [&outcome] {
        outcome.start_error = std::strerror(errno);
        return outcome;
    };
    Pipe out, err, in;
    if (!make_pipe(out) || !make_pipe(err) || (command.stdin_bytes && !make_pipe(in))) {
        return failed_start();
    }
    Streams streams;
    streams.stdout_fd = out.write.get();
    streams.stderr_fd = err.write.get();
    if (command.stdin_bytes) streams.stdin_fd = in.read.get();

    std::vector<Feed> feeds;
    std::vector<UniqueFd> inherited;  // the child's ends, closed here once it started
    if (command.stdin_bytes) feeds.push_back({std::move(in.write), *command.stdin_bytes});
    const int above_inputs =
        kFirstInheritedInput + static_cast<int>(command.inherited_inputs.size());
    for (const auto& text : command.inherited_inputs) {
        Pipe pipe;
        if (!make_pipe(pipe)) return failed_start();
        // Above every descriptor the child's copies go to, so none is overwritten before it is
        // copied.
        UniqueFd high(::fcntl(pipe.read.get(), F_DUPFD_CLOEXEC, above_inputs));
        if (high.get() < 0) return failed_start();
        streams.inherited.push_back(high.get());
        inherited.push_back(std::move(high));
        feeds.push_back({std::move(pipe.write), text});
    }

    const auto token = current_token;
    StartFailure failure;
    pid_t pid = 0;
    {
        // Registered under the token's lock, so a cancel cannot slip between start and record.
        std::unique_lock<std::mutex> lock;
        if (token) {
            lock = std::unique_lock(token->state_->mutex);
            if (token->state_->cancelled) {
                outcome.cancelled = true;
                outcome.start_error = "cancelled";
                return outcome;
            }
        }
        pid = spawn(command, streams, failure);
        if (pid > 0 && token) token->state_->running.push_back(pid);
    }
    out.write.reset();
    err.write.reset();
    in.read.reset();
    inherited.clear();
    if (pid <= 0) {
        outcome.not_found = failure.not_found();
        outcome.start_error = failure.text();
        return outcome;
    }
    outcome.started = true;

    for (auto& feed : feeds) {
        ::fcntl(feed.fd.get(), F_SETFL, ::fcntl(feed.fd.get(), F_GETFL) | O_NONBLOCK);
        if (feed.rest.empty()) feed.fd.reset();
    }
    const auto feeding = [&feeds] {
        return std::any_of(feeds.begin(), feeds.end(),
                           [](const Feed& f) { return f.fd.get() >= 0; });
    };
    char buffer[65536];
    while (out.read.get() >= 0 || err.read.get() >= 0 || feeding()) {
        std::vector<pollfd> fds;
        for (UniqueFd* fd : {&out.read, &err.read}) {
            if (fd->get() >= 0) fds.push_back({fd->get(), POLLIN, 0});
        }
        for (const auto& feed : feeds) {
            if (feed.fd.get() >= 0) fds.push_back({feed.fd.get(), POLLOUT, 0});
        }
        if (::poll(fds.data(), static_cast<nfds_t>(fds.size()), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (const pollfd& ready : fds) {
            if (ready.revents == 0) continue;
            const auto feed = std::find_if(feeds.begin(), feeds.end(),
                                           [&](const Feed& f) { return f.fd.get() == ready.fd; });
            if (feed != feeds.end()) {
                const ssize_t n = ::write(ready.fd, feed->rest.data(), feed->rest.size());
                if (n > 0) feed->rest.remove_prefix(static_cast<std::size_t>(n));
                if ((n < 0 && errno != EAGAIN && errno != EINTR) || feed->rest.empty())
                    feed->fd.reset();
                continue;
            }
            const ssize_t n = ::read(ready.fd, buffer, sizeof buffer);
            if (n > 0 && ready.fd == out.read.get()) {
                keep_output(outcome, command.max_out,
                            std::string_view(buffer, static_cast<std::size_t>(n)));
            } else if (n > 0) {
                outcome.err.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                (ready.fd == out.read.get() ? out.read : err.read).reset();
            }
        }
    }
    if (token) {
        std::lock_guard lock(token->state_->mutex);
        auto& running = token->state_->running;
        running.erase(std::remove(running.begin(), running.end(), pid), running.end());
        outcome.cancelled = token->state_->cancelled;
    }
    untrack_group(pid);
    outcome.exit_code = wait_exit_code(pid);
    if (outcome.cancelled) outcome.exit_code = -1;
    return outcome;
}

DetachedStart start_detached(const ChildCommand& command) {
    DetachedStart start;
    Streams streams;
    streams.inherit_stdin = true;
    streams.own_group = false;  // it may prompt on the program's terminal
    streams.guarded = false;    // it outlives the call
    StartFailure failure;
    const pid_t pid = spawn(command, streams, failure);
    if (pid <= 0) {
        start.not_found = failure.not_found();
        start.start_error = failure.text();
        return start;
    }
    start.started = true;
    // Nobody waits for its result, but its exit is collected so it leaves no zombie behind.
    std::thread([pid] { wait_exit_code(pid); }).detach();
    return start;
}

struct StreamingChild::Impl {
    pid_t pid = 0;
    std::mutex mutex;
    bool exited = false;  // its exit seen: the id may be reused, so it is never signalled again
    bool killed = false;
    std::thread reader;
};

namespace {

// A line longer than this is handed on in pieces, so output without line breaks cannot fill the
// memory.
constexpr std::size_t kMaxStreamLine = 1u << 20;

// Splits the bytes read so far into complete lines, keeping the unfinished rest in `pending`.
template <class Emit>
void take_lines(std::string& pending, Emit&& emit) {
    std::size_t start = 0;
    for (std::size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1) {
        std::string_view line(pending.data() + start, nl - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        emit(to_utf8_lossy(line));
    }
    pending.erase(0, start);
    if (pending.size() > kMaxStreamLine) {
        emit(to_utf8_lossy(pending));
        pending.clear();
    }
}

// Waits for the child's exit without collecting it, so that kill() can tell a live child from a
// reused process id under the handle's lock; then collects it.
int wait_streamed_exit(StreamingChild::Impl& impl) {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(impl.pid), &info, WEXITED | WNOWAIT) < 0) {
        if (errno != EINTR) break;
    }
    {
        std::lock_guard lock(impl.mutex);
        impl.exited = true;
    }
    untrack_group(impl.pid);
    return wait_exit_code(impl.pid);
}

}  // namespace

StreamingChild::StreamingChild(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<StreamingChild> StreamingChild::start(const ChildCommand& command,
                                                      LineHandler on_line, EndHandler on_end,
                                                      std::string* error) {
    Pipe out, err;
    if (!make_pipe(out) || !make_pipe(err)) {
        if (error) *error = std::strerror(errno);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    Impl* raw = impl.get();
    // The reader thread starts the child and hands back its id or why it did not start.
    std::promise<std::pair<pid_t, StartFailure>> started;
    auto started_future = started.get_future();
    impl->reader = std::thread([raw, command, started = std::move(started), out = std::move(out),
                                err = std::move(err), on_line = std::move(on_line),
                                on_end = std::move(on_end)]() mutable {
        Streams streams;
        streams.stdout_fd = out.write.get();
        streams.stderr_fd = err.write.get();
        StartFailure failure;
        const pid_t pid = spawn(command, streams, failure);
        out.write.reset();
        err.write.reset();
        raw->pid = pid;
        started.set_value({pid, failure});
        if (pid <= 0) return;
        UniqueFd& out_read = out.read;
        UniqueFd& err_read = err.read;
        std::string pending_out, pending_err;
        std::deque<std::string> error_tail;
        const auto keep_error = [&](std::string line) {
            error_tail.push_back(std::move(line));
            if (error_tail.size() > StreamEnd::kErrorTailLines) error_tail.pop_front();
        };
        char buffer[8192];
        while (out_read.get() >= 0 || err_read.get() >= 0) {
            pollfd fds[2];
            nfds_t count = 0;
            for (UniqueFd* fd : {&out_read, &err_read}) {
                if (fd->get() >= 0) fds[count++] = {fd->get(), POLLIN, 0};
            }
            if (::poll(fds, count, -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            for (nfds_t i = 0; i < count; ++i) {
                if (fds[i].revents == 0) continue;
                const bool is_out = fds[i].fd == out_read.get();
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
                if (n <= 0) {
                    (is_out ? out_read : err_read).reset();
                    continue;
                }
                std::string& pending = is_out ? pending_out : pending_err;
                pending.append(buffer, static_cast<std::size_t>(n));
                if (is_out) {
                    take_lines(pending, on_line);
                } else {
                    take_lines(pending, keep_error);
                }
            }
        }
        if (!pending_out.empty()) on_line(to_utf8_lossy(pending_out));
        if (!pending_err.empty()) keep_error(to_utf8_lossy(pending_err));
        StreamEnd end;
        end.exit_code = wait_streamed_exit(*raw);
        {
            std::lock_guard lock(raw->mutex);
            end.killed = raw->killed;
        }
        end.error_tail.assign(std::make_move_iterator(error_tail.begin()),
                              std::make_move_iterator(error_tail.end()));
        on_end(std::move(end));
    });
    const auto [pid, failure] = started_future.get();
    if (pid <= 0) {
        impl->reader.join();
        if (error) *error = failure.text();
        return nullptr;
    }
    return std::make_unique<StreamingChild>(std::move(impl));
}

void StreamingChild::kill() {
    std::lock_guard lock(impl_->mutex);
    if (impl_->exited) return;
    impl_->killed = true;
    kill_group(impl_->pid);
}

int StreamingChild::pid() const {
    return impl_->pid;
}

StreamingChild::~StreamingChild() {
    kill();
    if (impl_->reader.joinable()) impl_->reader.join();
}

}  // namespace zolm::services
