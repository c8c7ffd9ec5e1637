#pragma once
// A resource group's cost since the first of the month, from Cost Management's query of the
// group's scope: one small answer with the group's sum, not every usage row of the subscription.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace zolm::azure {

// The sum of one currency's costs.
struct CurrencyCost {
    double total = 0.0;
    std::string currency;

    bool operator==(const CurrencyCost&) const = default;
};

struct MonthToDateCost {
    // The pre-tax cost in the first currency of the answer; 0 in "USD" when it had no cost rows.
    double total = 0.0;
    std::string currency = "USD";
    // The sums in any further currencies, in the order they came: amounts in two currencies are
    // never added up.
    std::vector<CurrencyCost> other_currencies;

    bool operator==(const MonthToDateCost&) const = default;
};

// How many pages of an answer are read; an answer that goes on is a failure, not a partial sum.
inline constexpr int kMaxCostPages = 10;

// Asks for the group's actual pre-tax cost this month, summed with no grouping by date (Azure
// answers one row per currency), through az rest with the query on an inherited pipe, and follows
// the answer's next pages. "az consumption usage list: {}" when az cannot start; az's trimmed
// error text when it fails; "parse: {}" when an answer is not the query's table.
Result<MonthToDateCost> month_to_date_cost(std::string_view subscription,
                                           std::string_view resource_group);

}  // namespace zolm::azure
