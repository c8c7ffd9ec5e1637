// A child process saves each kind of document over and over and is killed at a random moment,
// many times: afterwards the file always reads as a whole version, never as part of one, and
// no temporary file outlives the next write of its folder.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include "../support/temp_dir.hpp"
#include "records/activity_log.hpp"
#include "records/az_config.hpp"
#include "records/chain_health.hpp"
#include "records/chain_names.hpp"
#include "records/data_folders.hpp"
#include "records/document_file.hpp"

namespace zolm::records {
namespace {

namespace fs = std::filesystem;

constexpr int kTrials = 30;
constexpr int kChains = 60;  // enough text that a write takes a while

std::string chain(int i) {
    return "chain-" + std::to_string(i);
}

struct Kind {
    const char* name;
    std::string file;
    std::function<void(int version)> save;
    // True when the text is a whole version (or, for the activity log, whole lines).
    std::function<bool(const std::string& text)> whole;
};

// The kinds of document, saved into `folder` (the profile list into the data root).
std::vector<Kind> kinds(const std::string& folder) {
    return {
        {"profiles", "profiles.json",
         [](int version) {
             std::vector<AzConfig> list(kChains);
             for (auto& profile : list)
                 profile.label = "v" + std::to_string(version);
             save_profile_list(list);
         },
         [](const std::string& text) {
             const auto list = deserialize_profile_list(text);
             return list.ok() && list->size() == static_cast<std::size_t>(kChains);
         }},
        {"history", "history.json",
         [folder](int version) {
             append_history_point(folder, chain(version % kChains),
                                  {static_cast<std::uint64_t>(version), 90.0, 0, 0, 0});
         },
         [](const std::string& text) { return read_json<HistorySnapshot>(text).ok(); }},
        {"health cache", "health_cache.json",
         [folder](int version) {
             HealthSnapshot snapshot;
             for (int i = 0; i < kChains; ++i)
                 snapshot.last_checked[chain(i)] = static_cast<std::uint64_t>(version);
             save_health_cache(folder, snapshot);
         },
         [](const std::string& text) {
             const auto snapshot = read_json<HealthSnapshot>(text);
             return snapshot.ok() && snapshot->last_checked.size() == kChains;
         }},
        {"names", ".zolm-monitor-names",
         [folder](int version) {
             rename_chain(folder, chain((version + kChains) % kChains),
                          "Name " + std::to_string(version));
         },
         [](const std::string& text) {
             // Every line a whole rename, the last one ended.
             if (text.empty() || text.back() != '\n') return false;
             const std::regex whole_line(R"(chain-\d+ = Name -?\d+)");
             std::istringstream lines(text);
             for (std::string line; std::getline(lines, line);) {
                 if (!line.empty() && !std::regex_match(line, whole_line)) return false;
             }
             return true;
         }},
        {"activity log", "activity.jsonl",
         [folder](int version) {
             const ActivityEvent event{
                 "10:00:00", version, ActivityLevel::Info, std::string(200, 'a'), "t", ""};
             append_activity_lines(folder, {&event, 1});
         },
         [](const std::string& text) {
             // The line before the last reads: no append was glued onto a cut line. The last
             // reads too, unless a kill cut it.
             const auto lines = split_activity_lines(text);
             return lines.size() >= 2 && read_json<ActivityEvent>(lines[lines.size() - 2]).ok();
         }},
    };
}

bool has_temporaries(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".tmp-") != std::string::npos) return true;
    }
    return false;
}

// Forks a process that saves the kind over and over; returns once it has saved once.
pid_t start_saver(const Kind& kind) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe_fds[0]);
        kind.save(1);
        if (::write(pipe_fds[1], "r", 1) != 1) ::_exit(1);
        for (int version = 2;; ++version)
            kind.save(version);
    }
    ::close(pipe_fds[1]);
    char ready = 0;
    if (pid > 0 && ::read(pipe_fds[0], &ready, 1) != 1) ready = 0;
    ::close(pipe_fds[0]);
    return ready == 'r' ? pid : -1;
}

TEST(KillDuringSave, EveryDocumentReadsWholeAfterward) {
    testing::TempDataRoots roots;
    const fs::path folder = app_data_root();
    fs::create_directories(folder);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay_us(0, 3000);
    for (const auto& kind : kinds(folder.string())) {
        SCOPED_TRACE(kind.name);
        const fs::path file = folder / kind.file;
        kind.save(0);
        if (std::string_view(kind.name) == "activity log") {
            // Close to the limit, so that rotations happen while the saver is killed.
            std::string lines;
            while (lines.size() < kActivityRotateBytes - 20'000)
                lines += R"({"time":"10:00:00","ts_ms":1,"level":"Info","action":"a","target":"t"})"
                         "\n";
            testing::write_file(file, lines);
        }
        int temporaries_left = 0;
        for (int trial = 0; trial < kTrials; ++trial) {
            const pid_t saver = start_saver(kind);
            ASSERT_GT(saver, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
            ::kill(saver, SIGKILL);
            ::waitpid(saver, nullptr, 0);
            const auto text = read_text_file(file);
            ASSERT_TRUE(text.has_value()) << "trial " << trial;
            ASSERT_TRUE(kind.whole(*text)) << "trial " << trial;
            temporaries_left += has_temporaries(folder);
            kind.save(-1);  // the folder written again
            EXPECT_FALSE(has_temporaries(folder)) << "trial " << trial;
            // Whole again, the last activity line included: with a line feed added it is the one
            // before the last. (Whitespace after a JSON document changes nothing.)
            const auto after = read_text_file(file);
            ASSERT_TRUE(after && kind.whole(*after + "\n"));
        }
        // How often a kill fell inside a write, for the log.
        std::printf("%s: %d of %d kills left a temporary\n", kind.name, temporaries_left, kTrials);
    }
}

}  // namespace
}  // namespace zolm::records
