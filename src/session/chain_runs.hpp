#pragma once
// The one way to change what the session holds of a chain's runs: its digest is worked out from
// the entry as changed and written with it, so the two never disagree.

#include <string>
#include <utility>

#include "services/run_digest.hpp"
#include "session/profile_session.hpp"

namespace zolm::session {

// `change` gets the chain's entry (workflow -> runs) in place.
template <class F>
void update_chain_runs(const ProfileSession& session, const std::string& label, F&& change) {
    services::WorkflowDigests digest;
    session.runs_by_chain.update([&](RunsByChain& all) {
        auto& entry = all[label];
        change(entry);
        digest = services::digest_workflows(entry);
    });
    session.run_digests.update(
        [&](RunDigestsByChain& all) { all.insert_or_assign(label, std::move(digest)); });
}

}  // namespace zolm::session
