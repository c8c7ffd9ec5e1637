#pragma once
// The Home tab's sections, each rendered in a file of its own from one HomeView: the header with the
// poll bar and its notices (home_header.cpp), the four cards (home_cards.cpp), the indicator
// tiles (home_tiles.cpp) and the run-log console (home_console.cpp). Internal to the view.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "features/home/home_files.hpp"
#include "features/home/home_overview_load.hpp"
#include "features/home/home_panel.hpp"
#include "features/home/home_poll.hpp"
#include "features/home/home_run_log.hpp"
#include "features/home/home_state.hpp"
#include "ui/node.hpp"
#include "ui/reactive.hpp"

namespace zolm::features {

// Everything one render works from: the panel's signals, the files as read, and what the
// sections show, derived once from the session's maps.
struct HomeView {
    const HomePanelProps& props;
    const session::ProfileSession& s;
    LocalClock clock;
    HomePollSignals poll;
    HomeOverviewSignals overview;
    HomeConsoleSignals console;
    ui::Signal<int> window_days;
    ui::Signal<std::set<std::string>> expanded;
    const HomeFiles& files;
    const session::ChainNames& names;
    // The health in use (the session's, or the cached one until a check or sweep fills it) and
    // the newest check time of it.
    const session::ChainHealthMap& health;
    std::uint64_t newest_check = 0;

    std::vector<FailingRow> failing;
    std::vector<LiveRun> live;
    std::vector<DeadLetterRow> dead_letters;
    std::vector<services::Regression> regressions;
    HeldRuns held;                     // the runs read, the stuck ones and the newest read
    std::size_t chains_with_runs = 0;  // chains with a digest
    std::uint64_t newest_counts_read = 0;
};

ui::Node home_header(const HomeView& v);
// The sweep's failures: its class with what to do, or its first error lines.
ui::Node home_notices(const HomeView& v);
// What the overview load could not read, one line each.
ui::Node home_overview_errors(const HomeView& v);

ui::Node home_failing_card(const HomeView& v);
ui::Node home_running_card(const HomeView& v);
ui::Node home_dead_letter_card(const HomeView& v);
ui::Node home_regression_card(const HomeView& v);

ui::Node home_indicator_tiles(const HomeView& v);

ui::Node home_console_card(const HomeView& v);

// A card's table head, one cell a column.
ui::Node home_table_head(std::vector<std::string> cells);

}  // namespace zolm::features
