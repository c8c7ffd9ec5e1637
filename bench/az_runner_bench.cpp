// The az runner's own cost: calls of a fake az that answers at once, against bare starts of
// /bin/true (posix_spawn and wait, nothing drained).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "services/azure/az_runner.hpp"

// Each iteration times a child from start to exit, so the figures can be compared in pairs: the
// two /bin/true runs differ by what run_child adds, the two fake az runs by what run_az_json adds,
// reading the answer included. The az pair first writes a scenario.json into a temporary folder
// and names it in an environment variable that the child inherits; the folder goes once the loop
// has ended.
extern char** environ;

namespace {

namespace fs = std::filesystem;

void BM_BareTrue(benchmark::State& state) {
    char arg0[] = "/bin/true";
    char* argv[] = {arg0, nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, environ);
        int status = 0;
        // Waiting puts the child's whole life into the figure and reaps it, so no zombies pile up
        // over the iterations.
        waitpid(pid, &status, 0);
    }
}
BENCHMARK(BM_BareTrue)->Unit(benchmark::kMicrosecond);

void BM_RunnerTrue(benchmark::State& state) {
    for (auto _ : state) {
        auto outcome = zolm::services::run_child({"/bin/true", {}});
        benchmark::DoNotOptimize(outcome);
    }
}
BENCHMARK(BM_RunnerTrue)->Unit(benchmark::kMicrosecond);

// The same fake az started bare: what the runner adds on top of the tool's own start.
void BM_BareFakeAz(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "zolm-bench-XXXXXX").string();
    // mkdtemp writes the folder's name over the six X's in place, so the pattern has to be a
    // mutable string.
    const fs::path dir = ::mkdtemp(pattern.data());
    std::ofstream(dir / "scenario.json")
        << R"({"rules":[{"argv":["account","list","--output","json"],"stdout":"[]\n"}]})";
    ::setenv("ZOLM_FAKE_AZ_SCENARIO", (dir / "scenario.json").c_str(), 1);
    std::string program = ZOLM_FAKE_AZ_PATH;
    std::string a1 = "account", a2 = "list", a3 = "--output", a4 = "json";
    char* argv[] = {program.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's descriptor 1 opens on /dev/null, so its answer is dropped and no pipe needs
    // draining.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    fs::remove_all(dir);
}
BENCHMARK(BM_BareFakeAz)->Unit(benchmark::kMicrosecond);

// The whole run frame: an az call whose JSON answer is read as records.
void BM_RunnerFakeAz(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "zolm-bench-XXXXXX").string();
    const fs::path dir = ::mkdtemp(pattern.data());
    fs::create_directories(dir / "bin");
    // The link is named az so that a lookup through PATH, where bin goes first, finds the fake
    // ahead of an installed az.
    fs::create_symlink(ZOLM_FAKE_AZ_PATH, dir / "bin" / "az");
    std::ofstream(dir / "scenario.json")
        << R"({"rules":[{"argv":["account","list","--output","json"],"stdout":"[]\n"}]})";
    const std::string old_path = std::getenv("PATH");
    ::setenv("PATH", (dir / "bin").string().append(":").append(old_path).c_str(), 1);
    ::setenv("ZOLM_FAKE_AZ_SCENARIO", (dir / "scenario.json").c_str(), 1);
    for (auto _ : state) {
        auto result = zolm::azure::run_az_json({"account", "list", "--output", "json"}, "p",
                                               zolm::azure::Stderr::AsIs);
        if (!result) state.SkipWithError(result.error().c_str());
    }
    ::setenv("PATH", old_path.c_str(), 1);
    fs::remove_all(dir);
}
BENCHMARK(BM_RunnerFakeAz)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
