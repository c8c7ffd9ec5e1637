/*
 * Builds the directed graph from the workflow summaries and the hand-written link lines. One pass
 * groups queue senders and receivers by queue name and gathers the Event Grid ends; each group is
 * then crossed into edges, and calls and link lines add theirs. Edges are appended in whatever
 * order these stages yield them, so the last loop sorts and deduplicates each list.
 */
#include "graph/workflow_graph.hpp"

#include <algorithm>

#include "graph/link_kind.hpp"
#include "graph/link_line.hpp"

namespace zolm::chain {

namespace {

// Each end once: a workflow that sends to a queue from several actions still makes one edge per
// receiver, and the cross product stays as small as the distinct names allow.
using Names = std::set<std::string_view>;

// Both ends of one queue. Senders {A, B} and receivers {B, C} give A->B, A->C and B->C; B->B is
// dropped.
struct QueueEnds {
    Names senders;
    Names receivers;
};

}  // namespace

WorkflowGraph build_graph(const std::vector<WorkflowSummary>& summaries,
                          const std::vector<std::string>& links) {
    WorkflowGraph graph;
    for (const auto& summary : summaries) {
        graph.nodes.insert(summary.name);
    }

    // Ordered by queue name, so that edges come out the same whatever the order of the summaries.
    std::map<std::string_view, QueueEnds> queues;
    // These sets, like the queue map, hold views into `summaries`, which stays unchanged for the
    // whole call.
    Names publishers;
    Names subscribers;
    for (const auto& summary : summaries) {
        for (const auto& send : summary.sends) {
            if (send.kind == "queue") {
                queues[send.detail].senders.insert(summary.name);
            } else if (send.kind == "eventgrid") {
                publishers.insert(summary.name);
            }
        }
        for (const auto& trigger : summary.triggers) {
            if (trigger.kind == "eventgrid") {
                subscribers.insert(summary.name);
            } else if (trigger.kind == "queue") {
                queues[trigger.detail].receivers.insert(summary.name);
            }
        }
    }

    const auto add_edge = [&graph](std::string_view source, std::string_view target,
                                   std::string label) {
        // The transparent comparator lets a view be looked up directly; a key string is built only
        // for a source seen for the first time.
        auto it = graph.edges.find(source);
        if (it == graph.edges.end())
            it = graph.edges.emplace(std::string(source), std::vector<GraphEdge>{}).first;
        it->second.push_back({std::string(target), std::move(label)});
    };

    for (const auto& [queue, ends] : queues) {
        // A queue with one end only, for instance a receiver fed from outside the site, makes no
        // edge.
        if (ends.senders.empty() || ends.receivers.empty()) continue;
        const std::string label = queue_link_label(queue);
        for (const auto sender : ends.senders) {
            for (const auto receiver : ends.receivers) {
                if (sender != receiver) add_edge(sender, receiver, label);
            }
        }
    }

    for (const auto publisher : publishers) {
        for (const auto subscriber : subscribers) {
            if (publisher != subscriber)
                add_edge(publisher, subscriber, std::string(kEventGridLinkLabel));
        }
    }

    for (const auto& summary : summaries) {
        for (const auto& call : summary.calls) {
            // A call counts only when its detail equals a workflow name exactly. Unlike the loops
            // above, this one keeps a workflow's call to itself.
            if (graph.nodes.contains(call.detail)) add_edge(summary.name, call.detail, call.kind);
        }
    }

    for (const auto& line : links) {
        const auto link = split_link_line(line);
        if (!link) continue;
        add_edge(link->source, link->target,
                 link->label ? std::string(*link->label) : std::string("manual"));
    }

    for (auto& [source, list] : graph.edges) {
        std::sort(list.begin(), list.end());
        // `unique` removes neighbours only, hence the sort first. Two "invoke" calls from A to B
        // leave one edge, while "invoke" and "queue:q" to B both stay.
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    return graph;
}

}  // namespace zolm::chain
