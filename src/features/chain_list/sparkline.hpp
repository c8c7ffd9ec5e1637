#pragma once
// A chain's success-rate history as a small inline chart: the line from oldest to newest, a
// dashed baseline, a dot on the newest point, coloured by the trend, with the figures in its
// tooltip.

#include <vector>

#include "records/chain_health.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct SparklineProps {
    std::vector<records::HealthPoint> points;  // oldest first

    bool operator==(const SparklineProps&) const = default;
};

// Nothing below 2 points.
ui::Node Sparkline(const SparklineProps& props);

}  // namespace zolm::features
