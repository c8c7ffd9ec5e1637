/*
 * Turns costs, stream ends and kept lines into display text and trims the line queue, working on
 * plain values without touching a signal.
 */
#include "features/observability/observability_state.hpp"

#include <iterator>
#include <utility>

#include <fmt/format.h>

namespace zolm::features {

std::string month_cost_text(const azure::MonthToDateCost& cost) {
    std::string text = fmt::format("{:.2f} {}", cost.total, cost.currency);
    for (const auto& other : cost.other_currencies)
        text += fmt::format(" + {:.2f} {}", other.total, other.currency);
    return text;
}

void keep_newest_lines(std::deque<std::string>& kept, std::vector<std::string> incoming,
                       std::size_t limit) {
    for (auto& line : incoming)
        kept.push_back(std::move(line));
    // With a limit of 500, 498 kept lines and 5 new ones make 503, so the 3 oldest go.
    while (kept.size() > limit)
        kept.pop_front();
}

std::optional<std::string> tail_failure_text(const services::StreamEnd& end) {
    // `killed` counts whatever the exit code is, so a tail we ended reports no failure.
    if (end.killed || end.exit_code == 0) return std::nullopt;
    // A negative code is reported as a signal, without its number.
    std::string text = end.exit_code < 0
                           ? std::string("The log tail was ended by a signal")
                           : fmt::format("The log tail ended with exit code {}", end.exit_code);
    if (end.error_tail.empty()) return text + " and wrote nothing to its error stream.";
    text += ":";
    for (const auto& line : end.error_tail)
        text += "\n" + line;
    return text;
}

std::string log_pane_text(const std::deque<std::string>& lines, bool tailing) {
    if (lines.empty()) {
        return tailing ? "Waiting for log output…"
                       : "Pick a Function App above to start tailing its logs.";
    }
    // The first line goes in alone so that breaks fall only between lines; the check above
    // guarantees that it exists.
    std::string text = lines.front();
    for (auto it = std::next(lines.begin()); it != lines.end(); ++it)
        text += "\n" + *it;
    return text;
}

}  // namespace zolm::features
