#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "../../support/command_line_probe.hpp"
#include "../../support/fake_az.hpp"
#include "records/account_records.hpp"
#include "services/azure/az_runner.hpp"

namespace zolm::azure {
namespace {

using testing::answer;
using testing::failure;
using testing::FakeAz;
using testing::rules;
namespace fs = std::filesystem;

TEST(AzPath, CandidatesAndTheChildsPath) {
    testing::TempDir dir;
    fs::create_directories(dir.path() / "pf" / "wbin");
    testing::write_file(dir.path() / "pf" / "wbin" / "az", "");
    fs::create_directories(dir.path() / "folder" / "wbin" / "az");  // a folder named like the tool
    ::setenv("ZOLM_TEST_FOLDER_CANDIDATE", (dir.path() / "folder").c_str(), 1);
    ::setenv("ZOLM_TEST_PF", (dir.path() / "pf").c_str(), 1);
    ::unsetenv("ZOLM_TEST_UNSET");
    const AzCandidate candidates[] = {
        {"ZOLM_TEST_UNSET", "wbin/az"},
        {"ZOLM_TEST_FOLDER_CANDIDATE", "wbin/az"},
        {"ZOLM_TEST_PF", "wbin/az"},
    };
    const auto expected = (dir.path() / "pf" / "wbin" / "az").string();
    EXPECT_EQ(resolve_az_path(candidates), expected);

    const std::string saved = std::getenv("PATH");
    auto command = az_command({"account", "show"}, candidates);
    EXPECT_EQ(command.program, expected);
    EXPECT_EQ(command.args, (std::vector<std::string>{"account", "show"}));
    ASSERT_EQ(command.env.size(), 1u);
    EXPECT_EQ(command.env[0], (std::pair<std::string, std::string>(
                                  "PATH", (dir.path() / "pf" / "wbin").string() + ":" + saved)));

    ::unsetenv("PATH");
    EXPECT_EQ(az_command({}, candidates).env[0].second,
              (dir.path() / "pf" / "wbin").string() + ":");
    ::setenv("PATH", saved.c_str(), 1);

    // No candidate: the bare name, and the program's own PATH unchanged.
    EXPECT_EQ(resolve_az_path(std::span(candidates, 2)), "az");
    EXPECT_TRUE(az_command({}, std::span(candidates, 2)).env.empty());
    EXPECT_EQ(resolve_az_path(), "az");
}

TEST(AzRunFrame, OutcomesOfOneRun) {
    FakeAz az(rules({answer({"list", "ok"}, "[]\n"),
                     answer({"list", "trailing"}, "[] x"),
                     {{"argv", {"list", "bad-utf8"}}, {"stdout_hex", "22 61 ff 22 0a"}},
                     failure({"fail"}, "ERROR: boom\n"),
                     answer({"tsv"}, "  westeurope\n")}));
    auto empty =
        run_az_records<std::vector<records::AzSubscription>>({"list", "ok"}, "p", Stderr::AsIs);
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->empty());

    auto trailing = run_az_json({"list", "trailing"}, "p", Stderr::AsIs);
    ASSERT_FALSE(trailing.ok());
    EXPECT_EQ(trailing.error(),
              "Azure answered with something that is not JSON (first bytes: [] x)");
    // The records' reader says the same of it, and keeps its own words for another shape.
    EXPECT_EQ(run_az_records<std::vector<records::AzSubscription>>({"list", "trailing"}, "p",
                                                                   Stderr::AsIs)
                  .error(),
              trailing.error());
    EXPECT_EQ(run_az_records<records::AzSubscription>({"list", "ok"}, "p", Stderr::AsIs).error(),
              "parse: invalid length 0, expected struct AzSubscription with 2 elements");

    auto lossy = run_az_json({"list", "bad-utf8"}, "p", Stderr::AsIs);
    ASSERT_TRUE(lossy.ok()) << lossy.error();
    EXPECT_EQ(lossy->get<std::string>(), "a\xEF\xBF\xBD");

