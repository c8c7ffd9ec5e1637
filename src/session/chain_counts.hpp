#pragma once
// How a check writes what it read of a chain's queue counts into the session: merged into what
// the chain held, with the time they were read.

#include <cstdint>
#include <string>

#include "services/chain_poll.hpp"
#include "session/profile_session.hpp"

namespace zolm::session {

// `read` holds the counts of the queues read at `read_at` (Unix seconds). They replace what the
// chain held of those queues; a `complete` read covered the whole chain, and the queues it did not
// bring are dropped.
inline void write_chain_counts(const ProfileSession& session, const std::string& label,
                               const services::TallyMap& read, bool complete,
                               std::uint64_t read_at) {
    session.queue_counts_by_chain.update(
        [&](QueueCountsByChain& all) { services::merge_sweep_counts(all[label], read, complete); });
    if (read.empty()) return;
    session.counts_read_at.update(
        [&](LastCheckedMap& all) { all.insert_or_assign(label, read_at); });
}

}  // namespace zolm::session
