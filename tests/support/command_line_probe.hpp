#pragma once
// Reads the command line of every child of the test process, over and over, for as long as it
// lives: what any local user can read of them in /proc while they run.

#include <unistd.h>

#include <atomic>
#include <exception>
#include <filesystem>
#include <mutex>
#include <set>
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

  private:
    // A file of /proc as text; empty when the process has gone meanwhile.
    static std::string read_proc_file(const std::filesystem::path& path) {
        try {
            return read_file(path);
        } catch (const std::exception&) {
            return {};
        }
    }

    void watch() {
        const std::string parent = std::to_string(::getpid());
        while (!stopping_) {
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
                const auto name = entry.path().filename().string();
                if (name.find_first_not_of("0123456789") != std::string::npos) continue;
                const auto stat = read_proc_file(entry.path() / "stat");
                const auto close = stat.rfind(')');
                if (close == std::string::npos) continue;
                // After ")": the state, then the parent's id.
                const auto fields = stat.substr(close + 2);
                const auto ppid_start = fields.find(' ') + 1;
                if (fields.substr(ppid_start, fields.find(' ', ppid_start) - ppid_start) != parent)
                    continue;
                auto command_line = read_proc_file(entry.path() / "cmdline");
                for (char& c : command_line) {
                    if (c == '\0') c = ' ';
                }
                if (command_line.empty()) continue;
                std::lock_guard lock(mutex_);
                seen_.insert(std::move(command_line));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::set<std::string> seen_;
    std::thread thread_;
};

}  // namespace zolm::testing