    EXPECT_EQ(run_az_text({"fail"}, "p", Stderr::AsIs).error(), "ERROR: boom\n");
    EXPECT_EQ(run_az_text({"fail"}, "p", Stderr::Trimmed).error(), "ERROR: boom");
    EXPECT_EQ(run_az_tsv({"tsv"}, "p", Stderr::AsIs).value(), "westeurope");
    EXPECT_EQ(az.calls().size(), 8u);

    const auto argvs = az.argvs();
    EXPECT_EQ(argvs[0], (std::vector<std::string>{"list", "ok"}));
}

// Values az would read as something else are refused before anything runs: "@" (a file to load)
// and "-" right after an option that takes a value (an option of az's own).
// An answer that is not JSON is said in words of its own, with a cut of its start that is short,
// one line, free of controls, and never shows what a quoted string holds (a setting, a key).
// The tests learn what was called from the fake's log: a call whose line cannot be written (a
// full disk) fails and says so, rather than answering with no line to show for it.
TEST(AzRunFrame, FakeAzFailsWhenItCannotLogTheCall) {
    FakeAz az(rules({answer({"list", "ok"}, "[]\n")}));
    testing::TempDir dir;  // a folder where the log's file should be cannot be written to
    ::setenv("ZOLM_FAKE_AZ_LOG", dir.path().c_str(), 1);
    const auto run = run_az_json({"list", "ok"}, "p", Stderr::AsIs);
    ASSERT_FALSE(run.ok());
    EXPECT_NE(run.error().find("fake az: cannot write to"), std::string::npos) << run.error();
}

TEST(AzRunFrame, AnswersThatAreNotJsonAreSaidSafely) {
    const std::string said = "Azure answered with something that is not JSON (first bytes: ";
    const struct {
        const char* label;
        std::string answer;
        std::string shown;  // the cut, or the whole text when it starts with "Azure"
    } cases[] = {
        {"a proxy's page", "\n<!DOCTYPE html>\r\n<html lang=\"en\"><title>502</title>",
         "<!DOCTYPE html> <html lang=…"},
        {"broken JSON holding a secret",
         "[\n  {\n    \"name\": \"Storage\",\n    \"value\": \"AccountKey=c2VjcmV0", "[ {…"},
        // Quotes of any kind end the cut, so no quoted value shows.
        {"a listing written with single quotes",
         "[{'name': 'DbPassword', 'value': 'Sup3r-Secret', 'slotSetting': False}]", "[{…"},
        {"a backtick", "value: `Sup3r-Secret`", "value:…"},
        {"typographic quotes",
         "value: \xE2\x80\x9CSup3r-Secret\xE2\x80\x9D and \xE2\x80\x98x\xE2\x80\x99", "value:…"},
        {"a single typographic quote", "value: \xE2\x80\x98Sup3r-Secret\xE2\x80\x99", "value:…"},
        {"controls and a bidirectional override",
         "\x1b[31mERROR\x1b[0m\r\n\xE2\x80\xAE"
         "evil\x7f!",
         "[31mERROR [0m evil !"},
        {"bytes that are not UTF-8", "\xff\xfeoops", "\xEF\xBF\xBD\xEF\xBF\xBDoops"},
        {"forty characters", std::string(40, 'x'), std::string(40, 'x')},
        {"more than forty", std::string(41, 'x'), std::string(40, 'x') + "…"},
        {"counted in characters",
         [] {
             std::string text;
             for (int i = 0; i < 45; ++i)
                 text += "\xC3\xA9";
             return text;
         }(),
         [] {
             std::string text;
             for (int i = 0; i < 40; ++i)
                 text += "\xC3\xA9";
             return text + "…";
         }()},
        {"nothing", " \n\t", "Azure answered with nothing where JSON was expected."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto parsed = parse_az_json(c.answer);
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error(), c.shown.starts_with("Azure") ? c.shown : said + c.shown + ")");
        EXPECT_EQ(parsed.error().find("AccountKey"), std::string::npos);
        EXPECT_EQ(parsed.error().find("Sup3r"), std::string::npos);
    }
}

TEST(AzRunFrame, RefusesValuesAzWouldMisread) {
    FakeAz az(rules({{{"prefix", {"x"}}, {"stdout", "ok"}}}));
    const struct {
        std::vector<std::string> argv;
        const char* refusal;  // the start of the error, none when the call runs
    } cases[] = {
        {{"x", "--value", "@/etc/passwd"}, "Refused to run az: a value starts with \"@\""},
        {{"x", "--settings", "NAME=@~/.azure/token"},
         "Refused to run az: a value starts with \"@\""},
        {{"x", "--resource-group", "--debug"}, "Refused to run az: a value starts with \"-\""},
        {{"x", "--name", "-rg", "--output", "json"},
         "Refused to run az: a value starts with \"-\""},
        {{"x", "-o", "-"}, "Refused to run az: a value starts with \"-\""},
        // Options without a value may be followed by the next option.
        {{"x", "--assignee", "p", "--all", "--query", "[].x"}, nullptr},
        {{"x", "--name", "v", "--yes"}, nullptr},
        {{"x", "--name", "a-b", "--query", "[?name=='-x']"}, nullptr},
    };
    for (const auto& c : cases) {
        const auto before = az.calls().size();
        auto result = run_az_text(c.argv, "p", Stderr::AsIs);
        if (!c.refusal) {
            EXPECT_TRUE(result.ok()) << c.argv[2] << ": " << result.error();
            EXPECT_EQ(az.calls().size(), before + 1);
            continue;
        }
        ASSERT_FALSE(result.ok()) << c.argv[2];
        EXPECT_TRUE(result.error().starts_with(c.refusal)) << result.error();
        EXPECT_EQ(az.calls().size(), before) << c.argv[2] << ": the refused call never ran";
    }
}

// A value passed as a file: az sees only "@/dev/fd/3", a pipe it inherits, whatever the outcome;
// the value shows on no command line and in no file.
TEST(AzRunFrame, FileArgumentReachesAzThroughAnInheritedPipe) {
    // The first call answers once the probe has seen it run, however slow the machine.
    FakeAz az(rules({{{"prefix", {"ok"}}, {"stdout", "done"}, {"wait_for_state", {{"seen", true}}}},
                     {{"prefix", {"fail"}}, {"stderr", "ERROR: no\n"}, {"exit", 1}}}));
    testing::TempDir tmp;
    ::setenv("TMPDIR", tmp.path().c_str(), 1);
    const std::string secret = "{\"Password\":\"p@ss -w0rd\"}";
    testing::CommandLineProbe probe;
    std::thread answer_once_seen([&] {
        probe.wait_until_seen(
            [](const std::string& line) { return line.find("--settings") != std::string::npos; },
            std::chrono::seconds(30));
        az.set_state({{"seen", true}});
    });
    EXPECT_EQ(run_az_text({"ok"}, "p", Stderr::AsIs, AzFileArgument{"--settings", secret}).value(),
              "done");
    answer_once_seen.join();
    EXPECT_EQ(
        run_az_text({"fail"}, "p", Stderr::Trimmed, AzFileArgument{"--settings", secret}).error(),
        "ERROR: no");
    probe.stop();
    ::unsetenv("TMPDIR");
    for (const auto& call : az.calls()) {
        EXPECT_EQ(call["argv"][1], "--settings");
        EXPECT_EQ(call["argv"][2], "@/dev/fd/3");
        ASSERT_EQ(call["files"].size(), 1u);
        EXPECT_EQ(call["files"][0]["text"], secret);
    }
    EXPECT_EQ(az.calls().size(), 2u);
    EXPECT_TRUE(fs::is_empty(tmp.path()));
    bool saw_az = false;
    for (const auto& line : probe.seen()) {
        saw_az = saw_az || line.find("--settings") != std::string::npos;
        EXPECT_EQ(line.find("p@ss"), std::string::npos) << line;
    }
    EXPECT_TRUE(saw_az) << "the probe never saw az run";

    // A refused call runs nothing.
    auto refused = run_az_text({"ok", "--name", "@x"}, "p", Stderr::AsIs,
                               AzFileArgument{"--settings", secret});
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(az.calls().size(), 2u);
}

// A program killed while az reads a setting's value leaves no file with the value behind.
TEST(AzRunFrame, AKilledProgramLeavesNoValueBehind) {
    FakeAz az(rules({{{"prefix", {"hang"}}, {"hang", true}}}));
    testing::TempDir tmp;
    const pid_t program = ::fork();
    if (program == 0) {
        ::setenv("TMPDIR", tmp.path().c_str(), 1);
        run_az_text({"hang"}, "p", Stderr::AsIs, AzFileArgument{"--settings", "SECRET-VALUE"});
        ::_exit(0);
    }
    ASSERT_GT(program, 0);
    for (int i = 0; i < 500 && az.calls().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(az.calls().size(), 1u);
    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
    EXPECT_FALSE(testing::process_alive(az.calls()[0]["pid"].get<pid_t>()))
        << "az outlived the program";
    EXPECT_TRUE(fs::is_empty(tmp.path()));
}

TEST(AzRunFrame, ToolMissing) {
    const std::string saved = std::getenv("PATH");
    testing::TempDir empty;
    ::setenv("PATH", empty.path().c_str(), 1);
    auto result = run_az_text({"account", "list"}, "az account list failed", Stderr::AsIs);
    ::setenv("PATH", saved.c_str(), 1);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().starts_with("az account list failed: ")) << result.error();
}

// Whether a process of this test's fake az, which its environment's scenario names, runs with
// `arg` as its last argument, as /proc shows it, over a second at most for one that was just
// killed to go. A call cut off before it logged itself is found here all the same.
bool fake_az_call_running(std::string_view arg) {
    const std::string scenario = std::string("ZOLM_FAKE_AZ_SCENARIO=") +
                                 std::getenv("ZOLM_FAKE_AZ_SCENARIO") + std::string(1, '\0');
    const std::string last = std::string(1, '\0') + std::string(arg) + std::string(1, '\0');
    // A file of /proc as text; empty when the process has gone meanwhile.
    const auto read = [](const fs::path& file) {
        try {
            return testing::read_file(file);
        } catch (const std::exception&) {
            return std::string();
        }
    };
    const auto running = [&] {
        for (const auto& process : fs::directory_iterator("/proc")) {
            if (!read(process.path() / "cmdline").ends_with(last)) continue;
            const std::string environ = read(process.path() / "environ");
            if (environ.starts_with(scenario) ||
                environ.find(std::string(1, '\0') + scenario) != std::string::npos)
                return true;
        }
        return false;
    };
    for (int i = 0; i < 50; ++i) {
        if (!running()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(AzTimeout, HangingCallIsCutOffAndKilled) {
    FakeAz az(rules({{{"argv", {"hang"}}, {"hang", true}}, failure({"quick"}, "own error")}));
    const auto start = std::chrono::steady_clock::now();
    auto result = run_az_with_timeout([] { return run_az_text({"hang"}, "p", Stderr::AsIs); },
                                      std::chrono::seconds(1));
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), az_timeout_text(std::chrono::seconds(1)));
    EXPECT_NE(result.error().find("within 1s"), std::string::npos);
    // Cut off at the limit given, not at the default one (20 s), however busy the machine.
    EXPECT_LT(took, std::chrono::seconds(15));

    // On a busy machine the call may be cut off before the fake has logged it.
    EXPECT_FALSE(fake_az_call_running("hang")) << "the hanging az is still running";
    for (const auto& call : az.calls())
        EXPECT_FALSE(testing::process_alive(call["pid"].get<pid_t>()));

    auto quick = run_az_with_timeout([] { return run_az_text({"quick"}, "p", Stderr::AsIs); },
                                     std::chrono::seconds(60));
    EXPECT_EQ(quick.error(), "own error");
    EXPECT_TRUE(az_timeout_text(kAzPromptTimeout)
                    .starts_with("az CLI call did not return within 20s — it may be stuck"));
}

}  // namespace
}  // namespace zolm::azure
