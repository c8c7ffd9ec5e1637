#pragma once
// One chain: its steps, runs, queues and actions. The main screen mounts it; what it shows is still
// to come.

#include <string>
#include <vector>

#include "records/chain_records.hpp"
#include "session/profile_session.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct ChainDetailViewProps {
    session::ProfileSession session;
    records::ChainDetail chain;
    // The workflow of every step of every chain, duplicates kept.
    std::vector<std::string> chain_workflows;

    bool operator==(const ChainDetailViewProps&) const = default;
};

ui::Node ChainDetailView(const ChainDetailViewProps& props);

}  // namespace zolm::features
