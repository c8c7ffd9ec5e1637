#pragma once
// One chain: its header with figures and check controls, the trigger panel of a chosen step, the
// Workflows tab (steps, runs, the actions of a run) and the Queues tab. The main screen keys it by
// the chain's label, so another chain gets a fresh view and the tasks of this one end with it.

#include "records/chain_records.hpp"
#include "session/profile_session.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct ChainDetailViewProps {
    session::ProfileSession session;
    records::ChainDetail chain;

    bool operator==(const ChainDetailViewProps&) const = default;
};

ui::Node ChainDetailView(const ChainDetailViewProps& props);

}  // namespace zolm::features
