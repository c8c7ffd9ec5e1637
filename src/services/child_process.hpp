#pragma once
// Child processes, always from an argument vector, never through a shell.
//
// A child's standard input is the null device unless bytes are given for it; its standard output
// and standard error are drained together, so a child that fills one never stalls. Children run
// in a process group of their own, so a kill also ends whatever they started. A child of
// run_child or StreamingChild runs under a sentinel that leads its group: when the program ends,
// however it ends (kill -9 included), the sentinel kills the whole group, so nothing the child
// started outlives the program; when the child ends, what it left running in its group is killed.
// At a normal exit the groups of those still running are killed before the program is gone.
//
// Cancellation: a thread may carry a CancelToken (see CancelScope). Cancelling the token kills
// every child started under it and refuses new starts, so nothing is left running after a time-out
// or after the view that wanted the result has gone.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zolm::services {

struct ChildCommand {
    std::string program;  // a path, or a bare name looked up in PATH
    std::vector<std::string> args;
    // Variables set for the child only; the program's own environment is never changed.
    std::vector<std::pair<std::string, std::string>> env;
    std::optional<std::string> stdin_bytes;
    // Texts the child reads from pipes it inherits, the first at descriptor 3
    // (inherited_input_path(0)): a secret passed this way shows neither on the command line nor
    // in a file. For run_child.
    std::vector<std::string> inherited_inputs;
    // When set, at most this many bytes of standard output are kept in `out`, the first ones;
    // what comes after them is still read (the child never stalls) but dropped, except its last
    // kKeptOutputTail bytes, kept in `out_tail` for a child that prints its result last. For
    // run_child.
    std::optional<std::size_t> max_out;
};

inline constexpr std::size_t kKeptOutputTail = 64;

// The path by which a child reads inherited_inputs[index]: "/dev/fd/{3 + index}".
std::string inherited_input_path(std::size_t index);

struct ChildOutcome {
    bool started = false;
    bool not_found = false;   // the program does not exist
    bool cancelled = false;   // killed (or never started) because its token was cancelled
    std::string start_error;  // the system's text when it could not start
    int exit_code = -1;       // -1 when it ended by a signal
    std::string out;          // raw bytes of standard output (the first max_out of them)
    // With max_out: the last bytes printed after those in `out` (at most kKeptOutputTail), and
    // how many between the two were dropped. `out` + `out_tail` is everything when none was.
    std::string out_tail;
    std::size_t out_dropped = 0;
    std::string err;  // raw bytes of standard error
};

class CancelToken {
  public:
    CancelToken();
    ~CancelToken();
    CancelToken(const CancelToken&) = delete;
    CancelToken& operator=(const CancelToken&) = delete;

    // Kills every child started under this token and refuses new ones. Idempotent.
    void cancel();
    bool cancelled() const;

    struct State;

  private:
    std::shared_ptr<State> state_;
    friend class CancelScope;
    friend ChildOutcome run_child(const ChildCommand& command);
};

// While alive, children started on this thread belong to `token`.
class CancelScope {
  public:
    explicit CancelScope(std::shared_ptr<CancelToken> token);
    ~CancelScope();
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

  private:
    std::shared_ptr<CancelToken> previous_;
};

// Runs the command to its end and returns what it printed.
ChildOutcome run_child(const ChildCommand& command);

// How starting a child that is left to itself went.
struct DetachedStart {
    bool started = false;
    bool not_found = false;   // the program does not exist
    std::string start_error;  // the system's text when it could not start
};

// Starts the command and returns at once, for an interactive child such as a sign-in that must
// outlive the call: it shares the program's standard input, output and error and its terminal's
// process group (so it may prompt), it is never waited for, and no CancelToken kills it.
// `stdin_bytes` is not used.
DetachedStart start_detached(const ChildCommand& command);

// How a streamed child ended.
struct StreamEnd {
    int exit_code = -1;   // -1 when it ended by a signal
    bool killed = false;  // ended by kill() (or by destroying the handle)
    // The last lines it wrote to its standard error (at most kErrorTailLines), lossily decoded.
    std::vector<std::string> error_tail;

    static constexpr std::size_t kErrorTailLines = 20;
};

// A child whose standard output is read line by line as it comes (a log tail). Each line reaches
// `on_line` without its "\n" (and a "\r" before it), invalid UTF-8 replaced by U+FFFD, so one bad
// byte never ends the stream; the last line comes even without a final "\n". Standard error is
// kept apart: only its newest lines are remembered, for `on_end`. Both handlers run on a reader
// thread of its own.
//
// The child runs in a process group of its own; kill() and destroying the handle kill the whole
// group at once (the destructor then waits for the reader thread, which ends as the pipes close).
class StreamingChild {
  public:
    using LineHandler = std::function<void(std::string line)>;
    using EndHandler = std::function<void(StreamEnd end)>;

    // Starts the child; an error text when it cannot start.
    static std::unique_ptr<StreamingChild> start(const ChildCommand& command, LineHandler on_line,
                                                 EndHandler on_end, std::string* error);
    ~StreamingChild();
    StreamingChild(const StreamingChild&) = delete;
    StreamingChild& operator=(const StreamingChild&) = delete;

    void kill();
    // The process id of the child's sentinel, also the id of the child's group.
    int pid() const;

    struct Impl;
    explicit StreamingChild(std::unique_ptr<Impl> impl);

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace zolm::services
