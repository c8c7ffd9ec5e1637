#pragma once
// The activity log: the one way any part of the program records a user-visible event. One store
// per process keeps the newest 500 events in memory and appends each to "activity.jsonl" in the
// folder of the profile opened last. Logging never waits for the disk: lines go to one writer
// thread through a queue, so they reach the file in call order and never interleave with a
// rotation (the file is halved to its newer lines when it grows beyond 1,000,000 bytes). Appends
// and rotations hold the file's lock ("activity.jsonl.lock"), so that two copies of the program
// sharing a profile lose none of each other's lines to a rotation.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/record_codec.hpp"

namespace zolm::records {

enum class ActivityLevel { Info, Ok, Warn, Error };

template <>
struct EnumNames<ActivityLevel> {
    static constexpr std::string_view name = "an activity level";
    static constexpr std::array<std::string_view, 4> names{"Info", "Ok", "Warn", "Error"};
};

struct ActivityEvent {
    std::string time;  // local "%H:%M:%S"
    std::int64_t ts_ms = 0;
    ActivityLevel level = ActivityLevel::Info;
    std::string action;
    std::string target;
    std::string detail;

    bool operator==(const ActivityEvent&) const = default;
};

template <>
struct RecordSchema<ActivityEvent> {
    static constexpr std::string_view name = "ActivityEvent";
    static constexpr auto fields = std::tuple{
        required("time", &ActivityEvent::time),     defaulted("ts_ms", &ActivityEvent::ts_ms),
        required("level", &ActivityEvent::level),   required("action", &ActivityEvent::action),
        required("target", &ActivityEvent::target), defaulted("detail", &ActivityEvent::detail),
    };
};

inline constexpr std::size_t kActivityMemoryLimit = 500;
inline constexpr std::uint64_t kActivityRotateBytes = 1'000'000;

void log_activity(ActivityLevel level, std::string action, std::string target, std::string detail);
void log_activity_info(std::string action, std::string target);
void log_activity_error(std::string action, std::string target, std::string detail);

// Binds the log to a profile folder and, when its file can be read, replaces the in-memory events
// with the file's newest 500 readable lines. Nothing happens when the folder is already bound.
void open_activity_log(const std::string& folder);

std::vector<ActivityEvent> activity_snapshot();
// Empties the memory (not the file) and resets the error count.
void clear_activity();
std::string activity_log_dir();

// Error events logged since the last clear or reset; the activity drawer resets it when opened.
std::uint64_t activity_error_count();
void reset_activity_error_count();
// Moves after every log call, file load and clear; only its changes mean anything.
std::uint64_t activity_change_count();

// While alive, log calls on this thread go to `folder`'s file rather than to the folder the
// process-wide log is bound to: a window's handlers, tasks and jobs log into its own profile, so
// two profile windows never write into each other's file. Empty text changes nothing.
class ActivityFolderScope {
  public:
    explicit ActivityFolderScope(std::string folder);
    ~ActivityFolderScope();
    ActivityFolderScope(const ActivityFolderScope&) = delete;
    ActivityFolderScope& operator=(const ActivityFolderScope&) = delete;

  private:
    std::string folder_;
    const std::string* previous_;
};

// The folder an ActivityFolderScope set on this thread; empty when none.
std::string scoped_activity_folder();

// Waits until every line queued so far has reached its file.
void flush_activity_writes();

// Appends events to the folder's "activity.jsonl", rotating it first when it is over the limit,
// both under the file's lock. Used by the writer thread; failures lose the lines silently.
void append_activity_lines(const std::string& folder, std::span<const ActivityEvent> events);

// The readable events of an activity file, in file order; unreadable lines are skipped.
std::vector<ActivityEvent> parse_activity_lines(std::string_view text);

// The file's lines: split at "\n", one "\r" before it dropped, no empty piece after a final "\n".
std::vector<std::string_view> split_activity_lines(std::string_view text);

}  // namespace zolm::records
