// The cleanup rule: which variables a load may offer for deletion, and the selection kept true
// to it after every load.

#include "features/variable_groups/variable_groups_state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zolm::features {
namespace {

using azure::GroupVariable;
using azure::VariableGroup;

// Leaves the store problem unset and marks the scan complete, so that only the facts of each row
// decide whether it is safe.
VariableCleanup complete_cleanup(std::vector<VariableCleanupRow> rows) {
    VariableCleanup cleanup;
    cleanup.rows = std::move(rows);
    cleanup.scan_complete = true;
    return cleanup;
}

// The expected rows stand in the order the function returns, not in input order: "APIURL" precedes
// "ApiUrl" because 'P' sorts before 'p' in byte order.
TEST(VariableCleanupRule, FactsOfEachVariable) {
    const azure::SettingMap store{{"ApiUrl", "https://api"}, {"Region", "weu"},   {"Trailing", "x"},
                                  {"Secret", "s"},           {"apiurl", "lower"}, {"Empty", ""}};
    const std::vector<VariableGroup> groups{
        {7,
         "shared",
         {GroupVariable{"ApiUrl", "https://api", false}, GroupVariable{"Region", "weu", false},
          GroupVariable{"Trailing", "x ", false}, GroupVariable{"Secret", std::nullopt, true},
          GroupVariable{"NoValue", std::nullopt, false}, GroupVariable{"Empty", "", false},
          GroupVariable{"APIURL", "https://api", false}, GroupVariable{"Local", "1", false}}}};
    // The lower-case "secret" must not mark the variable "Secret" as referenced; names are
    // compared with their case.
    const std::unordered_set<std::string> referenced{"Region", "secret"};

    const auto cleanup = complete_cleanup(cleanup_rows(groups, store, referenced));
    const struct {
        const char* name;
        bool in_app_config;
        bool value_matches;
        bool referenced;
        bool safe;
    } cases[] = {
        {"APIURL", false, false, false, false},  // a key differing in case is not the key
        {"ApiUrl", true, true, false, true},     // copied, same value, unused
        {"Empty", true, true, false, true},      // an empty value equal to an empty value
        {"Local", false, false, false, false},   // not copied
        {"NoValue", false, false, false, false},
        {"Region", true, true, true, false},      // still referenced
        {"Secret", true, false, false, false},    // never, whatever else holds
        {"Trailing", true, false, false, false},  // differs by a trailing space
    };
    // Fatal on purpose: the loop uses one index for both lists and would read past the cases if
    // there were more rows.
    ASSERT_EQ(cleanup.rows.size(), std::size(cases));
    for (std::size_t i = 0; i < cleanup.rows.size(); ++i) {
        const auto& row = cleanup.rows[i];
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(row.name, c.name);
        EXPECT_EQ(row.group, "shared");
        EXPECT_EQ(row.group_id, 7u);
        EXPECT_EQ(row.in_app_config, c.in_app_config);
        EXPECT_EQ(row.value_matches, c.value_matches);
        EXPECT_EQ(row.referenced, c.referenced);
        EXPECT_EQ(safe_to_delete(row, cleanup), c.safe);
    }
}

// The candidate passes every check on the row itself, which is asserted first. Each later refusal
// can therefore come only from the state of the scan or the store.
TEST(VariableCleanupRule, NothingIsSafeWithoutACompleteScanAndAReadableStore) {
    const VariableCleanupRow candidate{"shared", 7, "ApiUrl", false, true, true, false};
    VariableCleanup cleanup = complete_cleanup({candidate});
    ASSERT_TRUE(safe_to_delete(candidate, cleanup));

    const struct {
        const char* what;
        bool scan_complete;
        std::optional<std::string> store_problem;
    } cases[] = {
        {"scan incomplete or not run", false, std::nullopt},
        {"store unreadable or not set", true, "App Configuration store 'appcs' could not be read"},
        {"both", false, "No App Configuration store is set on this profile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both fields are overwritten in each pass, so no case inherits from the one before. A
        // selection made earlier is emptied by the same rule that refuses the row.
        cleanup.scan_complete = c.scan_complete;
        cleanup.app_config_problem = c.store_problem;
        EXPECT_FALSE(safe_to_delete(candidate, cleanup));
        EXPECT_TRUE(prune_selection({{7, "ApiUrl"}}, cleanup).empty());
    }
}

// Rows sort by group name and not by id: "Zulu" (1) comes before "alpha" because 'Z' is 0x5A and
// 'a' is 0x61. Two groups sharing the name "alpha" are interleaved by variable name, giving Zed of
// 2, a of 3, then b of 2 and b of 3. A group without variables adds no row.
TEST(VariableCleanupRule, RowsSortByGroupThenNameInByteOrder) {
    const std::vector<VariableGroup> groups{
        {2, "alpha", {GroupVariable{"b", "1", false}, GroupVariable{"Zed", "1", false}}},
        {1, "Zulu", {GroupVariable{"a", "1", false}}},
        {3, "alpha", {GroupVariable{"b", "2", false}, GroupVariable{"a", "1", false}}},
        {4, "empty", {}},
    };
    const auto rows = cleanup_rows(groups, {}, {});
    std::vector<std::pair<std::uint64_t, std::string>> order;
    for (const auto& row : rows)
        order.emplace_back(row.group_id, row.name);
    EXPECT_EQ(order, (std::vector<std::pair<std::uint64_t, std::string>>{
                         {1, "a"}, {2, "Zed"}, {3, "a"}, {2, "b"}, {3, "b"}}));
}

// A selection entry is the pair of group id and name, so "Safe" in group 7 is kept while "Safe" in
// group 9, whose value differs, is dropped. An entry with no row left is dropped too.
TEST(VariableCleanupRule, SelectionKeepsOnlyWhatIsStillSafeAndThere) {
    const auto cleanup = complete_cleanup({
        {"shared", 7, "Safe", false, true, true, false},
        {"shared", 7, "NowReferenced", false, true, true, true},
        {"other", 9, "Safe", false, true, false, false},
    });
    const VariableSelection selected{{7, "Safe"}, {7, "NowReferenced"}, {9, "Safe"}, {8, "Gone"}};
    EXPECT_EQ(prune_selection(selected, cleanup), (VariableSelection{{7, "Safe"}}));
    // A label needs only the row, not its being safe. When the row is gone the group's name is
    // unknown, and the id stands in for it.
    EXPECT_EQ(variable_label(cleanup, {9, "Safe"}), "other / Safe");
    EXPECT_EQ(variable_label(cleanup, {8, "Gone"}), "group 8 / Gone");
}

}  // namespace
}  // namespace zolm::features
