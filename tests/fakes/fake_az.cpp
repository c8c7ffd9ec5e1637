// A stand-in for the Azure command-line tool, put first on PATH by the tests under the name "az".
//
// It answers by rules from a scenario file (ZOLM_FAKE_AZ_SCENARIO), logs every call as one JSON
// line (ZOLM_FAKE_AZ_LOG) and keeps state between calls (ZOLM_FAKE_AZ_STATE, default: the
// scenario's path with ".state"). A scenario:
//
//   {"rules": [
//      {"argv": ["account", "show", "--output", "json"],     // the exact arguments, or:
//       "prefix": ["rest", "--method", "GET"],              // leading words, and
//       "flags": {"--url": "https://..."},                  // flag values anywhere after them
//       "when_state": {"key": "value"},                     // only while the state holds these
//       "stdout": "text" | "stdout_json": <any JSON> | "stdout_hex": "22 61 ff 22",
//       "stderr": "text", "exit": 0,
//       "delay_ms": 100, "hang": true,                      // wait, or never answer
//       "wait_for_state": {"key": "value"},                 // answer once the state holds these
//       "fail_first": 2, "fail_stderr": "...", "fail_exit": 1,  // the first N calls fail
//       "lines": ["a", "b"], "line_delay_ms": 10,           // streamed standard output
//       "hang_after_lines": true,                           // then never end (a live tail)
//       "set_state": {"key": "value"}}],                    // written after answering
//    "default": {"stderr": "...", "exit": 2}}
//
// Rules are tried in order; the first that matches answers. A "wait_for_state" call looks at the
// state every 10 ms (a test sets it with FakeAz::set_state, or another call's "set_state") and
// answers once it holds those values; after two minutes without them it fails with exit code 3
// instead, so a test waiting for an order that never comes does not hang. A call whose log or
// event line cannot be written ends with exit code 4 and says why on standard error.
//
// A "stdout_json" answer is the whole result in the shape Azure returns it, and is printed as az
// prints it: the call's "--query" applied and its "-o"/"--output" format (json, tsv or none)
// followed, by az_output.py with the JMESPath library az itself uses. "stdout" and "stdout_hex"
// are printed as they are. For every argument "@{path}" (a value az reads from a file) the log
// also holds what the file was during the call: {"path", "mode", "text"}, or {"path"} alone when
// it could not be read.
//
// Before any rule, the options of the extension commands the real az of the tests cannot check
// (az_options.hpp) are checked: an unknown or abbreviated one ends the call with exit code 2, as
// az's parser ends it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "az_options.hpp"
#include "base/unique_fd.hpp"
#include "fake_az_state.hpp"
#include "services/child_process.hpp"

using nlohmann::json;

// The fake ends without LeakSanitizer's check (the sanitizer build calls this function to know).
// The check starts a task of its own and spins until that task has read the fake's memory; on busy
// cores the system left such a task waiting tens of seconds before it first ran, so a call that had
// answered took as long again to end. What the fake leaks is none of the program's, and the test
// programs keep their own check.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

namespace {

// The exit code of a call whose log line cannot be written.
constexpr int kCannotKeepLog = 4;

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool flag_matches(const std::vector<std::string>& args, std::size_t from, const std::string& flag,
                  const json& expected) {
    for (std::size_t i = from; i + 1 < args.size(); ++i) {
        if (args[i] == flag) return args[i + 1] == expected.get<std::string>();
    }
    return false;
}

bool rule_matches(const json& rule, const std::vector<std::string>& args, const json& state) {
    if (rule.contains("argv")) {
        if (rule["argv"].get<std::vector<std::string>>() != args) return false;
    }
    std::size_t after_prefix = 0;
    if (rule.contains("prefix")) {
        const auto prefix = rule["prefix"].get<std::vector<std::string>>();
        if (prefix.size() > args.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (args[i] != prefix[i]) return false;
        }
        after_prefix = prefix.size();
    }
    if (rule.contains("flags")) {
        for (const auto& [flag, value] : rule["flags"].items()) {
            if (!flag_matches(args, after_prefix, flag, value)) return false;
        }
    }
    return !rule.contains("when_state") || zolm::testing::state_holds(state, rule["when_state"]);
}

// Appends the text and a line break to the file, which is created when missing. A test reads
// these files to know what was called, so a line that cannot be written (a full disk) ends the
// call as a failure that says so, rather than an answer the log does not show.
void append_line(const char* path, const std::string& text) {
    const zolm::UniqueFd fd(::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (fd.get() >= 0 && zolm::write_all(fd.get(), text + "\n")) return;
    std::fprintf(stderr, "fake az: cannot write to %s: %s\n", path, std::strerror(errno));
    std::_Exit(kCannotKeepLog);
}

void log_call(const std::vector<std::string>& args) {
    const char* log_path = std::getenv("ZOLM_FAKE_AZ_LOG");
    if (!log_path) return;
    json entry{{"argv", args}, {"pid", ::getpid()}, {"files", json::array()}};
    for (const auto& arg : args) {
        if (!arg.starts_with('@')) continue;
        const std::string path = arg.substr(1);
        json file{{"path", path}};
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0) {
            file["mode"] = info.st_mode & 07777;
            file["text"] = read_all(path);
        }
        entry["files"].push_back(std::move(file));
    }
    if (const char* path = std::getenv("PATH")) entry["path"] = path;
    append_line(log_path, entry.dump());
}

// With ZOLM_FAKE_AZ_EVENTS set, one line {"event": "start" | "answer", "argv": [...]} per call
// when it starts and when it is about to answer (after any delay), in the order they happen
// across calls: tests see which calls overlapped.
void log_event(const char* event, const std::vector<std::string>& args) {
    const char* path = std::getenv("ZOLM_FAKE_AZ_EVENTS");
    if (!path) return;
    append_line(path, json{{"event", event}, {"argv", args}}.dump());
}

// The value after the last `flag` or `short_flag`, or `fallback`.
std::string option_value(const std::vector<std::string>& args, std::string_view flag,
                         std::string_view short_flag, std::string fallback) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == flag || args[i] == short_flag) fallback = args[i + 1];
    }
    return fallback;
}

