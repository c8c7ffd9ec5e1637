#include "services/azure/cost_management.hpp"

#include <algorithm>
#include <charconv>
#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "services/azure/arm.hpp"
#include "services/azure/az_runner.hpp"
#include "services/azure/json_fields.hpp"

namespace zolm::azure {

namespace {

using nlohmann::json;

constexpr std::string_view kApiVersion = "2025-03-01";
// The text of a cost read whose az cannot start, as the views have always shown it.
constexpr std::string_view kPrefix = "az consumption usage list";
constexpr std::string_view kCostColumn = "PreTaxCost";
constexpr std::string_view kCurrencyColumn = "Currency";
constexpr std::string_view kNoCurrency = "USD";

// The actual pre-tax cost since the first of the month, summed, not grouped by day.
constexpr std::string_view kQuery =
    R"({"type":"ActualCost","timeframe":"MonthToDate","dataset":{"granularity":"None",)"
    R"("aggregation":{"totalCost":{"name":"PreTaxCost","function":"Sum"}}}})";

// A cost cell: a number, or a text that is one whole decimal number.
std::optional<double> amount_of(const json& cell) {
    if (cell.is_number()) return cell.get<double>();
    if (!cell.is_string()) return std::nullopt;
    std::string_view digits = cell.get_ref<const std::string&>();
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
        if (digits.starts_with('-')) return std::nullopt;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::size_t> column_named(const json& columns, std::string_view name) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto* column_name = json_string_at(columns[i], {"name"});
        if (column_name && *column_name == name) return i;
    }
    return std::nullopt;
}

// Adds the rows of one page to the sums per currency; the error when the page is not the query's
// table. The columns are found by name: their order is Azure's.
std::optional<std::string> add_rows(const json& page, std::vector<CurrencyCost>& sums) {
    const auto* columns = json_at(page, {"properties", "columns"});
    const auto* rows = json_at(page, {"properties", "rows"});
    if (!columns || !columns->is_array() || !rows || !rows->is_array()) {
        return "parse: the answer holds no table of columns and rows";
    }
    if (rows->empty()) return std::nullopt;
    const auto cost_at = column_named(*columns, kCostColumn);
    if (!cost_at) return fmt::format("parse: the answer has no {} column", kCostColumn);
    const auto currency_at = column_named(*columns, kCurrencyColumn);
    for (const auto& row : *rows) {
        const auto amount =
            row.is_array() && *cost_at < row.size() ? amount_of(row[*cost_at]) : std::nullopt;
        if (!amount) return fmt::format("parse: a row of the answer has no {} amount", kCostColumn);
        std::string currency(kNoCurrency);
        if (currency_at && *currency_at < row.size()) {
            const json& cell = row[*currency_at];
            if (cell.is_string() && !cell.get_ref<const std::string&>().empty()) {
                currency = cell.get<std::string>();
            }
        }
        const auto sum = std::find_if(sums.begin(), sums.end(), [&](const CurrencyCost& s) {
            return s.currency == currency;
        });
        if (sum == sums.end()) {
            sums.push_back({*amount, std::move(currency)});
        } else {
            sum->total += *amount;
        }
    }
    return std::nullopt;
}

MonthToDateCost cost_of(std::vector<CurrencyCost> sums) {
    MonthToDateCost cost;
    if (sums.empty()) return cost;
    cost.total = sums.front().total;
    cost.currency = std::move(sums.front().currency);
    cost.other_currencies.assign(std::make_move_iterator(sums.begin() + 1),
                                 std::make_move_iterator(sums.end()));
    return cost;
}

}  // namespace

Result<MonthToDateCost> month_to_date_cost(std::string_view subscription,
                                           std::string_view resource_group) {
    std::string url = fmt::format(
        "{}/subscriptions/{}/resourceGroups/{}/providers/Microsoft.CostManagement/query"
        "?api-version={}",
        kArmEndpoint, seg(subscription), seg(resource_group), kApiVersion);
    std::vector<CurrencyCost> sums;
    for (int page = 0; page < kMaxCostPages; ++page) {
        // The next page is asked with the same query.
        auto text =
            run_az_text({"rest", "--method", "POST", "--url", url, "--output", "json"}, kPrefix,
                        Stderr::Trimmed, AzFileArgument{"--body", std::string(kQuery)});
        if (!text) return Error{text.error()};
        auto answer = parse_az_json(text.value());
        if (!answer) return Error{answer.error()};
        if (auto failed = add_rows(answer.value(), sums)) return Error{std::move(*failed)};

        const auto* next = json_string_at(answer.value(), {"properties", "nextLink"});
        if (!next || next->empty()) return cost_of(std::move(sums));
        // Only a page of Resource Manager is asked for: az signs in to what it is sent to.
        if (!next->starts_with(fmt::format("{}/", kArmEndpoint))) {
            return Error{"parse: the answer's next page is not an Azure Resource Manager address"};
        }
        url = *next;
    }
    return Error{
        fmt::format("The cost query answered more than {} pages; the month's cost was not summed.",
                    kMaxCostPages)};
}

}  // namespace zolm::azure
