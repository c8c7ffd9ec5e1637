#pragma once
// Reads the command line of every child and grandchild of the test process (a child's program
// runs under its sentinel), over and over, for as long as it lives: what any local user can read
// of them in /proc while they run.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "temp_dir.hpp"

namespace zolm::testing {

class CommandLineProbe {
  public:
    CommandLineProbe() : thread_([this] { watch(); }) {}
    ~CommandLineProbe() { stop(); }
    CommandLineProbe(const CommandLineProbe&) = delete;
    CommandLineProbe& operator=(const CommandLineProbe&) = delete;

    void stop() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
    }

    // Every command line seen, its arguments joined by spaces.
    std::set<std::string> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

    // Waits until a command line that `wanted` takes has been seen, or `limit` has passed;
    // whether one was seen.
    template <typename Wanted>
    bool wait_until_seen(Wanted wanted, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return std::ranges::any_of(seen_, wanted); });
    }

  private:
    // A file of /proc as text; empty when the process has gone meanwhile.
    static std::string read_proc_file(const std::filesystem::path& path) {
        try {
            return read_file(path);
        } catch (const std::exception&) {
            return {};
        }
    }

    // A process's parent, from its stat file; 0 when it has gone.
    static long parent_of(const std::filesystem::path& process) {
        const auto stat = read_proc_file(process / "stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos) return 0;
        // After ")": the state, then the parent's id.
        std::istringstream fields(stat.substr(close + 2));
        std::string state;
        long parent = 0;
        fields >> state >> parent;
        return parent;
    }

    void watch() {
        const long self = ::getpid();
        while (!stopping_) {
            std::error_code ec;
            std::map<long, long> parents;
            for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
                const auto name = entry.path().filename().string();
                if (name.find_first_not_of("0123456789") != std::string::npos) continue;
                parents[std::stol(name)] = parent_of(entry.path());
            }
            for (const auto& [pid, parent] : parents) {
                // Children run under a sentinel: its child is the program itself.
                const auto grandparent = parents.find(parent);
                if (parent != self && (grandparent == parents.end() || grandparent->second != self))
                    continue;
                auto command_line = read_proc_file("/proc/" + std::to_string(pid) + "/cmdline");
                for (char& c : command_line) {
                    if (c == '\0') c = ' ';
                }
                if (command_line.empty()) continue;
                {
                    std::lock_guard lock(mutex_);
                    seen_.insert(std::move(command_line));
                }
                changed_.notify_all();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::set<std::string> seen_;
    std::condition_variable changed_;
    std::thread thread_;
};

}  // namespace zolm::testing
