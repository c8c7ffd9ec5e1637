#include "services/child_process.hpp"

#include <gio/gio.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace zolm::services {

namespace {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GBytesUnref {
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

thread_local std::shared_ptr<CancelToken> current_token;

void become_group_leader(gpointer) {
    setpgid(0, 0);
}

// Ends the child and everything in its process group.
void kill_group(GSubprocess* process) {
    if (const char* id = g_subprocess_get_identifier(process)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(id));
        if (pid > 0) ::kill(-pid, SIGKILL);
    }
    g_subprocess_force_exit(process);
}

struct Spawned {
    GObjectPtr<GSubprocess> process;
    bool not_found = false;
    std::string error;
};

Spawned spawn(const ChildCommand& command, GSubprocessFlags flags) {
    GObjectPtr<GSubprocessLauncher> launcher(g_subprocess_launcher_new(flags));
    for (const auto& [name, value] : command.env) {
        g_subprocess_launcher_setenv(launcher.get(), name.c_str(), value.c_str(), TRUE);
    }
    g_subprocess_launcher_set_child_setup(launcher.get(), become_group_leader, nullptr, nullptr);
    std::vector<const gchar*> argv;
    argv.push_back(command.program.c_str());
    for (const auto& arg : command.args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    GError* raw_error = nullptr;
    Spawned spawned;
    spawned.process.reset(g_subprocess_launcher_spawnv(launcher.get(), argv.data(), &raw_error));
    if (!spawned.process) {
        GErrorPtr error(raw_error);
        spawned.not_found = error->domain == G_SPAWN_ERROR && error->code == G_SPAWN_ERROR_NOENT;
        spawned.error = error->message;
    }
    return spawned;
}

int exit_code_of(GSubprocess* process) {
    return g_subprocess_get_if_exited(process) ? g_subprocess_get_exit_status(process) : -1;
}

std::string bytes_text(GBytes* bytes) {
    if (!bytes) return {};
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    return std::string(data ? data : "", size);
}

}  // namespace

struct CancelToken::State {
    std::mutex mutex;
    bool cancelled = false;
    std::vector<std::pair<GSubprocess*, GCancellable*>> running;
};

CancelToken::CancelToken() : state_(std::make_shared<State>()) {}
CancelToken::~CancelToken() = default;

void CancelToken::cancel() {
    std::lock_guard lock(state_->mutex);
    state_->cancelled = true;
    for (auto [process, cancellable] : state_->running) {
        g_cancellable_cancel(cancellable);
        kill_group(process);
    }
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
    const auto token = current_token;
    const auto flags = static_cast<GSubprocessFlags>(
        G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE |
        (command.stdin_bytes ? G_SUBPROCESS_FLAGS_STDIN_PIPE : G_SUBPROCESS_FLAGS_NONE));

    GObjectPtr<GCancellable> cancellable(g_cancellable_new());
    Spawned spawned;
    if (token) {
        // Register under the lock so a cancel can never slip between start and registration.
        std::lock_guard lock(token->state_->mutex);
        if (token->state_->cancelled) {
            outcome.cancelled = true;
            outcome.start_error = "cancelled";
            return outcome;
        }
        spawned = spawn(command, flags);
        if (spawned.process) {
            token->state_->running.emplace_back(spawned.process.get(), cancellable.get());
        }
    } else {
        spawned = spawn(command, flags);
    }
    if (!spawned.process) {
        outcome.not_found = spawned.not_found;
        outcome.start_error = spawned.error;
        return outcome;
    }
    outcome.started = true;
    GSubprocess* process = spawned.process.get();

    GBytesPtr input;
    if (command.stdin_bytes) {
        input.reset(g_bytes_new(command.stdin_bytes->data(), command.stdin_bytes->size()));
    }
    GBytes* out = nullptr;
    GBytes* err = nullptr;
    GError* raw_error = nullptr;
    const bool done =
        g_subprocess_communicate(process, input.get(), cancellable.get(), &out, &err, &raw_error);
    GBytesPtr out_owner(out), err_owner(err);
    GErrorPtr error(raw_error);
    if (!done) {
        kill_group(process);
        g_subprocess_wait(process, nullptr, nullptr);
        outcome.cancelled = g_cancellable_is_cancelled(cancellable.get());
    }
    if (token) {
        std::lock_guard lock(token->state_->mutex);
        auto& running = token->state_->running;
        running.erase(std::remove_if(running.begin(), running.end(),
                                     [&](const auto& entry) { return entry.first == process; }),
                      running.end());
    }
    outcome.out = bytes_text(out);
    outcome.err = bytes_text(err);
    outcome.exit_code = done ? exit_code_of(process) : -1;
    return outcome;
}

struct StreamingChild::Impl {
    GObjectPtr<GSubprocess> process;
    std::thread reader;
};

StreamingChild::StreamingChild(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<StreamingChild> StreamingChild::start(const ChildCommand& command,
                                                      LineHandler on_line, EndHandler on_end,
                                                      std::string* error) {
    Spawned spawned =
        spawn(command, static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                     G_SUBPROCESS_FLAGS_STDERR_MERGE));
    if (!spawned.process) {
        if (error) *error = spawned.error;
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->process = std::move(spawned.process);
    GSubprocess* process = impl->process.get();
    g_object_ref(process);  // the reader thread's own reference
    impl->reader = std::thread([process, on_line = std::move(on_line), on_end = std::move(on_end)] {
        GObjectPtr<GSubprocess> owner(process);
        GObjectPtr<GDataInputStream> lines(
            g_data_input_stream_new(g_subprocess_get_stdout_pipe(process)));
        for (;;) {
            gsize length = 0;
            char* line = g_data_input_stream_read_line(lines.get(), &length, nullptr, nullptr);
            if (!line) break;
            std::string text(line, length);
            g_free(line);
            if (!text.empty() && text.back() == '\r') text.pop_back();
            on_line(std::move(text));
        }
        g_subprocess_wait(process, nullptr, nullptr);
        on_end(exit_code_of(process));
    });
    return std::make_unique<StreamingChild>(std::move(impl));
}

void StreamingChild::kill() {
    kill_group(impl_->process.get());
}

StreamingChild::~StreamingChild() {
    kill();
    if (impl_->reader.joinable()) impl_->reader.join();
}

}  // namespace zolm::services
