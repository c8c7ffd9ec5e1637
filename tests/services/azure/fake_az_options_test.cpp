// The fake az knows the options of the extension commands that the real az of the tests cannot
// check, and refuses what az's parser would refuse, and an abbreviation it would take only by
// luck.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "../../support/fake_az.hpp"
#include "services/child_process.hpp"

namespace zolm::azure {
namespace {

using Argv = std::vector<std::string>;

TEST(FakeAzOptions, RefusesWhatTheExtensionDoesNotDeclare) {
    const Argv query{"monitor", "app-insights", "query"};
    const Argv show{"monitor", "app-insights", "component", "show"};
    const auto with = [](Argv words, const Argv& more) {
        words.insert(words.end(), more.begin(), more.end());
        return words;
    };
    const struct {
        Argv argv;
        std::string refusal;  // empty: answered
    } cases[] = {
        {with(query, {"--subscription", "s", "--apps", "ai", "--resource-group", "rg",
                      "--analytics-query", "requests | take 1", "--offset", "7d", "-o", "json"}),
         ""},
        {with(query, {"-a", "ai", "-g", "rg", "--analytics-query", "q", "--offset=90d"}), ""},
        {with(query, {"--app", "ai", "-g", "rg", "--analytics-query", "q"}),
         "fake az: --app is only an abbreviation of --apps: write the option out in full\n"},
        {with(query, {"--apps", "ai", "--analytics-query", "q", "--timespan", "P7D"}),
         "ERROR: unrecognized arguments: --timespan\n"},
        {with(show, {"--subscription", "s", "--resource-group", "rg", "--query", "[].name"}), ""},
        {with(show, {"--app", "ai", "-g", "rg"}), ""},
        {with(show, {"--apps", "ai", "-g", "rg"}), "ERROR: unrecognized arguments: --apps\n"},
        // Commands the real az checks are left to it.
        {{"functionapp", "list", "--no-such-option"}, ""},
    };
    for (const auto& c : cases) {
        testing::FakeAz az(testing::rules({{{"prefix", Argv{}}, {"stdout", "{}\n"}}}));
        const auto run = services::run_child({"az", c.argv});
        if (c.refusal.empty()) {
            EXPECT_EQ(run.exit_code, 0) << fmt::format("{}", fmt::join(c.argv, " ")) << run.err;
            EXPECT_EQ(run.out, "{}\n");
        } else {
            EXPECT_EQ(run.exit_code, 2) << fmt::format("{}", fmt::join(c.argv, " "));
            EXPECT_EQ(run.err, c.refusal);
            EXPECT_EQ(run.out, "");
        }
    }
}

}  // namespace
}  // namespace zolm::azure
