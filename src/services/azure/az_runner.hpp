#pragma once
// Running the Azure command-line tool: finding it, preparing its command line, and the run frame
// every Azure operation follows (cannot start -> "{prefix}: {system error}"; non-zero exit -> its
// standard error, as is or trimmed; exit 0 -> standard output as JSON, records or tab-separated
// text: not_json_text when it is not JSON, "parse: {}" when it is JSON of another shape).

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "records/record_codec.hpp"
#include "services/child_process.hpp"

namespace zolm::azure {

// Where the tool may be installed: a variable, and a path below its value.
struct AzCandidate {
    const char* variable;
    const char* relative_path;
};

// The installation places of this platform, tried in order (none on Linux: "az" from PATH).
std::span<const AzCandidate> platform_az_candidates();

// The first candidate that names an existing regular file, else the bare name "az".
std::string resolve_az_path(std::span<const AzCandidate> candidates = platform_az_candidates());

// The prepared command: the tool and the arguments, each passed as one argument. When the tool was
// found at a path, the child (only) gets a PATH that starts with the tool's folder.
services::ChildCommand az_command(
    std::vector<std::string> arguments,
    std::span<const AzCandidate> candidates = platform_az_candidates());

// The same command for a streamed child (the log tail), started with services::StreamingChild.
services::ChildCommand az_command_async(std::vector<std::string> arguments);

enum class Stderr { AsIs, Trimmed };

// The outcome of one run of the tool, before interpretation.
struct AzRun {
    services::ChildOutcome child;
    std::string refused;  // non-empty when an argument was refused and nothing ran

    bool could_not_start() const { return !child.started; }
    std::string stdout_text() const;
    std::string stderr_text(Stderr form) const;
    // "{prefix}: {system error}" (or the refusal) when the tool could not start.
    std::string start_failure(std::string_view prefix) const;
};

// A value that must not show on the command line, where any local user can read it in the process
// list while az runs: az gets `option` and "@/dev/fd/3", a pipe it inherits that holds `text`,
// and reads the value from there. No file is written, so nothing is left behind when the program
// is killed.
struct AzFileArgument {
    std::string option;
    std::string text;
};

// Runs the tool to its end, with `file` after the arguments when given. Refused, with nothing
// run: an argument starting with "@", or whose text after its first "=" starts with "@" (which az
// reads as a file name), and a value starting with "-" after an option that takes one (which az
// reads as an option of its own; no Azure name starts with "-").
AzRun run_az(std::vector<std::string> arguments, std::optional<AzFileArgument> file = {});

// The run frame with standard output as text, untouched.
Result<std::string> run_az_text(std::vector<std::string> arguments, std::string_view prefix,
                                Stderr form, std::optional<AzFileArgument> file = {});
// The run frame with standard output trimmed (for "--output tsv").
Result<std::string> run_az_tsv(std::vector<std::string> arguments, std::string_view prefix,
                               Stderr form);
// The run frame with standard output parsed as one JSON document.
Result<nlohmann::json> run_az_json(std::vector<std::string> arguments, std::string_view prefix,
                                   Stderr form);

// What an answer that is not JSON at all reads as, for every read: "Azure answered with something
// that is not JSON (first bytes: {})" with a short cut of its start that never shows what a quoted
// string would hold, or that Azure answered nothing.
std::string not_json_text(std::string_view answer);

// Why an answer could not be read: not_json_text when it is not JSON, else "parse: {}" with the
// record reader's message (JSON of another shape).
std::string unreadable_answer_text(std::string_view answer, std::string_view reader_message);

// Parses a document, or not_json_text.
Result<nlohmann::json> parse_az_json(std::string_view text);

// The run frame with standard output read as records.
template <class T>
Result<T> run_az_records(std::vector<std::string> arguments, std::string_view prefix, Stderr form) {
    auto text = run_az_text(std::move(arguments), prefix, form);
    if (!text) return Error{text.error()};
    auto records = records::read_json<T>(text.value());
    if (!records) return Error{unreadable_answer_text(text.value(), records.error())};
    return std::move(records).value();
}

inline constexpr std::chrono::seconds kAzPromptTimeout{20};

std::string az_timeout_text(std::chrono::seconds limit);

// Runs `operation` on a thread of its own and waits at most `limit`. On a time-out the error text
// says so, and every child the operation started is killed, so nothing is left running.
template <class Operation>
auto run_az_with_timeout(Operation operation, std::chrono::seconds limit = kAzPromptTimeout)
    -> std::invoke_result_t<Operation&> {
    using Outcome = std::invoke_result_t<Operation&>;
    struct Channel {
        std::mutex mutex;
        std::condition_variable ready;
        std::optional<Outcome> value;
        bool closed = false;
    };
    auto channel = std::make_shared<Channel>();
    auto token = std::make_shared<services::CancelToken>();
    std::thread([operation = std::move(operation), channel, token]() mutable {
        std::optional<Outcome> outcome;
        {
            services::CancelScope scope(token);
            try {
                outcome.emplace(operation());
            } catch (...) {
                // The channel closes without an outcome.
            }
        }
        std::lock_guard lock(channel->mutex);
        channel->value = std::move(outcome);
        channel->closed = true;
        channel->ready.notify_all();
    }).detach();

    std::unique_lock lock(channel->mutex);
    channel->ready.wait_for(lock, limit, [&] { return channel->closed; });
    if (channel->value) return std::move(*channel->value);
    lock.unlock();
    token->cancel();
    return Error{az_timeout_text(limit)};
}

}  // namespace zolm::azure
