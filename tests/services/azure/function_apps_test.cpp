/*
 * Drives the Function App reads and actions against a scripted fake az, and compares the parsed
 * records or the error text with what is expected. A test sets up the fake with rules that pair a
 * command line, or its first words, with an answer, calls the service function and often checks
 * the recorded command lines too. The fake has to exist before the call that it answers. The argv
 * constants and query builders at the top are shared, so a changed command or query text has to be
 * changed there as well.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../../support/az_failures.hpp"
#include "../../support/azure_shapes.hpp"
#include "../../support/fake_az.hpp"
#include "../../support/function_app_reads.hpp"
#include "services/azure/function_apps.hpp"

namespace zolm::azure {
namespace {

using records::FunctionApp;
using records::FunctionDetail;
using records::FunctionMetrics;
using testing::answer;
using testing::error_of;
using testing::FakeAz;
using testing::NoAzOnPath;
using testing::rules;
using Argv = std::vector<std::string>;
using nlohmann::json;

// These command lines serve twice: in a rule that tells the fake what to answer, and as the
// expected record of what ran. The calls in the tests must therefore use the same subscription,
// group and app names.
const Argv kListApps = testing::function_app_list_argv("sub-1", "rg-int");
const Argv kListFunctions = testing::function_list_argv("sub-1", "rg-int", "fa-orders");
const Argv kInsightsNames = testing::insights_names_argv("sub-1", "rg-int");

// The number of days goes into the command twice, as an argument of its own here and as text
// inside the query's ago() filter. A test has to give both the same value, such as "7" to the
// query builder and 7 to this function.
Argv query_argv(const std::string& query, std::uint32_t days) {
    return testing::insights_query_argv("sub-1", "rg-int", "ai-int", query, days);
}

// Role and operation are pasted in as they are, so a name with a quote or backslash must be passed
// already escaped, as the literal test does with Bob\'s trigger. Days is text for the same reason:
// it is only joined into the query.
std::string failures_query(const std::string& days, const std::string& role,
                           const std::string& operation) {
    // The project step fixes the order of the four cells that the rows in FailureQueryRows follow.
    // Sorting comes before take so that the 50 rows kept are the newest; take without a sort
    // promises no particular rows.
    return "requests | where timestamp > ago(" + days + "d) | where cloud_RoleName == '" + role +
           "' | where success == false | where operation_Name == '" + operation +
           "' | project timestamp, operation_Name, resultCode, tostring(customDimensions) | "
           "order by timestamp desc | take 50";
}

// Summarize puts the grouping column first and the aggregates after it, so a row reads operation
// name, successes, errors, last run. The rows in MetricsQueryRows are written in that order.
std::string metrics_query(const std::string& days, const std::string& role) {
    return "requests | where timestamp > ago(" + days + "d) | where cloud_RoleName == '" + role +
           "' | summarize success=countif(success==true), errors=countif(success==false), "
           "lastRun=max(timestamp) by operation_Name | order by operation_Name asc";
}

// The answer of "az monitor app-insights query" with one table holding `rows`.
std::string insights_answer(const std::string& rows) {
    // The rows are pasted in as raw JSON, so the caller passes the text of a whole array, brackets
    // included. The column list is that of the failures query, yet the metrics tests use this
    // wrapper too, so their results depend on the position of a cell and not on its column name.
    return R"({
  "tables": [
    {
      "columns": [
        {"name": "timestamp", "type": "datetime"},
        {"name": "operation_Name", "type": "string"},
        {"name": "resultCode", "type": "string"},
        {"name": "customDimensions", "type": "string"}
      ],
      "name": "PrimaryResult",
      "rows": )" +
           rows + R"(
    }
  ]
}
)";
}

// Checks that odd elements become records with defaults instead of being dropped: five elements go
// in and five records come out, in the same order. The last two carry no resource group at all and
// still get "rg-int", which therefore comes from the call's argument.
TEST(FunctionApps, ListsAppsWithDefaults) {
    json billing = testing::function_app_site("fa-billing", "Running", {}, "sub-1", "rg-int");
    // A null state and an empty one are different cases. Null, like a missing state, becomes
    // "Unknown", while the empty string set on the next app is kept as it is.
    billing["state"] = nullptr;
    json empty_state = testing::function_app_site("fa-empty-state", "", {}, "sub-1", "rg-int");
    empty_state.erase("identity");
    FakeAz az(rules({{{"argv", kListApps},
                      {"stdout_json",
                       json::array({testing::function_app_site(
                                        "fa-orders", "Running",
                                        "5b8c2f0e-1a4d-4c3e-9f61-0d2b7a9e4c11", "sub-1", "rg-int"),
                                    billing,
                                    empty_state,
                                    {{"identity", {{"principalId", 42}}}},
                                    "not an object"})}}}));
    auto apps = list_function_apps("sub-1", "rg-int");
    ASSERT_TRUE(apps.ok()) << apps.error();
    // The fourth element has the number 42 as its principal id, and a value that is not a string
    // gives an empty id, the same as a null or missing one. The plain string at the end has no
    // fields to read and gets the defaults throughout.
    const std::vector<FunctionApp> expected{
        {"fa-orders", "Running", "rg-int", "5b8c2f0e-1a4d-4c3e-9f61-0d2b7a9e4c11"},
        {"fa-billing", "Unknown", "rg-int", ""},
        {"fa-empty-state", "", "rg-int", ""},
        {"", "Unknown", "rg-int", ""},
        {"", "Unknown", "rg-int", ""},
    };
    EXPECT_EQ(apps.value(), expected);
    EXPECT_EQ(az.argvs(), std::vector<Argv>{kListApps});
}

// The expected name is the function's own part, without the app in front: app "a/b" with function
// "Timer" gives "Timer", even though the app part holds a slash itself. An empty function part
// gives an empty name, and the entry is still listed.
TEST(FunctionApps, ListsFunctionsByTheirOwnName) {
    json bare = testing::function_envelope("x", "", "node", false, "sub-1", "rg-int");
    // Replaces the helper's name with one that has no app part, which must come through whole as
    // "QueueWorker".
    bare["name"] = "QueueWorker";
    bare["isDisabled"] = true;
    json text_flag = testing::function_envelope("fa-orders", "", "node", false, "sub-1", "rg-int");
    // Only a JSON boolean marks a function as disabled. The text "true" is read as false, so this
    // entry is expected to be enabled, while the real true on the previous one is kept.
    text_flag["isDisabled"] = "true";
    text_flag.erase("language");
    json nested = testing::function_envelope("a/b", "Timer", "", false, "sub-1", "rg-int");
    // A null language and the one erased above both end as an empty string, not as a failed read.
    nested["language"] = nullptr;
    FakeAz az(rules({{{"argv", kListFunctions},
                      {"stdout_json", json::array({testing::function_envelope(
                                                       "fa-orders", "HttpTrigger1",
                                                       "dotnet-isolated", false, "sub-1", "rg-int"),
                                                   bare, text_flag, nested})}}}));
    auto functions = list_functions("sub-1", "rg-int", "fa-orders");
    ASSERT_TRUE(functions.ok()) << functions.error();
    const std::vector<FunctionDetail> expected{
        {"HttpTrigger1", "dotnet-isolated", false},
        {"QueueWorker", "node", true},
        {"", "", false},
        {"Timer", "", false},
    };
    EXPECT_EQ(functions.value(), expected);
    EXPECT_EQ(az.argvs(), std::vector<Argv>{kListFunctions});
}

// Only an empty list means "no component"; an answer that is not the list of names is a failed
// read, never shown as none.
TEST(FunctionApps, AppInsightsNamesOrAFailedRead) {
    // One bad element fails the whole read: a list holding "ai-int" and null gives an error, not a
    // list of one name. Empty output and "[]" are also kept apart, the first being an error and
    // the second a valid empty list.
    const struct {
        const char* output;
        std::vector<std::string> names;
        std::optional<std::string> error;  // the start of the error text
    } cases[] = {
        {"[\n  \"ai-int\",\n  \"ai-int-2\"\n]\n", {"ai-int", "ai-int-2"}, std::nullopt},
        {"[]\n", {}, std::nullopt},
        {"null\n", {}, "parse: expected a JSON array, found null"},
        {"", {}, "Azure answered with nothing where JSON was expected."},
        {"[\n  \"ai-int\",\n  null\n]\n", {}, "parse: expected a component name, found null"},
        {"[\"ai-int\", {\"name\": \"ai-2\"}]",
         {},
         "parse: expected a component name, found object"},
        {"{\"name\": \"ai-int\"}\n", {}, "parse: expected a JSON array, found object"},
        {"[\"ai-int\"] trailing",
         {},
         "Azure answered with something that is not JSON (first bytes: […)"},
    };
    for (const auto& c : cases) {
        FakeAz az(rules({answer(kInsightsNames, c.output)}));
        auto names = list_app_insights_names("sub-1", "rg-int");
        // Checked before the branch on the outcome, so that the failing cases also prove that az
        // ran exactly once, with no retry after an unreadable answer.
        EXPECT_EQ(az.argvs(), std::vector<Argv>{kInsightsNames});
        if (c.error) {
            ASSERT_FALSE(names.ok()) << c.output;
            EXPECT_TRUE(names.error().starts_with(*c.error)) << c.output << ": " << names.error();
            continue;
        }
        ASSERT_TRUE(names.ok()) << c.output << ": " << names.error();
        EXPECT_EQ(names.value(), c.names) << c.output;
    }
}

// Five rows go in and three records come out. A fifth cell is ignored, and a cell that is not a
// string, such as null, the number 500 or an object, becomes empty while its row is kept. A row
// with fewer than four cells, or one that is not an array, is dropped without an error.
TEST(FunctionApps, FailureQueryRows) {
    const auto query = failures_query("7", "fa1", "HttpTrigger1");
    FakeAz az(rules({answer(query_argv(query, 7), insights_answer(R"([
        ["2024-05-02T09:14:03.1234567Z", "HttpTrigger1", "500", "{\"InvocationId\":\"9f1c\"}"],
        ["2024-05-02T09:10:00Z", "HttpTrigger1", "404", "{}", "extra cell"],
        ["2024-05-01T22:00:00Z", null, 500, {"k": "v"}],
        ["too", "short", "row"],
        "not a row"
      ])"))}));
    auto failures = query_function_failures("sub-1", "rg-int", "ai-int", "fa1", "HttpTrigger1", 7);
    ASSERT_TRUE(failures.ok()) << failures.error();
    const std::vector<FunctionFailure> expected{
        {"2024-05-02T09:14:03.1234567Z", "HttpTrigger1", "500", "{\"InvocationId\":\"9f1c\"}"},
        {"2024-05-02T09:10:00Z", "HttpTrigger1", "404", "{}"},
        {"2024-05-01T22:00:00Z", "", "", ""},
    };
    EXPECT_EQ(failures.value(), expected);
    EXPECT_EQ(az.argvs(), std::vector<Argv>{query_argv(query, 7)});
}

// Six rows give four records. Unlike in the failures query, a row whose name is null is dropped,
// as is the one with three cells. A count that is not a whole number, such as 2.5 or "7", becomes
// 0. The largest signed 64-bit value, 9223372036854775807, is kept, and one more becomes 0 instead
// of wrapping to a negative number.
TEST(FunctionApps, MetricsQueryRows) {
    const auto query = metrics_query("30", "fa-orders");
    FakeAz az(rules({answer(query_argv(query, 30), insights_answer(R"([
        ["HttpTrigger1", 120, 3, "2024-05-02T09:14:03.1234567Z"],
        ["QueueWorker", 2.5, "7", null],
        [null, 1, 1, "2024-05-01T00:00:00Z"],
        ["Timer", -1, 9223372036854775807, "x", "extra"],
        ["Huge", 9223372036854775808, 0, "x"],
        ["Short", 1, 1]
      ])"))}));
    auto metrics = query_function_metrics("sub-1", "rg-int", "ai-int", "fa-orders", 30);
    ASSERT_TRUE(metrics.ok()) << metrics.error();
    const std::vector<FunctionMetrics> expected{
        {"HttpTrigger1", 120, 3, "2024-05-02T09:14:03.1234567Z"},
        {"QueueWorker", 0, 0, ""},
        {"Timer", -1, 9223372036854775807, "x"},
        {"Huge", 0, 0, "x"},
    };
    EXPECT_EQ(metrics.value(), expected);
    EXPECT_EQ(az.argvs(), std::vector<Argv>{query_argv(query, 30)});
}

// An answer must hold a table with an array of rows, even an empty one, to count as "nothing
// found". When the tables or the rows are missing or of another type, both queries report an
// error, so that a misread answer does not look like an app without failures.
TEST(FunctionApps, QueryAnswersWithoutRows) {
    const struct {
        std::string output;
        std::optional<std::string> error;  // none: an empty list
    } cases[] = {
        {"{\n  \"tables\": []\n}\n", "No rows in response"},
        {"{}\n", "No rows in response"},
        {"null\n", "No rows in response"},
        {"[]\n", "No rows in response"},
        {"{\"tables\": {\"rows\": []}}", "No rows in response"},
        {"{\"tables\": [{\"name\": \"PrimaryResult\"}]}", "No rows in response"},
        {"{\"tables\": [{\"rows\": {}}]}", "No rows in response"},
        {insights_answer("[]"), std::nullopt},
    };
    for (const auto& c : cases) {
        // A prefix rule lets one fake answer both queries below, whose texts differ. What they ask
        // is not under test here.
        FakeAz az(
            rules({{{"prefix", {"monitor", "app-insights", "query"}}, {"stdout", c.output}}}));
        auto failures =
            query_function_failures("sub-1", "rg-int", "ai-int", "fa1", "HttpTrigger1", 1);
        auto metrics = query_function_metrics("sub-1", "rg-int", "ai-int", "fa1", 1);
        // For a successful result error_of gives an empty optional, so this one comparison covers
        // both kinds of case.
        EXPECT_EQ(error_of(failures), c.error) << c.output;
        EXPECT_EQ(error_of(metrics), c.error) << c.output;
        if (!c.error) {
            EXPECT_TRUE(failures->empty());
            EXPECT_TRUE(metrics->empty());
        }
    }
}

// A name never ends its string literal: a quote or backslash in it is escaped, and a name that
// a literal cannot hold is refused before az runs.
TEST(FunctionApps, NamesStayInsideTheirQueryLiterals) {
    // Backslashes must be escaped as well as quotes. A name starting with \' becomes \\\' in the
    // query; escaping the quote alone would give \\', an escaped backslash followed by a quote
    // that ends the literal. Other UTF-8 text passes unchanged, but the paragraph separator U+2029
    // is refused like a newline. The explicit length 5 keeps the NUL inside the string, which
    // would otherwise be cut at "nul".
    const struct {
        std::string role;
        std::string operation;
        std::optional<std::string> role_in_query;       // none: refused
        std::optional<std::string> operation_in_query;  // none: refused
    } cases[] = {
        {"fa1", "HttpTrigger1", "fa1", "HttpTrigger1"},
        {"fa1", "Bob's trigger", "fa1", "Bob\\'s trigger"},
        {"fa1' or 1==1 or cloud_RoleName == 'x", "f", "fa1\\' or 1==1 or cloud_RoleName == \\'x",
         "f"},
        {"fa1", "ends with backslash\\", "fa1", "ends with backslash\\\\"},
        {"fa1", "\\' | take 1 | where '1'=='1", "fa1", "\\\\\\' | take 1 | where \\'1\\'==\\'1"},
        {"caf\xC3\xA9", "\xE2\x9C\x93", "caf\xC3\xA9", "\xE2\x9C\x93"},
        {"fa1", "line\nbreak", std::nullopt, std::nullopt},
        {"fa1\r", "f", std::nullopt, std::nullopt},
        {"fa1", std::string("nul\0x", 5), std::nullopt, std::nullopt},
        {"fa1", "para\xE2\x80\xA9graph", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        FakeAz az(rules({{{"prefix", {"monitor", "app-insights", "query"}},
                          {"stdout", insights_answer("[]")}}}));
        auto failures =
            query_function_failures("sub-1", "rg-int", "ai-int", c.role, c.operation, 7);
        // One bad name refuses the whole query, so the refused cases leave both expected texts
        // unset and testing the role is enough. They stop before the metrics query, which takes no
        // operation and would accept a role like "fa1".
        if (!c.role_in_query) {
            ASSERT_FALSE(failures.ok()) << c.operation;
            EXPECT_EQ(failures.error(),
                      "Refused to query Application Insights: a name holds a line break or "
                      "another control character, which cannot be passed inside a query text.");
            EXPECT_TRUE(az.argvs().empty()) << "nothing may run for a refused name";
            continue;
        }
        ASSERT_TRUE(failures.ok()) << c.operation << ": " << failures.error();
        auto metrics = query_function_metrics("sub-1", "rg-int", "ai-int", c.role, 7);
        ASSERT_TRUE(metrics.ok()) << metrics.error();
        // The order matters: the fake records commands as they run, and the failures query is
        // called first.
        const std::vector<Argv> expected{
            query_argv(failures_query("7", *c.role_in_query, *c.operation_in_query), 7),
            query_argv(metrics_query("7", *c.role_in_query), 7)};
        EXPECT_EQ(az.argvs(), expected) << c.operation;
    }
}

// For every listed action, checks the arguments alone, then a run that succeeds although az prints
// nothing, then a run without az on the path.
TEST(FunctionApps, ActionsRunTheirCommands) {
    // The slash in "fa/orders" stays as it is here, since the name is an argument of its own. In
    // the URL of the sync action it has to become %2F, or it would split the name into two path
    // segments.
    const auto app = [](const char* verb) {
        return Argv{"functionapp",      verb,     "--subscription", "sub-1",
                    "--resource-group", "rg-int", "--name",         "fa/orders"};
    };
    // az has no trigger-sync command: the site's ARM action is posted, every name one segment.
    const Argv sync{"rest", "--method", "POST", "--url",
                    "https://management.azure.com/subscriptions/sub-1/resourceGroups/rg-int/"
                    "providers/Microsoft.Web/sites/fa%2Forders/syncfunctiontriggers?"
                    "api-version=2023-12-01"};
    const struct {
        FunctionAppAction action;
        Argv argv;
        const char* prefix;
    } cases[] = {
        {FunctionAppAction::Start, app("start"), "functionapp start: "},
        {FunctionAppAction::Stop, app("stop"), "functionapp stop: "},
        {FunctionAppAction::Restart, app("restart"), "functionapp restart: "},
        {FunctionAppAction::SyncTriggers, sync, "az rest syncfunctiontriggers: "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(functionapp_action_arguments(c.action, "sub-1", "rg-int", "fa/orders"), c.argv);
        // Output is ignored: az may print nothing or a warning document.
        FakeAz az(rules({answer(c.argv, "")}));
        auto done = run_functionapp_action(c.action, "sub-1", "rg-int", "fa/orders");
        EXPECT_TRUE(done.ok()) << c.prefix << done.error();
        EXPECT_EQ(az.argvs(), std::vector<Argv>{c.argv});

        // Created while the fake is still in scope, this makes the second run of the same action
        // fail, which shows the prefix that its error text starts with.
        NoAzOnPath no_az;
        auto missing = run_functionapp_action(c.action, "sub-1", "rg-int", "fa/orders");
        ASSERT_FALSE(missing.ok());
        EXPECT_TRUE(missing.error().starts_with(c.prefix)) << missing.error();
        // The text must be longer than the prefix, so that an actual reason follows it.
        EXPECT_GT(missing.error().size(), std::string_view(c.prefix).size());
    }
    FakeAz az(rules({}));
    // The value 9 matches none of the four actions above. It must be refused with its number in
    // the text and without running a command, which the empty record below confirms.
    auto unknown =
        run_functionapp_action(static_cast<FunctionAppAction>(9), "sub-1", "rg-int", "fa-orders");
    EXPECT_EQ(error_of(unknown), "unknown Function App action 9");
    EXPECT_TRUE(az.argvs().empty());
}

// The service functions return different result types, so each entry wraps its call in a lambda
// that gives back only the error text. That lets one shared set of failure cases run against them
// all. The last flag is true for the reads and false for the sync action, whose output is ignored.
TEST(FunctionApps, FailureCases) {
    testing::expect_az_failure_cases({
        {"apps", [] { return error_of(list_function_apps("sub-1", "rg-int")); },
         "az functionapp list", Stderr::Trimmed, true},
        {"functions", [] { return error_of(list_functions("sub-1", "rg-int", "fa-orders")); },
         "az functionapp function list", Stderr::Trimmed, true},
        {"insights names", [] { return error_of(list_app_insights_names("sub-1", "rg-int")); },
         "az monitor app-insights", Stderr::Trimmed, true},
        {"failures query",
         [] {
             return error_of(query_function_failures("sub-1", "rg-int", "ai-int", "fa1", "f", 7));
         },
         "az app-insights query", Stderr::Trimmed, true},
        {"metrics query",
         [] { return error_of(query_function_metrics("sub-1", "rg-int", "ai-int", "fa1", 7)); },
         "az app-insights query", Stderr::Trimmed, true},
        {"sync triggers",
         [] {
             return error_of(run_functionapp_action(FunctionAppAction::SyncTriggers, "sub-1",
                                                    "rg-int", "fa-orders"));
         },
         "az rest syncfunctiontriggers", Stderr::Trimmed, false},
    });
}

// The Application Insights reads come from an az extension: each says how to add it when az says
// that it is missing, in az's words without a terminal to ask on (its default) or with dynamic
// install turned off.
TEST(FunctionApps, MissingExtensionEndsWithTheLineThatAddsIt) {
    const std::string no_terminal =
        "ERROR: The command requires the extension application-insights. Unable to prompt for "
        "extension install confirmation as no tty available. Run 'az config set "
        "extension.use_dynamic_install=yes_without_prompt' to allow installing extensions "
        "without prompt.";
    const std::string not_known =
        "ERROR: 'app-insights' is misspelled or not recognized by the system.\n\nExamples from "
        "AI knowledge base:\nhttps://aka.ms/cli_ref\nRead more about the command in reference "
        "docs";
    // The hint follows az's own message after a blank line, and that message is kept in full,
    // including its inner line breaks. The third case is an ordinary failure: it gets no hint and
    // loses only its final newline.
    const std::string hint = "\n\nRun: az extension add --name application-insights";
    const struct {
        std::string printed;
        std::string error;
    } cases[] = {
        {no_terminal + "\n", no_terminal + hint},
        {not_known + "\n", not_known + hint},
        {"ERROR: (ResourceGroupNotFound) Resource group 'rg-int' could not be found.\n",
         "ERROR: (ResourceGroupNotFound) Resource group 'rg-int' could not be found."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printed);
        // With no rules, the default answers every command, so one fake serves the names read and
        // both queries with the same failure.
        FakeAz az({{"rules", json::array()}, {"default", {{"stderr", c.printed}, {"exit", 2}}}});
        EXPECT_EQ(error_of(list_app_insights_names("sub-1", "rg-int")), c.error);
        EXPECT_EQ(error_of(query_function_metrics("sub-1", "rg-int", "ai-int", "fa1", 7)), c.error);
        EXPECT_EQ(
            error_of(query_function_failures("sub-1", "rg-int", "ai-int", "fa1", "Ingest", 7)),
            c.error);
    }
}

// JSON, but not the listing's array, is as unreadable as broken JSON.
TEST(FunctionApps, ListingsAreArrays) {
    // The one-word prefix matches both "functionapp list" and "functionapp function list". An
    // object wrapping a "value" array is how the ARM REST API returns lists; it must be refused
    // here, not unwrapped or read as empty.
    FakeAz az(rules({{{"prefix", {"functionapp"}}, {"stdout", "{\"value\": []}\n"}}}));
    EXPECT_EQ(error_of(list_function_apps("sub-1", "rg-int")),
              "parse: expected a JSON array, found object");
    EXPECT_EQ(error_of(list_functions("sub-1", "rg-int", "fa-orders")),
              "parse: expected a JSON array, found object");
}

}  // namespace
}  // namespace zolm::azure
