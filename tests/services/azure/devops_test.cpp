/*
 * Checks how variable groups are read and how one variable is deleted through the az command line,
 * with a scripted FakeAz answering in place of the real program. Each test pairs an exact argument
 * vector with an output or a failure, makes the call while that fake is alive, and compares the
 * parsed groups or the error text. The recorded argvs() then show which commands ran and in which
 * order. Parsing is lenient about single fields and elements, but a top level that is not an array
 * is an error.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "../../support/az_failures.hpp"
#include "../../support/fake_az.hpp"
#include "services/azure/devops.hpp"

namespace zolm::azure {
namespace {

using testing::answer;
using testing::error_of;
using testing::failure;
using testing::FakeAz;
using testing::rules;
using Argv = std::vector<std::string>;
using nlohmann::json;

// Compared element by element, so flag order counts. The project name holds spaces and an
// ampersand to show that it reaches az as one argument, neither split nor escaped.
const Argv kListArgv{"pipelines",
                     "variable-group",
                     "list",
                     "--organization",
                     "https://dev.azure.com/contoso",
                     "--project",
                     "Integration & Ops",
                     "-o",
                     "json"};

// The organization and project must stay equal to those in kListArgv, or the call no longer
// matches the rules built from it.
Result<std::vector<VariableGroup>> list() {
    return list_variable_groups("https://dev.azure.com/contoso", "Integration & Ops");
}

TEST(VariableGroups, ListingReadsGroupsAndVariables) {
    // Five elements go in and five groups must come out, since a malformed element becomes a
    // default group and is not skipped. An id counts only as a non-negative integer: 42 is kept,
    // while "7", -1 and 1.5 all read as 0. A name that is no string, such as 3, reads as empty,
    // and null variables give an empty list.
    const json listing = json::array({
        {{"id", 42},
         {"name", "shared"},
         {"variables",
          {{"b", {{"value", "2"}}},
           {"A", {{"value", "upper"}, {"isSecret", false}}},
           {"a", {{"value", nullptr}, {"isSecret", false}}},
           {"ApiKey", {{"value", "must-not-be-read"}, {"isSecret", true}}},
           {"Hidden", {{"isSecret", true}}},
           {"odd", {{"value", 5}, {"isSecret", "yes"}}},
           {"bare", "not an object"}}}},
        {{"id", "7"}, {"name", "string id"}, {"variables", nullptr}},
        {{"id", -1}, {"name", 3}},
        {{"id", 1.5}},
        "not an object",
    });
    FakeAz az(rules({{{"argv", kListArgv}, {"stdout_json", listing}}}));
    auto groups = list();
    ASSERT_TRUE(groups.ok()) << groups.error();
    // Variables come out in byte order of their names, so "ApiKey" and "Hidden" precede "a". A
    // secret never carries a value, even when az prints one. For "odd", the number 5 is not taken
    // as text and "yes" does not count as true, which leaves no value and a false flag.
    EXPECT_EQ(groups.value(), (std::vector<VariableGroup>{
                                  {42,
                                   "shared",
                                   {{"A", "upper", false},
                                    {"ApiKey", std::nullopt, true},
                                    {"Hidden", std::nullopt, true},
                                    {"a", std::nullopt, false},
                                    {"b", "2", false},
                                    {"bare", std::nullopt, false},
                                    {"odd", std::nullopt, false}}},
                                  {0, "string id", {}},
                                  {0, "", {}},
                                  {0, "", {}},
                                  {0, "", {}},
                              }));
    EXPECT_EQ(az.argvs(), std::vector<Argv>{kListArgv});
}

TEST(VariableGroups, LaterDuplicateVariableWins) {
    // Written as raw text because a json object holds a key once, so the duplicate "x" has to
    // reach the parser as characters.
    FakeAz az(rules({answer(kListArgv, R"([{"id":1,"name":"g","variables":{"x":{"value":"first"},)"
                                       R"("x":{"value":"second"}}}])")}));
    auto groups = list();
    ASSERT_TRUE(groups.ok()) << groups.error();
    ASSERT_EQ(groups->at(0).variables.size(), 1u);
    EXPECT_EQ(groups->at(0).variables[0].value, "second");
}

TEST(VariableGroups, ListingFailures) {
    // The hint follows the trimmed error text after one blank line, so cases that expect it append
    // this string and the others compare the bare text.
    const std::string hint = "\n\nRun: az extension add --name azure-devops";
    const struct {
        const char* what;
        json rule;
        std::string error;
    } cases[] = {
        {"extension missing: trimmed text and the hint",
         failure(kListArgv,
                 "ERROR: 'pipelines' is misspelled or not recognized by the system.\n"
                 "Did you mean 'az extension add --name azure-devops'?\n"),
         "ERROR: 'pipelines' is misspelled or not recognized by the system.\n"
         "Did you mean 'az extension add --name azure-devops'?" +
             hint},
        {"az's default without a terminal to ask on",
         failure(kListArgv,
                 "ERROR: The command requires the extension azure-devops. Unable to prompt for "
                 "extension install confirmation as no tty available. Run 'az config set "
                 "extension.use_dynamic_install=yes_without_prompt' to allow installing "
                 "extensions without prompt.\n",
                 2),
         "ERROR: The command requires the extension azure-devops. Unable to prompt for "
         "extension install confirmation as no tty available. Run 'az config set "
         "extension.use_dynamic_install=yes_without_prompt' to allow installing extensions "
         "without prompt." +
             hint},
        {"another extension missing gets no hint",
         failure(kListArgv,
                 "ERROR: The command requires the extension application-insights. Unable to "
                 "prompt for extension install confirmation as no tty available.\n",
                 2),
         "ERROR: The command requires the extension application-insights. Unable to prompt for "
         "extension install confirmation as no tty available."},
        {"not a registered command",
         failure(kListArgv, "  az: 'pipelines' is not a registered command.  \n", 2),
         "az: 'pipelines' is not a registered command." + hint},
        {"needles are case-sensitive", failure(kListArgv, "Run AZ EXTENSION ADD first\n"),
         "Run AZ EXTENSION ADD first"},
        {"an unknown organisation gets no hint",
         failure(kListArgv, "ERROR: TF400813: The user is not authorized to access contoso.\n"),
         "ERROR: TF400813: The user is not authorized to access contoso."},
        {"not an array", answer(kListArgv, "{\"count\": 0}"),
         "parse: expected a JSON array, found object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fake for each case, holding that one rule.
        FakeAz az(rules({c.rule}));
        auto groups = list();
        ASSERT_FALSE(groups.ok());
        EXPECT_EQ(groups.error(), c.error);
    }
}

TEST(VariableGroups, FailureCases) {
    // Both calls report trimmed stderr, but each names its own az command in the error.
    testing::expect_az_failure_cases({
        {"list", [] { return error_of(list()); }, "az pipelines variable-group list",
         Stderr::Trimmed, true},
        {"delete", [] { return error_of(delete_variable_group_variable("o", "p", 42, "x")); },
         "az pipelines variable-group variable delete", Stderr::Trimmed, false},
    });
}

TEST(VariableGroups, DeleteOneVariable) {
    // The group id is the largest unsigned 64-bit value, 2^64 - 1. Passing through a signed type
    // would turn it into -1 in the arguments. "--yes" keeps az from asking for confirmation, which
    // nobody could answer here.
    const Argv argv{"pipelines",      "variable-group",
                    "variable",       "delete",
                    "--group-id",     "18446744073709551615",
                    "--name",         "Old Var",
                    "--organization", "https://dev.azure.com/contoso",
                    "--project",      "Ops",
                    "--yes"};
    const Argv small{
        "pipelines", "variable-group", "variable", "delete",    "--group-id", "42",   "--name",
        "x",         "--organization", "o",        "--project", "p",          "--yes"};
    // The successful answer is an object with an unrelated key, and the delete still succeeds: its
    // output has no bearing on the result.
    FakeAz az(rules({answer(argv, "{\"ignored\": true}"),
                     failure(small, "ERROR: Variable 'x' does not exist.\n")}));

    auto deleted = delete_variable_group_variable("https://dev.azure.com/contoso", "Ops",
                                                  18446744073709551615u, "Old Var");
    EXPECT_TRUE(deleted.ok()) << deleted.error();

    // A failed delete is trimmed and never gets the extension hint.
    auto refused = delete_variable_group_variable("o", "p", 42, "x");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "ERROR: Variable 'x' does not exist.");
    EXPECT_EQ(az.argvs(), (std::vector<Argv>{argv, small}));
}

}  // namespace
}  // namespace zolm::azure
