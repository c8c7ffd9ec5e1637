/*
 * Keeps recent events in a bounded memory list and passes those that have a folder to a background
 * thread, which appends them to that folder's file. A log call stamps the event, takes the folder
 * from the thread's scope or else from the bound one, and updates queue and list under one lock.
 * The writer takes the whole queue at once, splits it by folder and halves an oversized file
 * before appending. Opening a folder fills the list from its file.
 */
#include "records/activity_log.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "base/no_destructor.hpp"
#include "records/document_file.hpp"

namespace zolm::records {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kActivityFile = "activity.jsonl";

// Feeds the one writer thread. Lines of every folder share the queue, so they are written in
// the order of the log calls.
class ActivityWriter {
  public:
    // The first push starts the thread; started_ is tested under the mutex, so concurrent first
    // calls start only one. The thread is detached and uses `this`, so the writer must live as
    // long as the process.
    void push(std::string folder, ActivityEvent event) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back({std::move(folder), std::move(event)});
            if (!started_) {
                started_ = true;
                std::thread([this] { run(); }).detach();
            }
        }
        work_.notify_one();
    }

    void wait_idle() {
        std::unique_lock lock(mutex_);
        // An empty queue alone is not enough: run() empties it before writing, and busy_ covers
        // the batch still on its way to the file.
        idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }

    // Returns false when the limit passes with lines still queued or being written.
    bool wait_idle_for(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return idle_.wait_for(lock, limit, [this] { return queue_.empty() && !busy_; });
    }

  private:
    struct Item {
        std::string folder;
        ActivityEvent event;
    };

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [this] { return !queue_.empty(); });
            std::deque<Item> batch;
            // Taking the whole queue lets the file work run unlocked, so push() waits only for
            // this swap, not for the disk.
            batch.swap(queue_);
            busy_ = true;
            lock.unlock();
            write_batch(batch);
            lock.lock();
            busy_ = false;
            // Lines pushed during the write keep waiters asleep; the next round takes them.
            if (queue_.empty()) idle_.notify_all();
        }
    }

    static void write_batch(const std::deque<Item>& batch) {
        std::vector<ActivityEvent> run;
        for (std::size_t i = 0; i < batch.size();) {
            const std::string& folder = batch[i].folder;
            run.clear();
            // Joins only neighbours of the same folder, which keeps the order: folders A, A, B, A
            // make three appends, of two, one and one events.
            for (; i < batch.size() && batch[i].folder == folder; ++i)
                run.push_back(batch[i].event);
            append_activity_lines(folder, run);
        }
    }

    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable idle_;
    std::deque<Item> queue_;
    bool busy_ = false;
    bool started_ = false;
};

struct ActivityStore {
    std::mutex list_mutex;
    std::deque<ActivityEvent> events;  // oldest first, at most 500
    std::mutex folder_mutex;
    std::string log_dir;
    std::atomic<std::uint64_t> error_count{0};
    std::atomic<std::uint64_t> change_count{0};
    ActivityWriter writer;
};

// Points at the folder text inside the innermost live ActivityFolderScope of this thread; null
// outside any scope.
thread_local const std::string* t_scoped_folder = nullptr;

ActivityStore& store() {
    static NoDestructor<ActivityStore> instance;
    static const bool flush_at_exit = [] {
        // Lines still queued at exit are written, within a bound so exit never hangs.
        std::atexit([] { instance->writer.wait_idle_for(std::chrono::seconds(2)); });
        return true;
    }();
    (void)flush_at_exit;
    return instance.get();
}

ActivityEvent stamp_event(ActivityLevel level, std::string action, std::string target,
                          std::string detail) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    // Rounded down first, so the clock text never runs ahead of the milliseconds taken from the
    // same instant. If the local time can't be found, the text stays "00:00:00".
    const std::time_t seconds = system_clock::to_time_t(floor<std::chrono::seconds>(now));
    std::tm local{};
    char clock_text[16] = "00:00:00";
    if (localtime_r(&seconds, &local))
        std::strftime(clock_text, sizeof clock_text, "%H:%M:%S", &local);
    return {clock_text, ms, level, std::move(action), std::move(target), std::move(detail)};
}

// Keeps the newer half of the file's lines.
void rotate_activity_file(const fs::path& path) {
    const auto text = read_text_file(path);
    if (!text) return;  // a file that is not UTF-8 is never rotated
    const auto lines = split_activity_lines(*text);
    std::string kept;
    kept.reserve(text->size() / 2 + 64);
    // An odd count keeps the larger half: of 5 lines the last 3 stay. A single line is kept whole.
    for (std::size_t i = lines.size() / 2; i < lines.size(); ++i) {
        kept.append(lines[i]);
        kept.push_back('\n');
    }
    // What was logged may name what the user typed: the halved file stays owner-only.
    replace_file(path, kept, MissingFolder::Create, Permissions::OwnerOnly);
}

}  // namespace

