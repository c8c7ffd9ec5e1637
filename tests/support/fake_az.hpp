#pragma once
// Puts the fake Azure CLI first on PATH (as "az") with a scenario, for the test's lifetime, and
// reads back the calls it logged.

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "../fakes/fake_az_state.hpp"
#include "base/result.hpp"

#include "temp_dir.hpp"

namespace zolm::testing {

class FakeAz {
  public:
    explicit FakeAz(const nlohmann::json& scenario) {
        const auto bin = dir_.path() / "bin";
        std::filesystem::create_directories(bin);
        std::filesystem::create_symlink(ZOLM_FAKE_AZ_PATH, bin / "az");
        set_scenario(scenario);
        const char* path = std::getenv("PATH");
        saved_path_ = path ? path : "";
        ::setenv("PATH", (bin.string() + ":" + saved_path_).c_str(), 1);
        ::setenv("ZOLM_FAKE_AZ_SCENARIO", scenario_path().c_str(), 1);
        ::setenv("ZOLM_FAKE_AZ_LOG", log_path().c_str(), 1);
        ::setenv("ZOLM_FAKE_AZ_STATE", state_path().c_str(), 1);
        ::setenv("ZOLM_FAKE_AZ_EVENTS", events_path().c_str(), 1);
    }
    ~FakeAz() {
        ::setenv("PATH", saved_path_.c_str(), 1);
        ::unsetenv("ZOLM_FAKE_AZ_SCENARIO");
        ::unsetenv("ZOLM_FAKE_AZ_LOG");
        ::unsetenv("ZOLM_FAKE_AZ_STATE");
        ::unsetenv("ZOLM_FAKE_AZ_EVENTS");
    }
    FakeAz(const FakeAz&) = delete;
    FakeAz& operator=(const FakeAz&) = delete;

    void set_scenario(const nlohmann::json& scenario) {
        write_file(scenario_path(), scenario.dump());
    }

    // Sets these values in the state the fake keeps between calls: a call held by
    // "wait_for_state" answers once they are what it waits for.
    void set_state(const nlohmann::json& values) {
        FakeAzStateFile file(state_path());
        for (const auto& [key, value] : values.items())
            file.state()[key] = value;
        file.touch();
    }

    // Every call so far, oldest first: {"argv": [...], "pid": n, "path": "...", "files": [...]}
    // (see fake_az.cpp).
    std::vector<nlohmann::json> calls() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(log_path());
        for (std::string line; std::getline(in, line);)
            out.push_back(nlohmann::json::parse(line));
        return out;
    }

    std::vector<std::vector<std::string>> argvs() const {
        std::vector<std::vector<std::string>> out;
        for (const auto& call : calls())
            out.push_back(call["argv"].get<std::vector<std::string>>());
        return out;
    }

    // The calls whose arguments start with `prefix`.
    std::vector<std::vector<std::string>> argvs_starting(
        const std::vector<std::string>& prefix) const {
        std::vector<std::vector<std::string>> out;
        for (auto& call : argvs()) {
            if (call.size() >= prefix.size() &&
                std::equal(prefix.begin(), prefix.end(), call.begin())) {
                out.push_back(call);
            }
        }
        return out;
    }

    // The same, waiting (up to 60 s) until `expected` of them arrived: a started-and-not-waited
    // child such as `az login` reaches the log a moment later.
    std::vector<std::vector<std::string>> wait_for_argvs_starting(
        const std::vector<std::string>& prefix, std::size_t expected) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        auto found = argvs_starting(prefix);
        while (found.size() < expected && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            found = argvs_starting(prefix);
        }
        return found;
    }

    // The calls whose arguments start with `prefix` that have answered (after any delay).
    std::size_t answered(const std::vector<std::string>& prefix) const {
        std::size_t count = 0;
        std::ifstream in(events_path());
        for (std::string line; std::getline(in, line);) {
            const auto event = nlohmann::json::parse(line);
            const auto argv = event["argv"].get<std::vector<std::string>>();
            count += event["event"] == "answer" && argv.size() >= prefix.size() &&
                     std::equal(prefix.begin(), prefix.end(), argv.begin());
        }
        return count;
    }

    // Waits (up to 60 s) until `expected` such calls have answered: whatever a test expects not
    // to happen after an answer has then had its moment. False when they did not.
    bool wait_for_answers(const std::vector<std::string>& prefix, std::size_t expected) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (answered(prefix) < expected) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    const std::filesystem::path& dir() const { return dir_.path(); }

  private:
    std::filesystem::path scenario_path() const { return dir_.path() / "scenario.json"; }
    std::filesystem::path state_path() const { return dir_.path() / "state.json"; }
    std::filesystem::path log_path() const { return dir_.path() / "calls.jsonl"; }
    std::filesystem::path events_path() const { return dir_.path() / "events.jsonl"; }

    TempDir dir_;
    std::string saved_path_;
};

// PATH without the tool for the object's lifetime: for the "cannot start" texts.
class NoAzOnPath {
  public:
    NoAzOnPath() : saved_(std::getenv("PATH")) { ::setenv("PATH", empty_.path().c_str(), 1); }
    ~NoAzOnPath() { ::setenv("PATH", saved_.c_str(), 1); }
    NoAzOnPath(const NoAzOnPath&) = delete;
    NoAzOnPath& operator=(const NoAzOnPath&) = delete;

  private:
    TempDir empty_;
    std::string saved_;
};

// The error text of a result, none when it succeeded.
template <class T>
std::optional<std::string> error_of(const Result<T>& result) {
    if (result.ok()) return std::nullopt;
    return result.error();
}

// A scenario of rules tried in order.
inline nlohmann::json rules(std::vector<nlohmann::json> list) {
    return nlohmann::json{{"rules", std::move(list)}};
}

// A rule answering `argv` exactly with `stdout` and exit code 0.
inline nlohmann::json answer(std::vector<std::string> argv, std::string stdout_text) {
    return {{"argv", std::move(argv)}, {"stdout", std::move(stdout_text)}};
}

// A rule answering `argv` exactly with `stderr` and exit code `exit`.
inline nlohmann::json failure(std::vector<std::string> argv, std::string stderr_text,
                              int exit = 1) {
    return {{"argv", std::move(argv)}, {"stderr", std::move(stderr_text)}, {"exit", exit}};
}

// The rules of `a` followed by those of `b`: scenarios put together from parts.
inline std::vector<nlohmann::json> joined(std::vector<nlohmann::json> a,
                                          const std::vector<nlohmann::json>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace zolm::testing
