#include "services/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>
#include <thread>

#include "base/utf8.hpp"

extern char** environ;

namespace zolm::services {

namespace {

// Children are started with posix_spawn and drained with poll. (GLib's synchronous
// g_subprocess_communicate was tried first and deadlocked in g_object_unref after about a
// thousand runs in a loop, so the few lines it saved were not worth it.)

thread_local std::shared_ptr<CancelToken> current_token;

class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        reset();
        fd_ = std::exchange(other.fd_, -1);
        return *this;
    }
    ~Fd() { reset(); }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
};

struct Pipe {
    Fd read;
    Fd write;
};

bool make_pipe(Pipe& pipe) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    pipe.read = Fd(fds[0]);
    pipe.write = Fd(fds[1]);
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

struct Streams {
    int stdin_fd = -1;   // -1: the null device
    int stdout_fd = -1;  // -1: inherited
    int stderr_fd = -1;  // -1: inherited
    bool own_group = true;
    bool inherit_stdin = false;
};

// Starts the child; 0 and the error number when it cannot start.
pid_t spawn(const ChildCommand& command, const Streams& streams, int& error) {
    ignore_sigpipe_once();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (streams.stdin_fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, streams.stdin_fd, 0);
    } else if (!streams.inherit_stdin) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    if (streams.stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, streams.stdout_fd, 1);
    if (streams.stderr_fd >= 0) posix_spawn_file_actions_adddup2(&actions, streams.stderr_fd, 2);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (streams.own_group) {
        // A group of its own, so a kill ends whatever the child started too.
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    posix_spawnattr_setflags(&attributes, flags);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);

    std::vector<std::string> argv_texts{command.program};
    argv_texts.insert(argv_texts.end(), command.args.begin(), command.args.end());
    auto argv = pointers(argv_texts);
    auto env_texts = child_environment(command);
    auto envp = pointers(env_texts);

    pid_t pid = 0;
    error = posix_spawnp(&pid, command.program.c_str(), &actions, &attributes, argv.data(),
                         envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? pid : 0;
}

int wait_exit_code(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void kill_group(pid_t pid) {
    if (pid > 0) ::kill(-pid, SIGKILL);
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

ChildOutcome run_child(const ChildCommand& command) {
    ChildOutcome outcome;
    Pipe out, err, in;
    if (!make_pipe(out) || !make_pipe(err) || (command.stdin_bytes && !make_pipe(in))) {
        outcome.start_error = std::strerror(errno);
        return outcome;
    }
    Streams streams;
    streams.stdout_fd = out.write.get();
    streams.stderr_fd = err.write.get();
    if (command.stdin_bytes) streams.stdin_fd = in.read.get();

    const auto token = current_token;
    int error = 0;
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
        pid = spawn(command, streams, error);
        if (pid > 0 && token) token->state_->running.push_back(pid);
    }
    out.write.reset();
    err.write.reset();
    in.read.reset();
    if (pid <= 0) {
        outcome.not_found = error == ENOENT;
        outcome.start_error = std::strerror(error);
        return outcome;
    }
    outcome.started = true;

    std::string_view input = command.stdin_bytes ? std::string_view(*command.stdin_bytes) : "";
    if (in.write.get() >= 0) {
        ::fcntl(in.write.get(), F_SETFL, ::fcntl(in.write.get(), F_GETFL) | O_NONBLOCK);
        if (input.empty()) in.write.reset();
    }
    char buffer[65536];
    while (out.read.get() >= 0 || err.read.get() >= 0 || in.write.get() >= 0) {
        pollfd fds[3];
        int count = 0;
        for (Fd* fd : {&out.read, &err.read}) {
            if (fd->get() >= 0) fds[count++] = {fd->get(), POLLIN, 0};
        }
        if (in.write.get() >= 0) fds[count++] = {in.write.get(), POLLOUT, 0};
        if (::poll(fds, static_cast<nfds_t>(count), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == in.write.get()) {
                const ssize_t n = ::write(fds[i].fd, input.data(), input.size());
                if (n > 0) input.remove_prefix(static_cast<std::size_t>(n));
                if ((n < 0 && errno != EAGAIN && errno != EINTR) || input.empty()) in.write.reset();
                continue;
            }
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (fds[i].fd == out.read.get() ? outcome.out : outcome.err)
                    .append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                (fds[i].fd == out.read.get() ? out.read : err.read).reset();
            }
        }
    }
    if (token) {
        std::lock_guard lock(token->state_->mutex);
        auto& running = token->state_->running;
        running.erase(std::remove(running.begin(), running.end(), pid), running.end());
        outcome.cancelled = token->state_->cancelled;
    }
    outcome.exit_code = wait_exit_code(pid);
    if (outcome.cancelled) outcome.exit_code = -1;
    return outcome;
}

DetachedStart start_detached(const ChildCommand& command) {
    DetachedStart start;
    Streams streams;
    streams.inherit_stdin = true;
    streams.own_group = false;  // it may prompt on the program's terminal
    int error = 0;
    const pid_t pid = spawn(command, streams, error);
    if (pid <= 0) {
        start.not_found = error == ENOENT;
        start.start_error = std::strerror(error);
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
    Streams streams;
    streams.stdout_fd = out.write.get();
    streams.stderr_fd = err.write.get();
    int spawn_error = 0;
    const pid_t pid = spawn(command, streams, spawn_error);
    out.write.reset();
    err.write.reset();
    if (pid <= 0) {
        if (error) *error = std::strerror(spawn_error);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->pid = pid;
    Impl* raw = impl.get();
    impl->reader =
        std::thread([raw, out = std::move(out.read), err = std::move(err.read),
                     on_line = std::move(on_line), on_end = std::move(on_end)]() mutable {
            std::string pending_out, pending_err;
            std::deque<std::string> error_tail;
            const auto keep_error = [&](std::string line) {
                error_tail.push_back(std::move(line));
                if (error_tail.size() > StreamEnd::kErrorTailLines) error_tail.pop_front();
            };
            char buffer[8192];
            while (out.get() >= 0 || err.get() >= 0) {
                pollfd fds[2];
                nfds_t count = 0;
                for (Fd* fd : {&out, &err}) {
                    if (fd->get() >= 0) fds[count++] = {fd->get(), POLLIN, 0};
                }
                if (::poll(fds, count, -1) < 0) {
                    if (errno == EINTR) continue;
                    break;
                }
                for (nfds_t i = 0; i < count; ++i) {
                    if (fds[i].revents == 0) continue;
                    const bool is_out = fds[i].fd == out.get();
                    const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
                    if (n <= 0) {
                        (is_out ? out : err).reset();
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
