#pragma once
// The chains of the chain list's benchmarks: each with three steps and a queue, checked, with a
// health entry (every seventh with a dead letter) and 30 history points.

#include <cstdint>
#include <string>

#include "session/profile_session.hpp"

namespace zolm::bench {

struct ChainSite {
    session::ChainList chains;
    session::ChainHealthMap health;
    session::LastCheckedMap checked;
    session::HealthHistoryMap history;
};

inline ChainSite make_chain_site(int count) {
    constexpr int kPoints = 30;
    ChainSite site;
    for (int i = 0; i < count; ++i) {
        const std::string label = "orders-" + std::to_string(i) + "-wf";
        records::ChainDetail chain{label, {}, {"queue-" + std::to_string(i)}, {}};
        for (int s = 0; s < 3; ++s)
            chain.steps.push_back({label + "-step" + std::to_string(s), "servicebus",
                                   "Service Bus queue-" + std::to_string(i)});
        site.chains.push_back(std::move(chain));
        site.health[label] = {90.0 + i % 10, i % 7 == 0 ? 1 : 0, 0, 0};
        site.checked[label] = 1'700'000'000u + static_cast<std::uint64_t>(i);
        auto& points = site.history[label];
        for (int p = 0; p < kPoints; ++p)
            points.push_back({static_cast<std::uint64_t>(p), 80.0 + (i + p) % 20, 0, 0, 0});
    }
    return site;
}

}  // namespace zolm::bench
