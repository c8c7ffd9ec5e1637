// Re-render and diff of a keyed list of 1,000 rows: after one row changes, and after a reversal.
// The edit batch's size is reported with each.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "ui/hooks.hpp"
#include "ui/node.hpp"
#include "ui/testing/test_host.hpp"

namespace {

using namespace zolm::ui;

struct Row {
    std::string name;
    int runs = 0;
    bool operator==(const Row&) const = default;
};

Node RowView(const Row& row) {
    return el("tr").cls("chain-item")(el("td")(text(row.name)),
                                      el("td")(text(std::to_string(row.runs))));
}

Signal<std::vector<Row>> g_rows;

Node Table(const std::monostate&) {
    auto rows = use_signal_with<std::vector<Row>>([] {
        std::vector<Row> v;
        for (int i = 0; i < 1000; ++i)
            v.push_back({"wf-orders-" + std::to_string(i), i});
        return v;
    });
    g_rows = rows;
    std::vector<Node> children;
    children.reserve(rows.get().size());
    for (const auto& row : rows.get())
        children.push_back(component(RowView, row).key(row.name));
    return el("table")(el("tbody")(std::move(children)));
}

void BM_OneRowChanges(benchmark::State& state) {
    testing::TestHost host([] { return component(Table, std::monostate{}); });
    int n = 0;
    for (auto _ : state) {
        g_rows.update([&](auto& rows) { rows[500].runs = ++n; });
        host.run_ready();
    }
    state.counters["batch_bytes"] = static_cast<double>(host.batch_log().back().size());
}
BENCHMARK(BM_OneRowChanges)->Unit(benchmark::kMicrosecond);

void BM_Reversal(benchmark::State& state) {
    testing::TestHost host([] { return component(Table, std::monostate{}); });
    for (auto _ : state) {
        g_rows.update([](auto& rows) { std::reverse(rows.begin(), rows.end()); });
        host.run_ready();
    }
    state.counters["batch_bytes"] = static_cast<double>(host.batch_log().back().size());
}
BENCHMARK(BM_Reversal)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
