#pragma once
// Chain discovery of a deployed Logic App (Standard) site, and the site's chain cache.
//
// Discovery lists the site's workflows, scans each definition, resolves queue names written as
// app-setting references, adds the hand-written links of the site's workspace, builds the graph
// and cuts it into chains. The cache folder of a site keeps the finished result ("_chains.json",
// "_unlinked.json", read as one pair and returned until cleared; a pair that is not one
// discovery's is no result) and every fetched definition (reused for an hour, in
// the folder "definitions", so that no workflow name can ever land on a result file).
//
// Every folder and file name built from profile or Azure text is one plain path component; a
// name that is not gets no file at all. Blocking: callers run these on the blocking pool.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "graph/chains.hpp"
#include "graph/workflow_scan.hpp"
#include "records/chain_records.hpp"
#include "services/azure/app_settings.hpp"

namespace zolm::services {

struct RemoteChains {
    std::vector<records::ChainDetail> chains;         // chains of two or more workflows
    std::vector<records::UnlinkedWorkflow> unlinked;  // workflows outside every such chain

    bool operator==(const RemoteChains&) const = default;
};

inline constexpr std::string_view kChainsFile = "_chains.json";
inline constexpr std::string_view kUnlinkedFile = "_unlinked.json";
inline constexpr std::string_view kDefinitionsFolder = "definitions";

// $ZOLM_MONITOR_HOME when set (as it is), else the local cache root.
std::filesystem::path chain_cache_root();

// The site's folder "{subscription}_{app_name}" below the root, created with its missing
// ancestors (a failure is ignored). None, and nothing created, when either name is not a plain
// path component (a separator, ".", "..", NUL or a control character); an empty name is allowed.
std::optional<std::filesystem::path> cache_dir(std::string_view subscription,
                                               std::string_view app_name);

// Deletes "_chains.json" and "_unlinked.json" of the site; the definitions stay. Errors ignored.
void clear_chain_cache(std::string_view subscription, std::string_view app_name);

// Deletes the site's cache folder with everything in it. Errors ignored.
void clear_cache_dir(std::string_view subscription, std::string_view app_name);

// `local_dir` is the profile's workspace folder, empty when it has none. `now` decides whether a
// cached definition is still young enough (at most 3600 seconds old).
Result<RemoteChains> discover_remote_chains(std::string_view subscription,
                                            std::string_view resource_group,
                                            std::string_view app_name, std::string_view local_dir,
                                            std::filesystem::file_time_type now);
Result<RemoteChains> discover_remote_chains(std::string_view subscription,
                                            std::string_view resource_group,
                                            std::string_view app_name, std::string_view local_dir);

// --- the steps of discovery ---

// The queue named by a Service Bus trigger's default name
// "When_messages_are_available_in_<queue>[_(peek-lock)|_(receive-and-delete)]".
std::optional<std::string> queue_from_trigger_name(std::string_view trigger_name);
std::vector<chain::EndpointRef> queue_triggers_from_names(
    const std::vector<std::string>& trigger_names);

// Each endpoint as "kind:detail".
std::vector<std::string> format_endpoints(const std::vector<chain::EndpointRef>& endpoints);

// "  {name} → triggers:[...] sends:[...]" per summary.
std::vector<std::string> format_workflow_graph_lines(
    const std::vector<chain::WorkflowSummary>& summaries);

// True for a text that can be a Service Bus entity name: 1 to 260 characters of ASCII letters,
// digits, ".", "-", "_" and "/", beginning and ending with a letter or digit. Only such setting
// values replace a queue reference: anything else (a connection string, a key, a Key Vault
// reference) would otherwise be copied into the chain cache and the error texts.
bool looks_like_entity_name(std::string_view value);

// Replaces each trigger and send detail written as "@{appsetting('X')}", "@appsetting('X')" or
// their double-quoted forms by the value of setting X, when the map has X and the value looks
// like an entity name; everything else stays as written.
void resolve_app_setting_references(std::vector<chain::WorkflowSummary>& summaries,
                                    const azure::SettingMap& settings);

// The workspace whose hand-written links the site uses: the made-up "/remote/{subscription}/{app}"
// without a local folder (none when either name is not a plain path component), else the local
// folder's "logic_apps" or "logic-apps" when present, else the folder itself.
std::optional<std::filesystem::path> links_workspace(std::string_view subscription,
                                                     std::string_view app_name,
                                                     std::string_view local_dir);

// The report of failed fetches: "Errors:" and per distinct first line of the reason its count,
// the line and up to three names.
std::string failure_report(const std::vector<std::pair<std::string, std::string>>& failures);

std::vector<chain::DiscoveredChain> linked_chains(
    const std::vector<chain::DiscoveredChain>& chains);

}  // namespace zolm::services
