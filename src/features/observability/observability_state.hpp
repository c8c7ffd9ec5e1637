#pragma once
// The observability view's state as plain values: the cost text, the kept lines of the log tail
// and what a tail that ended by itself has to say.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "services/azure/cost_management.hpp"
#include "services/child_process.hpp"

namespace zolm::features {

// The log pane keeps the newest lines only, so a tail running for days uses bounded memory.
inline constexpr std::size_t kTailKeptLines = 500;

// "1234.50 EUR": two decimals, a blank, the currency; the sum of each further currency follows
// after " + ".
std::string month_cost_text(const azure::MonthToDateCost& cost);

// Appends the lines, then drops the oldest beyond `limit`.
void keep_newest_lines(std::deque<std::string>& kept, std::vector<std::string> incoming,
                       std::size_t limit = kTailKeptLines);

// The error a tail that ended by itself shows: none for a clean exit or a kill of ours; otherwise
// the exit and the last lines the tool wrote to its error stream.
std::optional<std::string> tail_failure_text(const services::StreamEnd& end);

// The pane's text: the kept lines, or what to wait for.
std::string log_pane_text(const std::deque<std::string>& lines, bool tailing);

}  // namespace zolm::features
