#pragma once
// What the views of one profile window share: the profile, its data folder and the signals that
// hold the profile's chains, their names, health, runs, queue counts and history. The main screen
// creates the signals; every view receives the session as one prop and reads or writes what it
// needs. Copies share the values (signals are handles).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/az_config.hpp"
#include "records/chain_health.hpp"
#include "records/chain_records.hpp"
#include "services/azure/eventgrid.hpp"
#include "services/azure/workflows.hpp"
#include "services/run_digest.hpp"
#include "ui/keyed_signal.hpp"
#include "ui/reactive.hpp"

namespace zolm::session {

using ChainList = std::vector<records::ChainDetail>;
// By chain label.
using ChainNames = std::map<std::string, std::string>;
using ChainHealthMap = std::map<std::string, records::ChainHealth>;
using LastCheckedMap = std::map<std::string, std::uint64_t>;
using HealthHistoryMap = std::map<std::string, std::vector<records::HealthPoint>>;
// Chain label -> workflow name -> its recent runs, newest first.
using RunsByChain = std::map<std::string, std::map<std::string, std::vector<azure::WorkflowRun>>>;
// Chain label -> the digest of each workflow read: of its runs in RunsByChain, or of none when the
// read found none (see chain_runs.hpp).
using RunDigestsByChain = std::map<std::string, services::WorkflowDigests>;
// Queue name -> (active, dead-letter) message counts.
using QueueCounts = std::map<std::string, std::pair<std::int64_t, std::int64_t>>;
// Queue name -> the error text of its last failed count read.
using QueueErrors = std::map<std::string, std::string>;
// Chain label -> its queue counts.
using QueueCountsByChain = std::map<std::string, QueueCounts>;
// Queue name -> the Event Grid subscription that feeds it.
using EventGridLinks = std::map<std::string, azure::EventGridLink>;
// (chains finished, chains in the sweep).
using CheckProgress = std::pair<std::size_t, std::size_t>;

// What every view shows in place of the chains while they are being discovered.
inline constexpr const char* kFetchingChainsText = "Fetching workflow definitions from Azure...";

struct ProfileSession {
    records::AzConfig config;
    // The profile's data folder; empty when its names cannot form one (nothing is read or
    // written then).
    std::string profile_dir;

    ui::Signal<ChainList> chains;
    // True while the chains are being discovered (from the screen's first render on): an empty
    // list is not known to be empty then.
    ui::Signal<bool> chains_loading;
    ui::Signal<std::optional<std::string>> selected_chain;  // its label
    ui::Signal<ChainNames> chain_names;
    // Keyed, so that a view keeping something per chain learns which chains a write changed.
    ui::KeyedSignal<std::string, records::ChainHealth> chain_health;
    ui::Signal<RunsByChain> runs_by_chain;
    // Always what runs_by_chain holds, digested: written with it (session/chain_runs.hpp), with a
    // digest of none for a workflow whose read found no runs.
    ui::Signal<RunDigestsByChain> run_digests;
    ui::Signal<QueueCountsByChain> queue_counts_by_chain;
    // Chain label -> when counts of its queues were last read (Unix seconds).
    ui::Signal<LastCheckedMap> counts_read_at;
    ui::Signal<LastCheckedMap> last_checked;
    ui::KeyedSignal<std::string, std::vector<records::HealthPoint>> health_history;
    ui::Signal<std::optional<std::string>> site_location;    // the Logic App site's Azure region
    ui::Signal<std::optional<std::string>> found_namespace;  // the Service Bus namespace found
    // True once the look-up has answered that the profile has no Service Bus namespace at all
    // (none configured, none in the resource group): its queues cannot be read, which is no
    // failure of a check. False while looking, after a failed look-up, or with a namespace.
    ui::Signal<bool> no_namespace_found;
    ui::Signal<EventGridLinks> eventgrid_links;
    ui::Signal<std::uint32_t> run_depth;  // recent runs read per workflow
    ui::Signal<bool> check_running;       // a chain-wide check is under way
    ui::Signal<CheckProgress> check_progress;
    // The window root's theme flag.
    ui::Signal<bool> light_theme;

    bool operator==(const ProfileSession&) const = default;
};

}  // namespace zolm::session
