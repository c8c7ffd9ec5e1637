// The fake az prints its answers as az does: the call's --query applied, then its output format.
// Each case's query is a JMESPath literal, so the installed az can print the very same value
// (`az version --query ...` needs no sign-in) and both texts are compared when it is there.

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "../../support/fake_az.hpp"
#include "../../support/real_az.hpp"
#include "../../support/temp_dir.hpp"
#include "services/child_process.hpp"

namespace zolm::azure {
namespace {

using nlohmann::json;
using Argv = std::vector<std::string>;

struct OutputCase {
    const char* query;
    const char* format;
    const char* printed;
};

const OutputCase kCases[] = {
    // One line per list item; a lone value is a list of one; null prints nothing at all.
    {R"(`["a", "b"]`)", "tsv", "a\nb\n"},
    {R"(`"west europe"`)", "tsv", "west europe\n"},
    {"`null`", "tsv", ""},
    {"`null`", "json", ""},
    {"`[]`", "tsv", ""},
    // An object's values: in key order, or in the order of an object the query builds.
    {R"(`{"b": 1, "a": "x"}`)", "tsv", "x\t1\n"},
    {R"({b: `1`, a: `"x"`})", "tsv", "1\tx\n"},
    // Inside a row, a list prints its length, an object nothing, null and booleans as Python
    // writes them; a lone boolean in lower case.
    {R"(`[[1, [2, 3], {"k": 1}, null, true, 2.5]]`)", "tsv", "1\t2\t\tNone\tTrue\t2.5\n"},
    {"`true`", "tsv", "true\n"},
    {R"(`{"z": 1, "a": "é"}`)", "json", "{\n  \"a\": \"é\",\n  \"z\": 1\n}\n"},
    {R"(`{"a": 1}`)", "none", ""},
};

std::string fake_output(const OutputCase& c) {
    const Argv argv{"version", "--query", c.query, "-o", c.format};
    testing::FakeAz az(
        testing::rules({{{"argv", argv}, {"stdout_json", {{"azure-cli", "2.45.0"}}}}}));
    const auto run = services::run_child({"az", argv});
    EXPECT_EQ(run.exit_code, 0) << c.query << ": " << run.err;
    return run.out;
}

TEST(FakeAzOutput, FollowsAzsQueryAndOutputRules) {
    for (const auto& c : kCases)
        EXPECT_EQ(fake_output(c), c.printed) << c.query << " -o " << c.format;
}

TEST(FakeAzOutput, RefusesAQueryAzCannotParse) {
    const Argv argv{"version", "--query", "[].{name", "-o", "json"};
    testing::FakeAz az(testing::rules({{{"argv", argv}, {"stdout_json", json::array()}}}));
    const auto run = services::run_child({"az", argv});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("argument --query: invalid jmespath_type value"), std::string::npos)
        << run.err;
}

// The same cases through the installed az, which must print the same text.
TEST(FakeAzOutput, PrintsWhatTheRealAzPrints) {
    if (!testing::real_az_installed()) {
        GTEST_SKIP() << testing::kRealAz
                     << " is not installed (scripts/install-deps.sh --tests installs "
                        "Debian's azure-cli): the fake's output rules were not compared";
    }
    testing::TempDir config;
    std::vector<services::ChildCommand> commands;
    for (const auto& c : kCases) {
        commands.push_back(testing::real_az_command({"version", "--query", c.query, "-o", c.format},
                                                    config.path()));
    }
    const auto runs = testing::run_side_by_side(commands);
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        EXPECT_EQ(runs[i].exit_code, 0) << kCases[i].query << ": " << runs[i].err;
        EXPECT_EQ(runs[i].out, kCases[i].printed) << kCases[i].query << " -o " << kCases[i].format;
    }
}

}  // namespace
}  // namespace zolm::azure
