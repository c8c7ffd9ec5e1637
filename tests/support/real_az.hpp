#pragma once
// Debian's az (azure-cli, installed by scripts/install-deps.sh --tests) for the tests that hold
// the fake and the program's commands against it. Named by its path: the fake az comes first on
// PATH. Each run gets a configuration folder of the test's own, in which nobody is signed in, so
// a command ends at the sign-in check without reaching the network.

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "services/child_process.hpp"

namespace zolm::testing {

inline constexpr const char* kRealAz = "/usr/bin/az";

inline bool real_az_installed() {
    return std::filesystem::exists(kRealAz);
}

// The real az with `args`, its configuration in `config`, no telemetry and no colours; `env`
// adds or overrides variables.
inline services::ChildCommand real_az_command(
    std::vector<std::string> args, const std::filesystem::path& config,
    std::vector<std::pair<std::string, std::string>> env = {}) {
    services::ChildCommand command{kRealAz, std::move(args)};
    command.env = {{"AZURE_CONFIG_DIR", config.string()},
                   {"AZURE_CORE_COLLECT_TELEMETRY", "false"},
                   {"AZURE_CORE_NO_COLOR", "true"}};
    command.env.insert(command.env.end(), env.begin(), env.end());
    return command;
}

// Runs every command to its end, several side by side (az spends a second or more of processor
// time on starting), and gives their outcomes in the commands' order.
inline std::vector<services::ChildOutcome> run_side_by_side(
    const std::vector<services::ChildCommand>& commands) {
    std::vector<services::ChildOutcome> outcomes(commands.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
    for (unsigned i = 0; i < count; ++i) {
        workers.emplace_back([&] {
            for (std::size_t k; (k = next++) < commands.size();)
                outcomes[k] = services::run_child(commands[k]);
        });
    }
    for (auto& worker : workers)
        worker.join();
    return outcomes;
}

}  // namespace zolm::testing
