/*
 * Checks how the month's cost of a resource group is asked for through az rest and summed from the
 * answer's table of columns and rows. The fake az answers from rules that the tests fill with
 * built or deliberately damaged tables, and it logs the arguments and the piped query of its
 * calls. From there the tests follow the sum over several pages and currencies, and then the
 * answers that must end as an error instead of a misleading amount.
 */
#include <gtest/gtest.h>

#include "../../support/az_failures.hpp"
#include "../../support/azure_shapes.hpp"
#include "../../support/fake_az.hpp"
#include "services/azure/cost_management.hpp"

namespace zolm::azure {
namespace {

using testing::cost_query_answer;
using testing::cost_query_rule;
using testing::cost_query_url;
using testing::error_of;
using testing::FakeAz;
using testing::rules;
using Argv = std::vector<std::string>;
using nlohmann::json;

// The body argument names file descriptor 3, where az reads the query, so it is the same whatever
// the query holds.
Argv query_argv(const std::string& url) {
    return {"rest", "--method", "POST", "--url", url, "--output", "json", "--body", "@/dev/fd/3"};
}

// The cost of the group "rg-1", which the test expects to read.
MonthToDateCost read_cost() {
    // EXPECT is used because an ASSERT cannot return from a function that has a result. When the
    // read fails, the fallback of -1 in the currency "not read" equals no expected cost, so the
    // caller's comparison fails too.
    auto cost = month_to_date_cost("sub-1", "rg-1");
    EXPECT_TRUE(cost.ok()) << cost.error();
    return cost.ok() ? std::move(cost).value() : MonthToDateCost{-1.0, "not read", {}};
}

TEST(MonthToDateCost, AsksTheGroupsScopeForThisMonthsSum) {
    FakeAz az(rules({cost_query_rule(cost_query_answer(json::array({{812.4, "EUR"}})))}));
    EXPECT_EQ(read_cost(), (MonthToDateCost{812.4, "EUR", {}}));

    const auto calls = az.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["argv"].get<Argv>(), query_argv(cost_query_url("sub-1", "rg-1")));
    // The query reaches az on an inherited pipe, never on the command line or in a file.
    ASSERT_EQ(calls[0]["files"].size(), 1u);
    // Both sides are parsed first, so the order of keys and the white space do not matter.
    EXPECT_EQ(json::parse(calls[0]["files"][0]["text"].get<std::string>()),
              json::parse(R"({"type": "ActualCost", "timeframe": "MonthToDate",
                              "dataset": {"granularity": "None", "aggregation":
                                {"totalCost": {"name": "PreTaxCost", "function": "Sum"}}}})"));
}

// The slash and the question mark of "rg/..?x" become %2F and %3F, so the name stays one path
// segment. Its dots need no encoding because the segment is not made of dots alone.
TEST(MonthToDateCost, NamesThatLeaveTheirSegmentAreEncoded) {
    const std::string url =
        "https://management.azure.com/subscriptions/sub-1/resourceGroups/rg%2F..%3Fx/providers/"
        "Microsoft.CostManagement/query?api-version=2025-03-01";
    FakeAz az(rules({{{"prefix", {"rest", "--method", "POST"}},
                      {"flags", {{"--url", url}}},
                      {"stdout_json", cost_query_answer(json::array())}}}));
    EXPECT_TRUE(month_to_date_cost("sub-1", "rg/..?x").ok());
    EXPECT_EQ(az.argvs(), std::vector<Argv>{query_argv(url)});
}

// Costs in two currencies are summed each on its own, over every page, whatever the order of the
// columns; no rows is a cost of 0 in USD.
TEST(MonthToDateCost, SumsEachCurrencyOverEveryPage) {
    const std::string next = cost_query_url("sub-1", "rg-1") + "&$skiptoken=AQAAAA%3D%3D";
    json first = cost_query_answer(json::array({{100.5, "EUR"}, {3.25, "USD"}}), next);
    json second = cost_query_answer(json::array());
    // The second page swaps the two columns, so their positions must be looked up by name again
    // for this page.
    second["properties"]["columns"] = json::array(
        {{{"name", "Currency"}, {"type", "String"}}, {{"name", "PreTaxCost"}, {"type", "Number"}}});
    // The row with an empty currency counts as USD, and the GBP row of 0 must still show up in the
    // result.
    second["properties"]["rows"] = json::array({{"EUR", 1.5}, {"GBP", 0}, {"", 2}});
    FakeAz az(rules({
        {{"prefix", {"rest", "--method", "POST"}},
         {"flags", {{"--url", next}}},
         {"stdout_json", second}},
        cost_query_rule(first),
    }));
    // EUR is 100.5 + 1.5 = 102 and becomes the main amount. USD is 3.25 from the first page plus 2
    // from the row without a currency, so 5.25, and is listed beside GBP rather than added to the
    // main sum.
    EXPECT_EQ(read_cost(), (MonthToDateCost{102.0, "EUR", {{3.25 + 2, "USD"}, {0.0, "GBP"}}}));
    EXPECT_EQ(az.argvs(),
              (std::vector<Argv>{query_argv(cost_query_url("sub-1", "rg-1")), query_argv(next)}));
    // The next page is asked with the same query.
    EXPECT_EQ(az.calls()[1]["files"][0]["text"], az.calls()[0]["files"][0]["text"]);

    // New rules on the same fake: a table without rows is a valid answer and gives 0 USD.
    az.set_scenario(rules({cost_query_rule(cost_query_answer(json::array()))}));
    EXPECT_EQ(read_cost(), (MonthToDateCost{0.0, "USD", {}}));
}

TEST(MonthToDateCost, FailureCases) {
    testing::expect_az_failure_cases({
        {"cost query", [] { return error_of(month_to_date_cost("sub-1", "rg-1")); },
         "az consumption usage list", Stderr::Trimmed, true},
    });

    // Azure's refusal, as az rest reports it.
    const std::string refusal =
        "ERROR: Too Many Requests({\"error\":{\"code\":\"429\",\"message\":\"Too many requests. "
        "Please retry after 54 seconds.\"}})";
    // The line feeds around the refusal are dropped, but the JSON inside it is kept whole, so the
    // advice on when to retry still reaches the caller.
    FakeAz az(rules({{{"prefix", {"rest", "--method", "POST"}},
                      {"stderr", "\n" + refusal + "\n"},
                      {"exit", 1}}}));
    EXPECT_EQ(error_of(month_to_date_cost("sub-1", "rg-1")), refusal);
}

// An answer that is not the query's table is a failed read, never a cost of 0; so is one that
// does not end.
TEST(MonthToDateCost, AnswersThatAreNoTableFail) {
    // Used below as the next link of the very page it addresses, which makes an endless chain.
    const std::string url = cost_query_url("sub-1", "rg-1");
    // Row and column list agree here, so the missing PreTaxCost column is the one thing wrong with
    // this table.
    json no_cost_column = cost_query_answer(json::array({{"EUR"}}));
    no_cost_column["properties"]["columns"] = json::array({{{"name", "Currency"}}});
    // The cases run from no content, through a missing or damaged table and rows without a numeric
    // amount, to next links. A link to another host is refused even though the first page was
    // readable, and the sum so far is not returned as if it were complete.
    const struct {
        const char* what;
        json answer;
        std::string error;
    } cases[] = {
        {"no content (204)", nullptr, "Azure answered with nothing where JSON was expected."},
        {"no properties", {{"id", "x"}}, "parse: the answer holds no table of columns and rows"},
        {"rows not a list",
         {{"properties", {{"columns", json::array()}, {"rows", nullptr}}}},
         "parse: the answer holds no table of columns and rows"},
        {"no cost column", no_cost_column, "parse: the answer has no PreTaxCost column"},
        {"a cost that is no number", cost_query_answer(json::array({{nullptr, "EUR"}})),
         "parse: a row of the answer has no PreTaxCost amount"},
        {"a short row", cost_query_answer(json::array({json::array()})),
         "parse: a row of the answer has no PreTaxCost amount"},
        {"a next page elsewhere",
         cost_query_answer(json::array({{1, "EUR"}}), "https://cost.example.com/next"),
         "parse: the answer's next page is not an Azure Resource Manager address"},
        {"a page that never ends", cost_query_answer(json::array({{1, "EUR"}}), url),
         "The cost query answered more than 10 pages; the month's cost was not summed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeAz az(rules({cost_query_rule(c.answer)}));
        const auto error = error_of(month_to_date_cost("sub-1", "rg-1"));
        // Stops the test before the empty optional would be dereferenced in the next line.
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, c.error);
    }
    // Runs the endless chain once more to count the calls: the page limit must bound the requests
    // really made, not just choose the error text.
    FakeAz az(rules({cost_query_rule(cost_query_answer(json::array({{1, "EUR"}}), url))}));
    (void)month_to_date_cost("sub-1", "rg-1");
    EXPECT_EQ(az.argvs().size(), static_cast<std::size_t>(kMaxCostPages));
}

}  // namespace
}  // namespace zolm::azure
