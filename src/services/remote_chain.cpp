/*
 * Finds the chains of workflows in one Logic App and keeps the result on disk.
 * discover_remote_chains returns a stored result if there is one; otherwise it lists the
 * workflows, gets each definition from the cache or the service, or falls back to trigger names,
 * resolves setting references and builds the graph together with the workspace's link lines.
 * Chains of two or more steps become records and single steps become unlinked workflows. The two
 * result files are tied together by a stamp, and the cache folder's name is checked before use.
 */
#include "services/remote_chain.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "base/fnv1a.hpp"
#include "base/text.hpp"
#include "graph/link_kind.hpp"
#include "graph/links_file.hpp"
#include "graph/workflow_graph.hpp"
#include "records/activity_log.hpp"
#include "records/data_folders.hpp"
#include "records/document_file.hpp"
#include "services/azure/workflows.hpp"

namespace zolm::services {

namespace fs = std::filesystem;
using chain::DiscoveredChain;
using chain::EndpointRef;
using chain::WorkflowSummary;

namespace {

// Limits the age of single cached definitions only; a stored result has no age limit and stays
// until it is cleared or replaced.
constexpr auto kDefinitionMaxAge = std::chrono::seconds(3600);
constexpr std::string_view kTriggerNamePrefix = "When_messages_are_available_in_";
constexpr std::string_view kPeekLockSuffix = "_(peek-lock)";
constexpr std::string_view kReceiveAndDeleteSuffix = "_(receive-and-delete)";

// Empty names are allowed (they only leave nothing beside the "_"); anything else must stay one
// folder below the root.
bool usable_name_part(std::string_view part) {
    return part.empty() || records::is_safe_path_component(part);
}

std::optional<std::string> site_folder_name(std::string_view subscription,
                                            std::string_view app_name) {
    // Each part is checked before joining: "sub1" and "orders" give "sub1_orders", while a part
    // that is not a plain folder name gives none, and the site then has no cache.
    if (!usable_name_part(subscription) || !usable_name_part(app_name)) return std::nullopt;
    return fmt::format("{}_{}", subscription, app_name);
}

// The folder without creating it.
std::optional<fs::path> site_folder(std::string_view subscription, std::string_view app_name) {
    const auto name = site_folder_name(subscription, app_name);
    if (!name) return std::nullopt;
    return chain_cache_root() / *name;
}

// The stamp "_chains.json" carries of the "_unlinked.json" text written with it.
std::string unlinked_stamp(std::string_view unlinked_text) {
    // Padded to 16 hex digits, so a hash of 255 is written as "00000000000000ff".
    return fmt::format("{:016x}", fnv1a_64(unlinked_text));
}

// The stored result when both files read and come from one discovery. A discovery that found no
// chain found no unlinked workflow either; otherwise each chain carries the stamp of the unlinked
// text it was written with. Anything else (a discovery killed between its two writes, two
// discoveries writing at once, a file an older copy wrote) counts as no result.
std::optional<RemoteChains> read_cached_result(const fs::path& folder) {
    const auto chains_text = records::read_text_file(folder / kChainsFile);
    const auto unlinked_text = records::read_text_file(folder / kUnlinkedFile);
    if (!chains_text || !unlinked_text) return std::nullopt;
    auto chains = records::deserialize_chain_detail_list(*chains_text);
    auto unlinked = records::deserialize_unlinked_workflow_list(*unlinked_text);
    if (!chains || !unlinked) return std::nullopt;
    // Computed from the file's text as read, not from the parsed list, because write_result
    // stamped exactly that text.
    const std::string stamp = unlinked_stamp(*unlinked_text);
    // An empty chain list carries no stamp to compare, so it is accepted only beside an empty
    // unlinked list.
    if (chains->empty() && !unlinked->empty()) return std::nullopt;
    RemoteChains out{{}, std::move(unlinked).value()};
    for (auto& chain : chains.value()) {
        // One chain with another stamp discards the whole result, and discovery runs again.
        if (chain.unlinked_stamp != stamp) return std::nullopt;
        // Moves only the ChainDetail part into the result; the stamp is of no use after the
        // comparison.
        out.chains.push_back(std::move(static_cast<records::ChainDetail&>(chain)));
    }
    return out;
}

void write_result(const fs::path& folder, const RemoteChains& result) {
    // The unlinked list must be serialized first, since every chain record carries the stamp of
    // that text. If only the new chains file gets written, its stamps do not fit an older unlinked
    // file with different text, and the next read rejects the pair.
    std::string unlinked;
    records::serialize_unlinked_workflow_list(unlinked, result.unlinked);
    std::string chains;
    records::serialize_chain_detail_list(chains, result.chains, unlinked_stamp(unlinked));
    zolm::replace_file(folder / kChainsFile, chains);
    zolm::replace_file(folder / kUnlinkedFile, unlinked);
}

// The cached definition when it is at most an hour old (a time in the future counts as fresh).
std::optional<nlohmann::json> fresh_definition(const fs::path& file, fs::file_time_type now) {
    std::error_code ec;
    const auto modified = fs::last_write_time(file, ec);
    // A missing file ends here through ec. An age of exactly 3600 seconds still counts as fresh.
    if (ec || now - modified > kDefinitionMaxAge) return std::nullopt;
    const auto text = records::read_text_file(file);
    if (!text) return std::nullopt;
    // Without exceptions, broken JSON comes back as a discarded value; the caller then fetches the
    // definition again.
    auto value = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

void store_definition(const fs::path& file, const nlohmann::json& value) {
    try {
        // Written compactly, with invalid UTF-8 replaced instead of raising an exception.
        zolm::replace_file(file,
                           value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    } catch (const nlohmann::json::exception&) {
        // A value that cannot be written is simply not cached.
    }
}

std::string trigger_info(const WorkflowSummary& summary) {
    return fmt::format("{}", fmt::join(format_endpoints(summary.triggers), ", "));
}

// Trigger info of the first summary of each name.
std::map<std::string, std::string, std::less<>> trigger_infos(
    const std::vector<WorkflowSummary>& summaries) {
    std::map<std::string, std::string, std::less<>> infos;
    for (const auto& summary : summaries)
        infos.try_emplace(summary.name, trigger_info(summary));
    return infos;
}

// The transparent comparison of std::less<> lets find take the string_view without building a
// string. An unknown name gives an empty text.
std::string info_of(const std::map<std::string, std::string, std::less<>>& infos,
                    std::string_view name) {
    const auto it = infos.find(name);
    return it == infos.end() ? std::string() : it->second;
}

void print_links_notice(std::string_view text) {
    // The whole line is built first and handed to stderr in one call, which leaves standard output
    // to the program's results.
    const std::string line = fmt::format("[zolm-chain links] {}\n", text);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// The setting name of a reference "prefix NAME suffix" in one of the four written forms.
struct ReferenceForm {
    std::string_view prefix;
    std::string_view suffix;
};
// No prefix here is the beginning of another, so a text matches one form at most and their order
// does not matter.
constexpr std::array<ReferenceForm, 4> kReferenceForms{{
    {"@{appsetting('", "')}"},
    {"@appsetting('", "')"},
    {"@{appsetting(\"", "\")}"},
    {"@appsetting(\"", "\")"},
}};

// Replaces the detail in place when it is one whole reference; a reference inside a longer text is
// left alone.
void resolve_detail(std::string& detail, const azure::SettingMap& settings) {
    for (const auto& form : kReferenceForms) {
        // The length is tested first because prefix and suffix could share a character:
        // "@appsetting(')" has 14 characters, its one quote would serve both, and the count 14 -
        // 13 - 2 below would wrap around.
        if (detail.size() < form.prefix.size() + form.suffix.size() ||
            !detail.starts_with(form.prefix) || !detail.ends_with(form.suffix)) {
            continue;
        }
        // For "@appsetting('IN')", 17 characters long, this takes 17 - 13 - 2 = 2 characters from
        // position 13, which is "IN".
        const std::string name = detail.substr(
            form.prefix.size(), detail.size() - form.prefix.size() - form.suffix.size());
        const auto it = settings.find(name);
        if (it == settings.end()) continue;
        // A value that cannot be a queue name (a secret stored under the name, most likely)
        // leaves the reference as written; its value goes nowhere.
        if (looks_like_entity_name(it->second)) detail = it->second;
        return;
    }
}

using TriggerInfos = std::map<std::string, std::string, std::less<>>;

std::vector<records::UnlinkedWorkflow> unlinked_workflows(
    const std::vector<DiscoveredChain>& chains, const TriggerInfos& infos) {
    std::vector<records::UnlinkedWorkflow> unlinked;
    for (const auto& found : chains) {
        // A chain of one step is a workflow that nothing was linked to. linked_chains takes the
        // chains with two or more steps, so no chain lands in both lists.
        if (found.steps.size() != 1) continue;
        const auto& name = found.steps.front().workflow;
        unlinked.push_back({name, info_of(infos, name)});
    }
    return unlinked;
}

// Fills `queues` as a second result while it copies the steps; the set keeps a queue once even
// when several steps use it.
std::vector<records::StepDetail> step_details(const std::vector<chain::ChainStep>& steps,
                                              std::set<std::string>& queues,
                                              const TriggerInfos& infos) {
    std::vector<records::StepDetail> details;
    details.reserve(steps.size());
    for (const auto& step : steps) {
        details.push_back({step.workflow, step.via, info_of(infos, step.workflow)});
        if (const auto queue = chain::link_queue(step.via)) queues.emplace(*queue);
    }
    return details;
}

records::ChainDetail chain_record(const DiscoveredChain& found, const TriggerInfos& infos) {
    std::set<std::string> queues;
    records::ChainDetail record;
    record.steps = step_details(found.steps, queues, infos);
    // Coming from a set, the queue names are sorted and free of duplicates, whatever the order of
    // the steps.
    record.queues.assign(queues.begin(), queues.end());
    // The first step's workflow names the chain; the empty case only guards front(), as discovery
    // passes chains of at least two steps.
    record.label = found.steps.empty() ? std::string() : found.steps.front().workflow;
    record.parallel_entries = found.feeders;
    return record;
}

}  // namespace

fs::path chain_cache_root() {
    // The variable is read at each call and, when set, replaces the usual cache root for reading,
    // writing and deleting alike.
    if (const char* home = std::getenv("ZOLM_MONITOR_HOME")) return fs::path(home);
    return records::local_cache_root();
}

std::optional<fs::path> cache_dir(std::string_view subscription, std::string_view app_name) {
    auto folder = site_folder(subscription, app_name);
    if (!folder) return std::nullopt;
    std::error_code ec;
    // An error is dropped and the path returned all the same, so none means an unusable name and
    // not a folder that could not be created.
    fs::create_directories(*folder, ec);
    return folder;
}

// Removes only the two result files. The cached definitions stay, so the next discovery builds the
// chains anew but fetches only definitions that are missing, unreadable or older than an hour.
void clear_chain_cache(std::string_view subscription, std::string_view app_name) {
    const auto folder = cache_dir(subscription, app_name);
    if (!folder) return;
    std::error_code ec;
    fs::remove(*folder / kChainsFile, ec);
    fs::remove(*folder / kUnlinkedFile, ec);
}

// Removes the site's whole folder with its cached definitions, so the next discovery fetches every
// definition again, unlike after clear_chain_cache.
void clear_cache_dir(std::string_view subscription, std::string_view app_name) {
    // The one recursive delete of the program: only ever a folder directly below the root, named
    // by one plain component (never empty, ".", ".." or anything with a separator).
    const auto name = site_folder_name(subscription, app_name);
    // The joined name is checked again because it, and not its parts, is the path that gets
    // deleted.
    if (!name || !records::is_safe_path_component(*name)) return;
    cache_dir(subscription, app_name);
    std::error_code ec;
    fs::remove_all(chain_cache_root() / *name, ec);
}

// "When_messages_are_available_in_orders_(peek-lock)" gives "orders". A name without the suffix
// keeps all that follows the prefix, and the bare prefix gives none.
std::optional<std::string> queue_from_trigger_name(std::string_view trigger_name) {
    if (!trigger_name.starts_with(kTriggerNamePrefix)) return std::nullopt;
    std::string_view rest = trigger_name.substr(kTriggerNamePrefix.size());
    if (rest.ends_with(kPeekLockSuffix)) {
        rest.remove_suffix(kPeekLockSuffix.size());
    } else if (rest.ends_with(kReceiveAndDeleteSuffix)) {
        rest.remove_suffix(kReceiveAndDeleteSuffix.size());
    }
    if (rest.empty()) return std::nullopt;
    return std::string(rest);
}

// Serves as the fallback when a definition cannot be fetched. Names of another pattern are
// dropped, so an empty result means that nothing is known about the workflow's queues.
std::vector<EndpointRef> queue_triggers_from_names(const std::vector<std::string>& trigger_names) {
    std::vector<EndpointRef> triggers;
    for (const auto& name : trigger_names) {
        if (auto queue = queue_from_trigger_name(name)) {
            triggers.push_back({"queue", std::move(*queue)});
        }
    }
    return triggers;
}

std::vector<std::string> format_endpoints(const std::vector<EndpointRef>& endpoints) {
    std::vector<std::string> out;
    out.reserve(endpoints.size());
    for (const auto& endpoint : endpoints)
        out.push_back(chain::format_endpoint(endpoint));
    return out;
}

// Gives one line per workflow for the error text of a discovery without links, so that the reader
// can compare the names on both sides.
std::vector<std::string> format_workflow_graph_lines(
    const std::vector<WorkflowSummary>& summaries) {
    std::vector<std::string> lines;
    lines.reserve(summaries.size());
    for (const auto& summary : summaries) {
        lines.push_back(fmt::format("  {} → triggers:[{}] sends:[{}]", summary.name,
                                    fmt::join(format_endpoints(summary.triggers), ","),
                                    fmt::join(format_endpoints(summary.sends), ",")));
    }
    return lines;
}

bool looks_like_entity_name(std::string_view value) {
    if (value.empty() || value.size() > 260) return false;
    if (!is_ascii_alnum(value.front()) || !is_ascii_alnum(value.back())) return false;
    for (const char c : value) {
        if (!is_ascii_alnum(c) && c != '.' && c != '-' && c != '_' && c != '/') return false;
    }
    return true;
}

// Changes the summaries in place and must run before the graph is built. Triggers and sends are
// both resolved, so that a reference on one side can meet the plain queue name on the other.
void resolve_app_setting_references(std::vector<WorkflowSummary>& summaries,
                                    const azure::SettingMap& settings) {
    if (settings.empty()) return;
    for (auto& summary : summaries) {
        for (auto& endpoint : summary.triggers)
            resolve_detail(endpoint.detail, settings);
        for (auto& endpoint : summary.sends)
            resolve_detail(endpoint.detail, settings);
    }
}

std::optional<fs::path> links_workspace(std::string_view subscription, std::string_view app_name,
                                        std::string_view local_dir) {
    if (local_dir.empty()) {
        // A name with "../" would make the links of another folder (and its ".zolm-chain") count
        // for this site.
        if (!records::is_safe_path_component(subscription) ||
            !records::is_safe_path_component(app_name)) {
            return std::nullopt;
        }
        // Built from the names alone, this path gives each site a links location of its own
        // without a local folder; whether it exists is not checked here.
        return fs::path("/remote") / std::string(subscription) / std::string(app_name);
    }
    const fs::path local(local_dir);
    // "logic_apps" wins when both folders exist; with neither, the local folder itself is the
    // workspace.
    for (const char* child : {"logic_apps", "logic-apps"}) {
        std::error_code ec;
        // symlink_status looks at the entry itself, so a link counts as present even when its
        // target is missing, and errors do not throw.
        if (fs::exists(fs::symlink_status(local / child, ec))) return local / child;
    }
    return local;
}

// Groups the failures by the first line of their reason, in the order in which the reasons first
// appear. Five workflows that fail with the same line give one group headed "5 workflow(s)", with
// three names and ", +2 more".
std::string failure_report(const std::vector<std::pair<std::string, std::string>>& failures) {
    std::vector<std::pair<std::string, std::vector<std::string>>> groups;
    for (const auto& [name, reason] : failures) {
        std::string group(first_line(reason));
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const auto& entry) { return entry.first == group; });
        if (it == groups.end()) {
            groups.emplace_back(std::move(group), std::vector<std::string>{});
            // The search ended at end(), and emplace_back may have moved the vector's storage, so
            // the iterator is set anew.
            it = std::prev(groups.end());
        }
        it->second.push_back(name);
    }
    std::string report = "Errors:";
    for (const auto& [group, names] : groups) {
        const std::size_t shown = std::min<std::size_t>(names.size(), 3);
        const std::string more =
            names.size() > 3 ? fmt::format(", +{} more", names.size() - 3) : std::string();
        report += fmt::format(
            "\n  {} workflow(s): {}\n    e.g. {}{}", names.size(), group,
            fmt::join(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(shown), ", "),
            more);
    }
    return report;
}

// Copies the chains that hold at least one link, which takes two steps. The full list stays with
// the caller, who still needs it for the unlinked workflows.
std::vector<DiscoveredChain> linked_chains(const std::vector<DiscoveredChain>& chains) {
    std::vector<DiscoveredChain> linked;
    for (const auto& found : chains) {
        if (found.steps.size() >= 2) linked.push_back(found);
    }
    return linked;
}

Result<RemoteChains> discover_remote_chains(std::string_view subscription,
                                            std::string_view resource_group,
                                            std::string_view app_name, std::string_view local_dir,
                                            fs::file_time_type now) {
    // Without a usable folder discovery still runs; it only reads and writes no cache file.
    const auto folder = cache_dir(subscription, app_name);
    if (folder) {
        // A stored result is returned before any request and regardless of `now` and `local_dir`,
        // so changed links or workflows show only after clear_chain_cache or clear_cache_dir.
        if (auto cached = read_cached_result(*folder)) return std::move(*cached);
    }

    auto listed = azure::list_workflows(subscription, resource_group, app_name);
    if (!listed) return Error{listed.error()};
    const auto& entries = listed.value();
    if (entries.empty()) {
        return Error{fmt::format(
            "No workflows found in Logic App '{}'.\nCheck that the app is running and you have "
            "access.",
            app_name)};
    }

    // The settings serve only to resolve queue references; a failed read resolves nothing.
    auto settings_read = azure::list_app_settings(subscription, resource_group, app_name);
    // An empty map makes resolve_app_setting_references return at once, with all references left
    // as written.
    const azure::SettingMap settings =
        settings_read ? std::move(settings_read).value() : azure::SettingMap{};

    // Each listed workflow ends up in exactly one of these two lists.
    std::vector<WorkflowSummary> summaries;
    std::vector<std::pair<std::string, std::string>> failures;
    for (const auto& entry : entries) {
        std::optional<fs::path> file;
        // The workflow's name becomes a file name here. One that is not a plain path component is
        // still fetched, but neither read from the cache nor stored in it.
        if (folder && records::is_safe_path_component(entry.name)) {
            file = *folder / kDefinitionsFolder / (entry.name + ".json");
        }
        if (file) {
            if (const auto cached = fresh_definition(*file, now)) {
                summaries.push_back(chain::parse_workflow(entry.name, *cached));
                continue;
            }
        }
        auto definition =
            azure::get_workflow_definition(subscription, resource_group, app_name, entry.name);
        if (definition) {
            // Stored as fetched, before settings are resolved, so a later discovery resolves the
            // references with the settings it reads itself.
            if (file) store_definition(*file, definition.value());
            summaries.push_back(chain::parse_workflow(entry.name, definition.value()));
            continue;
        }
        // The fetch failed, but the listing still gave trigger names. A workflow rebuilt from them
        // has its queue triggers and no sends; with no queue trigger it counts as a failure.
        auto triggers = queue_triggers_from_names(entry.triggers);
        if (!triggers.empty()) {
            summaries.push_back({entry.name, std::move(triggers), {}, {}});
        } else {
            failures.emplace_back(entry.name, std::string(trim(definition.error())));
        }
    }

    // One summary is enough to go on; the failures are reported only when there is none.
    if (summaries.empty()) {
        return Error{fmt::format("Fetched {} workflow(s) but none could be parsed.\n{}",
                                 entries.size(), failure_report(failures))};
    }

    resolve_app_setting_references(summaries, settings);

    // Includes the workflows known by their trigger names only, so links that name them are not
    // taken for stale.
    std::vector<std::string> known_names;
    known_names.reserve(summaries.size());
    for (const auto& summary : summaries)
        known_names.push_back(summary.name);
    const std::set<std::string, std::less<>> known(known_names.begin(), known_names.end());

    std::vector<std::string> link_lines;
    if (const auto workspace = links_workspace(subscription, app_name, local_dir)) {
        auto loaded = chain::load_links(*workspace);
        for (const auto& message : loaded.messages)
            print_links_notice(message);
        // Validation has to come before the partition, which takes the lines by move.
        for (const auto& problem : chain::validate_links(loaded.lines, known_names))
            print_links_notice(problem);
        auto parts = chain::partition_link_lines(std::move(loaded.lines), known);
        // Stale lines do not reach the graph. They are logged as a single entry that names the
        // links file, and discovery goes on with the rest.
        if (!parts.stale_lines.empty()) {
            records::log_activity(
                records::ActivityLevel::Warn, "Stale chain links skipped",
                fmt::format("{} link(s) reference unknown or malformed workflows",
                            parts.stale_lines.size()),
                fmt::format("These links in {} do not name workflows deployed in {}, so they were "
                            "ignored rather than polled:\n{}",
                            chain::links_path(*workspace).string(), app_name,
                            fmt::join(parts.stale_lines, "\n")));
        }
        link_lines = std::move(parts.known_lines);
    }

    // Both sources of links meet here: the queues in the summaries and the known lines of the
    // links file.
    const auto graph = chain::build_graph(summaries, link_lines);
    const auto chains = chain::discover_chains(graph);

    const auto linked = linked_chains(chains);
    // Taken after the settings were resolved, so the trigger texts show queue names where a
    // reference could be replaced.
    const auto infos = trigger_infos(summaries);
    RemoteChains result;
    result.unlinked = unlinked_workflows(chains, infos);
    // Every chain found has a single step, so nothing is linked. Returning before write_result
    // keeps this outcome out of the cache, and the next call tries again.
    if (linked.empty() && !chains.empty()) {
        return Error{fmt::format(
            "{} workflow(s) parsed but no chains found (no matching queue sender→receiver).\n"
            "Workflow graph:\n{}\nTip: queue names using @appsetting('VAR') must resolve to the "
            "same value on sender and receiver.",
            summaries.size(), fmt::join(format_workflow_graph_lines(summaries), "\n"))};
    }
    result.chains.reserve(linked.size());
    for (const auto& found : linked)
        result.chains.push_back(chain_record(found, infos));

    // Reached only on success, so no error is ever stored as a result.
    if (folder) write_result(*folder, result);
    return result;
}

Result<RemoteChains> discover_remote_chains(std::string_view subscription,
                                            std::string_view resource_group,
                                            std::string_view app_name, std::string_view local_dir) {
    // Reads the clock once, so all cached definitions are judged against the same instant.
    return discover_remote_chains(subscription, resource_group, app_name, local_dir,
                                  fs::file_time_type::clock::now());
}

}  // namespace zolm::services
