/*
 * Sorts failed polls into classes with their user-facing texts, and condenses workflow runs and
 * queue counts into the health of a chain. An error text is classified first; the class, together
 * with which read failed, then selects a label, an explanation, a log entry or a short notice. On
 * the health side, runs become KPIs per workflow, which are merged into one record along with the
 * dead letters. The functions keep no state, and the overloads differ only in the time against
 * which the runs are judged.
 */
#include "services/chain_health_sweep.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "services/azure/azure_errors.hpp"

namespace zolm::services {

// The first match wins: throttling, then gateway errors, then the sign-in kinds, so a text that
// fits several gets the earliest class. None means the error belongs to no known class, and the
// caller has to handle it without the texts below.
std::optional<PollErrorClass> classify_poll_error(std::string_view text) {
    if (azure::is_throttled(text)) return PollErrorClass::Throttled;
    if (azure::is_gateway_error(text)) return PollErrorClass::Gateway;
    switch (azure::classify_auth_error(text)) {
        case azure::AuthErrorKind::SessionExpired:
            return PollErrorClass::SessionExpired;
        case azure::AuthErrorKind::MissingRole:
            return PollErrorClass::MissingRole;
        // Leaves the switch for the empty result; the other two kinds map one to one.
        case azure::AuthErrorKind::Other:
            break;
    }
    return std::nullopt;
}

// Like the other functions here that return a string_view, it points at string literals, so the
// result stays valid for the whole run of the program.
std::string_view poll_error_label(PollErrorClass error_class) {
    switch (error_class) {
        case PollErrorClass::Throttled:
            return "throttled";
        case PollErrorClass::Gateway:
            return "Azure unavailable";
        case PollErrorClass::SessionExpired:
            return "session expired";
        case PollErrorClass::MissingRole:
            return "missing role";
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets a
    // compiler warn when a new class is added without a text.
    return "";
}

namespace {

// Texts for a failed read of workflow runs. They differ from the queue ones in the service named
// and in the role advice: Reader is too little here but enough for queue counts, so the two must
// not be merged.
std::string_view run_history_explanation(PollErrorClass error_class) {
    switch (error_class) {
        case PollErrorClass::Throttled:
            return "Azure was throttling or resetting connections. Wait a minute, then check "
                   "again.";
        case PollErrorClass::Gateway:
            return "Microsoft.Web returned a gateway error (502-504). An Azure-side fault, not a "
                   "problem with access or this app — try again shortly.";
        case PollErrorClass::SessionExpired:
            return "Azure refused the hostruntime run-history read with a token error — "
                   "sign-in expired or was revoked. Run `az login`, then check again.";
        case PollErrorClass::MissingRole:
            return "Azure refused the hostruntime run-history read with an RBAC denial — "
                   "you're signed in, but that account lacks the role needed on this Logic App. "
                   "Signing in again will not fix this; ask an Owner or User Access "
                   "Administrator for a role (Contributor, or Reader is not enough for "
                   "hostruntime calls).";
    }
    return "";
}

std::string_view queue_counts_explanation(PollErrorClass error_class) {
    switch (error_class) {
        // Holds as long as the shared text names neither runs nor queues; wording specific to run
        // history there would show up for queue counts too.
        case PollErrorClass::Throttled:  // the same throttling, whatever was read
            return run_history_explanation(error_class);
        case PollErrorClass::Gateway:
            return "Microsoft.ServiceBus returned a gateway error (502-504). An Azure-side fault, "
                   "not a problem with access or this app — try again shortly.";
        case PollErrorClass::SessionExpired:
            return "Azure refused the queue-count read with a token error — sign-in expired or "
                   "was revoked. Run `az login`, then check again.";
        case PollErrorClass::MissingRole:
            return "Azure refused the queue-count read with an RBAC denial — you're signed in, "
                   "but that account lacks the role needed on this Service Bus namespace. "
                   "Signing in again will not fix this; ask an Owner or User Access "
                   "Administrator for a role (Reader on the namespace is enough to read queue "
                   "counts).";
    }
    return "";
}

}  // namespace

// Anything other than QueueCounts is treated as a run-history failure, here and in the other
// functions that choose by the read.
std::string_view poll_error_explanation(PollFailure failure) {
    return failure.read == FailedRead::QueueCounts ? queue_counts_explanation(failure.error_class)
                                                   : run_history_explanation(failure.error_class);
}

namespace {

// Builds the log entry as level, title and detail. Throttling and gateway errors are warnings,
// because they pass without the user; a refused sign-in or role is an error, because it needs
// someone to act.
PollErrorEntry run_history_entry(PollErrorClass error_class, std::uint64_t next_due_secs) {
    using records::ActivityLevel;
    switch (error_class) {
        case PollErrorClass::Throttled:
            return {ActivityLevel::Warn, "Azure throttled run-history reads",
                    fmt::format(
                        "The hostruntime endpoint is throttled for this whole subscription "
                        "(429/51020), so it affects every tool hitting it, not just this poll. "
                        "Backing off to {}s.\n\nThis quota is on burst as well as rate: if it "
                        "keeps recurring, the poll interval is too aggressive for the number of "
                        "workflows in this environment — raise the interval from the Home tab "
                        "rather than waiting it out.",
                        next_due_secs)};
        case PollErrorClass::Gateway:
            return {ActivityLevel::Warn, "Azure could not serve run history",
                    "Microsoft.Web returned a gateway/availability error (502-504). This is an "
                    "Azure-side fault, not a problem with this app or your access — polling has "
                    "slowed down and will recover on its own once the service does."};
        case PollErrorClass::SessionExpired:
            return {ActivityLevel::Error, "Session expired reading workflow runs",
                    "Azure refused 'hostruntime/.../workflows/runs/read' on this Logic App with a "
                    "token error — sign-in expired or was revoked. Use the 'Sign in again' button "
                    "on Home, or run `az login`."};
        case PollErrorClass::MissingRole:
            return {ActivityLevel::Error, "Missing role reading workflow runs",
                    "Azure refused 'hostruntime/.../workflows/runs/read' on this Logic App with an "
                    "RBAC denial — you're signed in, but that account lacks the role needed here. "
                    "Signing in again will not fix this. Confirm with:\n  az role assignment list "
                    "--assignee <you> --scope <logic app id> --include-inherited\nReader is not "
                    "sufficient for hostruntime calls; Contributor is. Ask an Owner or User Access "
                    "Administrator for a role assignment."};
    }
    return {};
}

// Mirrors run_history_entry with the same levels per class, so a change of severity in one belongs
// in the other as well. Resource and role texts are those of the Service Bus namespace.
PollErrorEntry queue_counts_entry(PollErrorClass error_class, std::uint64_t next_due_secs) {
    using records::ActivityLevel;
    switch (error_class) {
        case PollErrorClass::Throttled:
            return {ActivityLevel::Warn, "Azure throttled queue-count reads",
                    fmt::format(
                        "Azure Resource Manager is throttling this subscription's reads (429), so "
                        "it affects every tool reading it, not just this poll. Backing off to "
                        "{}s.\n\nIf it keeps recurring, the poll interval is too aggressive for "
                        "the number of workflows and queues in this environment — raise the "
                        "interval from the Home tab rather than waiting it out.",
                        next_due_secs)};
        case PollErrorClass::Gateway:
            return {ActivityLevel::Warn, "Azure could not serve queue counts",
                    "Microsoft.ServiceBus returned a gateway/availability error (502-504). This is "
                    "an Azure-side fault, not a problem with this app or your access — polling has "
                    "slowed down and will recover on its own once the service does."};
        case PollErrorClass::SessionExpired:
            return {ActivityLevel::Error, "Session expired reading queue counts",
                    "Azure refused 'Microsoft.ServiceBus/namespaces/queues/read' on this Service "
                    "Bus namespace with a token error — sign-in expired or was revoked. Use the "
                    "'Sign in again' button on Home, or run `az login`."};
        case PollErrorClass::MissingRole:
            return {ActivityLevel::Error, "Missing role reading queue counts",
                    "Azure refused 'Microsoft.ServiceBus/namespaces/queues/read' on this Service "
                    "Bus namespace with an RBAC denial — you're signed in, but that account lacks "
                    "the role needed here. Signing in again will not fix this. Confirm with:\n  az "
                    "role assignment list --assignee <you> --scope <namespace id> "
                    "--include-inherited\nReader on the namespace is enough to read queue counts. "
                    "Ask an Owner or User Access Administrator for a role assignment."};
    }
    return {};
}

}  // namespace

// `next_due_secs` is passed on for either read, though it shows up only when the class is
// Throttled.
PollErrorEntry poll_error_entry(PollFailure failure, std::uint64_t next_due_secs) {
    return failure.read == FailedRead::QueueCounts
               ? queue_counts_entry(failure.error_class, next_due_secs)
               : run_history_entry(failure.error_class, next_due_secs);
}

// One or two sentences for a notice, without the commands and the detail of the log entry.
std::string_view poll_error_notice(PollFailure failure) {
    const bool queues = failure.read == FailedRead::QueueCounts;
    switch (failure.error_class) {
        case PollErrorClass::Throttled:
            // The same text for both reads, since the throttling is described as that of the whole
            // subscription.
            return "Azure is throttling this subscription — polling has slowed down and will "
                   "speed back up on its own.";
        case PollErrorClass::Gateway:
            return queues ? "Azure could not serve queue counts (gateway error). An Azure-side "
                            "fault, not a problem with this app or your access."
                          : "Azure could not serve run history (gateway error). An Azure-side "
                            "fault, not a problem with this app or your access.";
        case PollErrorClass::SessionExpired:
            return queues ? "Azure refused authorization reading queue counts — your sign-in "
                            "expired. Try `az login`."
                          : "Azure refused authorization reading run history — your sign-in "
                            "expired. Try `az login`.";
        case PollErrorClass::MissingRole:
            return queues ? "Azure refused authorization reading queue counts — this account "
                            "lacks the role needed on this Service Bus namespace. Signing in "
                            "again will not fix this."
                          : "Azure refused authorization reading run history — this account "
                            "lacks the role needed on this Logic App. Signing in again will not "
                            "fix this.";
    }
    return "";
}

// The command a user can run to check the role. The two differ only in the scope, and the parts in
// angle brackets are for the user to fill in, so the text cannot be run as it stands.
std::string_view missing_role_check(FailedRead read) {
    return read == FailedRead::QueueCounts
               ? "az role assignment list --assignee <you> --scope <namespace id> "
                 "--include-inherited"
               : "az role assignment list --assignee <you> --scope <logic app id> "
                 "--include-inherited";
}

// Begins with a blank and a dash because it is meant to follow other text on the same line. It
// must agree with the role named in the explanations and log entries above.
std::string_view missing_role_advice(FailedRead read) {
    return read == FailedRead::QueueCounts
               ? " — Reader on the namespace is enough to read queue counts."
               : " — Reader is not enough for hostruntime calls; Contributor is.";
}

// One name per step in step order; a workflow used by two steps appears twice.
std::vector<std::string> step_workflow_names(const std::vector<records::StepDetail>& steps) {
    std::vector<std::string> names;
    names.reserve(steps.size());
    for (const auto& step : steps)
        names.push_back(step.workflow);
    return names;
}

// Judges every workflow against the same moment. The result follows the order of the map and
// carries no names, so it suits totals but not a lookup by workflow.
std::vector<RunKpis> collect_workflow_kpis(const RunsMap& runs, KpiClock::time_point now) {
    std::vector<RunKpis> kpis;
    kpis.reserve(runs.size());
    for (const auto& [workflow, list] : runs)
        kpis.push_back(run_kpis(list, now));
    return kpis;
}

// Gives each workflow the time that read_time finds for it, so runs read at different moments are
// not all measured against one.
std::vector<RunKpis> collect_workflow_kpis(const RunsMap& runs, const ReadTimes& read_at) {
    // Taken once before the loop, so each read_time call is handed the same current time.
    const auto now = KpiClock::now();
    std::vector<RunKpis> kpis;
    kpis.reserve(runs.size());
    for (const auto& [workflow, list] : runs)
        kpis.push_back(run_kpis(list, read_time(read_at, workflow, now)));
    return kpis;
}

// Reads the clock once and passes it on, rather than once per workflow.
std::vector<RunKpis> collect_workflow_kpis(const RunsMap& runs) {
    return collect_workflow_kpis(runs, KpiClock::now());
}

namespace {

// Merges the KPIs in three ways: run totals and stuck runs are added up, the failure streak is the
// longest of any one workflow, and the dead letters are taken over as given. An empty list leaves
// those sums at their starting values.
records::ChainHealth health_of(const std::vector<RunKpis>& workflows, std::int64_t dead_letters) {
    records::ChainHealth health;
    health.dead_letters = dead_letters;
    std::uint64_t total = 0;
    std::uint64_t succeeded = 0;
    for (const auto& kpis : workflows) {
        total += kpis.total;
        succeeded += kpis.succeeded;
        health.stuck_count += kpis.stuck.size();
        // The maximum and not the sum: streaks of 2 and 3 in two workflows give 3, as failures in
        // different workflows do not form one streak.
        health.failure_streak = std::max(health.failure_streak, kpis.failure_streak);
    }
    // Weighted by runs: a busy workflow counts for more than a quiet one.
    if (total != 0) {
        // With 9 of 10 and 45 of 90 runs succeeded this gives 54 / 100 = 54 %, not the 70 % that
        // averaging 90 % and 50 % would. Without runs the division is skipped and the rate keeps
        // the default of ChainHealth.
        health.success_rate = static_cast<double>(succeeded) / static_cast<double>(total) * 100.0;
    }
    return health;
}

}  // namespace

// Takes the time from the caller, which makes the result repeatable for fixed runs.
records::ChainHealth chain_health_from_runs(const RunsMap& runs, std::int64_t dead_letters,
                                            KpiClock::time_point now) {
    return health_of(collect_workflow_kpis(runs, now), dead_letters);
}

// For runs read at different times; chain_health_for uses this one.
records::ChainHealth chain_health_from_runs(const RunsMap& runs, std::int64_t dead_letters,
                                            const ReadTimes& read_at) {
    return health_of(collect_workflow_kpis(runs, read_at), dead_letters);
}

// For callers with no read times: all runs are judged as of now.
records::ChainHealth chain_health_from_runs(const RunsMap& runs, std::int64_t dead_letters) {
    return chain_health_from_runs(runs, dead_letters, KpiClock::now());
}

// Cuts the part that belongs to one chain out of maps that may cover more workflows and queues,
// then computes the health from that part alone. Names without an entry are left out rather than
// reported, so a workflow not yet read adds nothing to the figures.
ChainPollResult chain_health_for(const std::vector<std::string>& step_names,
                                 const std::vector<std::string>& queues, const RunsMap& runs,
                                 const ReadTimes& read_at, const TallyMap& counts) {
    ChainPollResult result;
    for (const auto& name : step_names) {
        // A workflow named by two steps is inserted once, as the second insert finds the key
        // taken; its runs are not counted twice in the success rate.
        if (const auto it = runs.find(name); it != runs.end()) result.runs.insert(*it);
        // Looked up on its own, so runs without a recorded time are still kept.
        if (const auto it = read_at.find(name); it != read_at.end())
            result.runs_read_at.insert(*it);
    }
    std::int64_t dead_letters = 0;
    for (const auto& queue : queues) {
        const auto it = counts.find(queue);
        // A queue listed twice counts once.
        if (it != counts.end() && result.queue_counts.insert(*it).second) {
            dead_letters += it->second.dead_letter;
        }
    }
    // Must come after both loops, since it reads the runs and times gathered in `result` rather
    // than the full maps passed in.
    result.health = chain_health_from_runs(result.runs, dead_letters, result.runs_read_at);
    return result;
}

}  // namespace zolm::services