// Prints `result` as az prints a command's result for these arguments; the exit code.
int print_result(const json& result, const std::vector<std::string>& args) {
    const auto query = option_value(args, "--query", "--query", "");
    const auto output = option_value(args, "--output", "-o", "json");
    if (query.empty() && output == "json") {
        if (!result.is_null()) std::cout << result.dump(2) << "\n";
        return 0;
    }
    zolm::services::ChildCommand command{ZOLM_PYTHON3, {ZOLM_AZ_OUTPUT_SCRIPT, query, output}};
    command.stdin_bytes = result.dump();
    const auto printed = zolm::services::run_child(command);
    if (!printed.started) {
        std::cerr << "fake az: cannot run " << ZOLM_PYTHON3 << ": " << printed.start_error << "\n";
        return 2;
    }
    std::cout << printed.out;
    std::cerr << printed.err;
    return printed.exit_code;
}

void sleep_ms(long ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Waits until the state holds every value of `wanted`, looking again every 10 ms; false when it
// still does not after two minutes, so that a test whose condition never comes fails, not hangs.
bool wait_for_state(const std::string& state_path, const json& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (;;) {
        if (zolm::testing::state_holds(zolm::testing::FakeAzStateFile(state_path).state(), wanted))
            return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        sleep_ms(10);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    log_call(args);
    log_event("start", args);
    if (const auto refusal = zolm::testing::az_option_refusal(args)) {
        std::cerr << *refusal;
        return 2;
    }

    const char* scenario_path = std::getenv("ZOLM_FAKE_AZ_SCENARIO");
    if (!scenario_path) {
        std::cerr << "fake az: ZOLM_FAKE_AZ_SCENARIO is not set\n";
        return 2;
    }
    const json scenario = json::parse(read_all(scenario_path));
    const char* state_env = std::getenv("ZOLM_FAKE_AZ_STATE");
    const std::string state_path = state_env ? state_env : std::string(scenario_path) + ".state";

    json rule;
    int rule_index = -1;
    bool failing = false;
    const auto& rules = scenario.value("rules", json::array());
    // State is only kept for scenarios that use it: most calls answer without touching a file.
    bool stateful = false;
    for (const auto& r : rules) {
        stateful |= r.contains("fail_first") || r.contains("when_state") ||
                    r.contains("set_state") || r.contains("wait_for_state");
    }
    {
        std::optional<zolm::testing::FakeAzStateFile> state_file;
        json empty = json::object();
        if (stateful) state_file.emplace(state_path);
        json& state = state_file ? state_file->state() : empty;
        for (std::size_t i = 0; i < rules.size(); ++i) {
            if (rule_matches(rules[i], args, state)) {
                rule = rules[i];
                rule_index = static_cast<int>(i);
                break;
            }
        }
        if (rule_index < 0) {
            rule = scenario.value(
                "default", json{{"stderr", "fake az: no rule for this call\n"}, {"exit", 2}});
        } else if (state_file) {
            const auto key = "calls." + std::to_string(rule_index);
            const int calls = state.value(key, 0) + 1;
            state[key] = calls;
            state_file->touch();
            failing = calls <= rule.value("fail_first", 0);
            if (!failing && rule.contains("set_state")) {
                for (const auto& [k, v] : rule["set_state"].items())
                    state[k] = v;
            }
        }
    }

    if (rule.value("hang", false)) {
        for (;;)
            sleep_ms(1000);
    }
    const bool waited =
        !rule.contains("wait_for_state") || wait_for_state(state_path, rule["wait_for_state"]);
    if (rule.contains("delay_ms")) sleep_ms(rule["delay_ms"].get<long>());
    log_event("answer", args);

    if (!waited) {
        std::cerr << "fake az: the state never came to hold " << rule["wait_for_state"].dump()
                  << "\n";
        return 3;
    }

    if (failing) {
        std::cerr << rule.value("fail_stderr", std::string("fake az: planned failure\n"));
        return rule.value("fail_exit", 1);
    }
    if (rule.contains("lines")) {
        const long delay = rule.value("line_delay_ms", 0L);
        for (const auto& line : rule["lines"]) {
            std::cout << line.get<std::string>() << "\n" << std::flush;
            if (delay > 0) sleep_ms(delay);
        }
        if (rule.value("hang_after_lines", false)) {
            for (;;)
                sleep_ms(1000);
        }
    }
    if (rule.contains("stdout_hex")) {
        std::istringstream hex(rule["stdout_hex"].get<std::string>());
        for (unsigned byte = 0; hex >> std::hex >> byte;)
            std::cout.put(static_cast<char>(byte));
    } else if (rule.contains("stdout_json")) {
        if (const int printed = print_result(rule["stdout_json"], args); printed != 0) {
            return printed;
        }
    } else {
        std::cout << rule.value("stdout", std::string());
    }
    std::cerr << rule.value("stderr", std::string());
    std::cout.flush();
    return rule.value("exit", 0);
}
