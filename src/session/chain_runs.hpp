#pragma once
// The one way to change what the session holds of a chain's runs: each workflow's digest is worked
// out from its runs as read and written with them, so the two never disagree. What a read of some
// of a chain's workflows brought is merged into its entry (`write_chain_reads`), or many chains'
// entries are replaced at once by runs whose digest was worked out beside them off the UI thread
// (`replace_chain_runs`). A digest judges its runs at the time they were read, so a workflow
// that was not read again keeps the digest of its last read. A read that found no runs leaves no
// entry in the runs but a digest of none, with the time of that read: it was a read all the same.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "services/chain_poll.hpp"
#include "services/run_digest.hpp"
#include "session/profile_session.hpp"

namespace zolm::session {

// `read` holds the runs of the workflows read, each read at its time in `read_at`. They replace
// what the chain held of those workflows (a workflow read without runs has no entry in the runs,
// and a digest of none); a `complete` read covered the whole chain, and the workflows it did not
// bring are dropped.
inline void write_chain_reads(const ProfileSession& session, const std::string& label,
                              services::RunsMap read, const services::ReadTimes& read_at,
                              bool complete) {
    auto fresh = services::digest_workflows(read, read_at);
    session.runs_by_chain.update([&](RunsByChain& all) {
        services::merge_sweep_runs(all[label], std::move(read), complete);
    });
    session.run_digests.update([&](RunDigestsByChain& all) {
        auto& digests = all[label];
        if (complete) digests.clear();
        for (auto& [workflow, digest] : fresh)
            digests.insert_or_assign(workflow, std::move(digest));
    });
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
// blocking job), moved into the session whole. A workflow read without runs keeps its digest and
// has no entry in the runs.
class DigestedRuns {
  public:
    DigestedRuns(RunsByChain::mapped_type runs, const services::ReadTimes& read_at)
        : runs_(std::move(runs)), digest_(services::digest_workflows(runs_, read_at)) {
        std::erase_if(runs_, [](const auto& entry) { return entry.second.empty(); });
    }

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