void log_activity(ActivityLevel level, std::string action, std::string target, std::string detail) {
    auto& s = store();
    ActivityEvent event =
        stamp_event(level, std::move(action), std::move(target), std::move(detail));
    // Resolved here, on the calling thread, because the writer thread can't see this thread's
    // scope.
    const std::string folder = t_scoped_folder ? *t_scoped_folder : activity_log_dir();
    {
        // Queuing the line under the list lock makes the file's order the list's order.
        std::lock_guard lock(s.list_mutex);
        if (!folder.empty()) s.writer.push(folder, event);
        s.events.push_back(std::move(event));
        // Each call adds one event, so dropping one is enough to hold the limit.
        if (s.events.size() > kActivityMemoryLimit) s.events.pop_front();
    }
    if (level == ActivityLevel::Error) s.error_count.fetch_add(1);
    // Raised after the list has changed, so a reader that sees the new count also finds the event
    // in a snapshot.
    s.change_count.fetch_add(1);
}

void log_activity_info(std::string action, std::string target) {
    log_activity(ActivityLevel::Info, std::move(action), std::move(target), {});
}

void log_activity_error(std::string action, std::string target, std::string detail) {
    log_activity(ActivityLevel::Error, std::move(action), std::move(target), std::move(detail));
}

// An empty folder unbinds the log: the list stays, and later events outside a scope are kept in
// memory only.
void open_activity_log(const std::string& folder) {
    auto& s = store();
    {
        std::lock_guard lock(s.folder_mutex);
        if (s.log_dir == folder) return;
        s.log_dir = folder;
    }
    if (folder.empty()) return;
    const auto text = read_text_file(fs::path(folder) / kActivityFile);
    if (!text) return;
    auto events = parse_activity_lines(*text);
    if (events.size() > kActivityMemoryLimit) {
        // With 620 events read, the first 120 go and the newest 500 stay.
        events.erase(events.begin(),
                     events.end() - static_cast<std::ptrdiff_t>(kActivityMemoryLimit));
    }
    {
        std::lock_guard lock(s.list_mutex);
        s.events.assign(std::make_move_iterator(events.begin()),
                        std::make_move_iterator(events.end()));
    }
    s.change_count.fetch_add(1);
}

std::vector<ActivityEvent> activity_snapshot() {
    auto& s = store();
    std::lock_guard lock(s.list_mutex);
    return {s.events.begin(), s.events.end()};
}

// Lines already queued are still written, since only the list is emptied.
void clear_activity() {
    auto& s = store();
    {
        std::lock_guard lock(s.list_mutex);
        s.events.clear();
    }
    s.error_count.store(0);
    s.change_count.fetch_add(1);
}

std::string activity_log_dir() {
    auto& s = store();
    std::lock_guard lock(s.folder_mutex);
    return s.log_dir;
}

std::uint64_t activity_error_count() {
    return store().error_count.load();
}
void reset_activity_error_count() {
    store().error_count.store(0);
}
std::uint64_t activity_change_count() {
    return store().change_count.load();
}

ActivityFolderScope::ActivityFolderScope(std::string folder)
    : folder_(std::move(folder)), previous_(t_scoped_folder) {
    // Points into this object's own member, which a copy or move would leave dangling. With empty
    // text an enclosing scope stays in force.
    if (!folder_.empty()) t_scoped_folder = &folder_;
}

ActivityFolderScope::~ActivityFolderScope() {
    // Restoring the earlier pointer is right only if scopes end on their own thread, in reverse
    // order of creation.
    t_scoped_folder = previous_;
}

std::string scoped_activity_folder() {
    return t_scoped_folder ? *t_scoped_folder : std::string();
}

void flush_activity_writes() {
    store().writer.wait_idle();
}

void append_activity_lines(const std::string& folder, std::span<const ActivityEvent> events) {
    const fs::path path = fs::path(folder) / kActivityFile;
    std::string lines;
    for (const auto& event : events) {
        append_json(lines, event, JsonStyle::Compact);
        lines.push_back('\n');
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Every process's appends and rotations of the file take its lock: a rotation replaces the
    // file, and a line another process appended between its read and its rename would otherwise
    // land in the file it replaced.
    const FileLock lock(path);
    const auto size = fs::file_size(path, ec);
    // The size is tested before the append, so a file may pass the limit until the next batch. A
    // missing file gives an error here and is simply created by the append.
    if (!ec && size > kActivityRotateBytes) rotate_activity_file(path);
    append_file(path, lines);
}

// The pieces are views into `text`, which must outlive them. "a\r\nb\n" gives "a" and "b"; a last
// line without "\n" keeps its "\r", and blank lines in between come out as empty pieces.
std::vector<std::string_view> split_activity_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<ActivityEvent> parse_activity_lines(std::string_view text) {
    std::vector<ActivityEvent> events;
    for (const auto line : split_activity_lines(text)) {
        auto event = read_json<ActivityEvent>(line);
        if (event) events.push_back(std::move(event).value());
    }
    return events;
}

}  // namespace zolm::records
