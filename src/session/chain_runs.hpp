#pragma once
// The one way to change what the session holds of a chain's runs: its digest is worked out from
// the entry as changed and written with it, so the two never disagree. A chain's entry is changed
// in place (`update_chain_runs`), or many chains' entries are replaced at once by runs whose
// digest was worked out beside them off the UI thread (`replace_chain_runs`).

#include <string>
#include <utility>
#include <vector>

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

// What a replacement took out of the session, for the caller to free where it likes: tens of
// thousands of runs, written by other threads, take the UI thread longer to free than a frame.
struct ReplacedRuns {
    std::vector<RunsByChain::mapped_type> runs;
    std::vector<services::WorkflowDigests> digests;
};

class DigestedRuns;
using ChainReplacements = std::vector<std::pair<std::string, DigestedRuns>>;

// Replaces the entries of many chains (label, new runs), one update of each map.
ReplacedRuns replace_chain_runs(const ProfileSession& session, ChainReplacements chains);

// A chain's runs with their digest, worked out from them when made: made where there is time (a
// blocking job), moved into the session whole.
class DigestedRuns {
  public:
    explicit DigestedRuns(RunsByChain::mapped_type runs)
        : runs_(std::move(runs)), digest_(services::digest_workflows(runs_)) {}

  private:
    friend ReplacedRuns replace_chain_runs(const ProfileSession&, ChainReplacements);
    RunsByChain::mapped_type runs_;
    services::WorkflowDigests digest_;
};

inline ReplacedRuns replace_chain_runs(const ProfileSession& session, ChainReplacements chains) {
    ReplacedRuns replaced;
    replaced.runs.reserve(chains.size());
    replaced.digests.reserve(chains.size());
    session.runs_by_chain.update([&](RunsByChain& all) {
        for (auto& [label, fresh] : chains)
            replaced.runs.push_back(std::exchange(all[label], std::move(fresh.runs_)));
    });
    session.run_digests.update([&](RunDigestsByChain& all) {
        for (auto& [label, fresh] : chains)
            replaced.digests.push_back(std::exchange(all[label], std::move(fresh.digest_)));
    });
    return replaced;
}

}  // namespace zolm::session
