/*
 * Draws a rate history as a span around an inline SVG holding a baseline, a path through the
 * points and a circle on the newest one. Coordinates and texts come from the chain list's pure
 * functions. One trend value feeds both the span's title and the svg's class, so colour and
 * figures agree.
 */
#include "features/chain_list/sparkline.hpp"

#include <fmt/format.h>

#include "features/chain_list/chain_list_state.hpp"

namespace zolm::features {

using ui::el;
using ui::svg_el;

ui::Node Sparkline(const SparklineProps& props) {
    const auto& points = props.points;
    // Returns before any trend or geometry is worked out; the path function would give an empty
    // string for such a history.
    if (points.size() < 2) return ui::placeholder();
    const auto trend = sparkline_trend(points);
    // Also used as the baseline's right end and the circle's cx, because the path puts its newest
    // point at x = 60.
    const std::string width = fmt::format("{}", kSparkWidth);
    // This is the y of rate 0, so the line marks 0 percent.
    const std::string baseline = fmt::format("{}", kSparkBaseline);
    return el("span")
        .cls("chain-sparkline-wrap")
        .attr("title", sparkline_tooltip(points.size(), trend))(
            svg_el("svg")
                .cls(fmt::format("chain-sparkline {}", trend_class(trend.change)))
                .attr("width", width)
                .attr("height", fmt::format("{}", kSparkHeight))
                .attr("viewBox", fmt::format("0 0 {} {}", kSparkWidth, kSparkHeight))
                .attr("preserveAspectRatio", "none")(svg_el("line")
                                                         .attr("x1", "0")
                                                         .attr("y1", baseline)
                                                         .attr("x2", width)
                                                         .attr("y2", baseline)
                                                         .cls("spark-baseline"),
                                                     svg_el("path")
                                                         .attr("d", sparkline_path(points))
                                                         .cls("spark-line")
                                                         .attr("fill", "none"),
                                                     svg_el("circle")
                                                         .attr("cx", width)
                                                         .attr("cy", sparkline_cy(points))
                                                         .attr("r", "1.6")
                                                         .cls("spark-dot")));
}

}  // namespace zolm::features
