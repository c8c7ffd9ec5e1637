/*
 * Builds the workflow graph in three passes over the chains: nodes, then links, then groups. Links
 * and groups refer to workflows by name, not by position, so sorting the nodes does not disturb
 * them.
 */
#include "features/graph/graph_model.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace zolm::features {

// The order of the tests decides: a text with both "http" and "queue" is Http, and "Queue" alone
// matches nothing and is Generic.
NodeGroup node_group(std::string_view trigger) {
    const auto has = [trigger](std::string_view word) {
        return trigger.find(word) != std::string_view::npos;
    };
    if (has("http")) return NodeGroup::Http;
    if (has("queue") || has("ServiceBus")) return NodeGroup::Queue;
    if (has("blob")) return NodeGroup::Blob;
    if (has("recurrence")) return NodeGroup::Recurrence;
    return NodeGroup::Generic;
}

std::optional<GraphModel> build_graph_model(const session::ChainList& chains) {
    if (chains.empty()) return std::nullopt;
    GraphModel model;

    // A workflow's trigger text is the one of its first step.
    std::unordered_map<std::string, std::size_t> node_index;
    for (const auto& chain : chains) {
        for (const auto& step : chain.steps) {
            if (node_index.contains(step.workflow)) continue;
            node_index.emplace(step.workflow, model.nodes.size());
            model.nodes.push_back(
                GraphNode{step.workflow, step.trigger_info, node_group(step.trigger_info)});
        }
    }
    // Ids are unique by now, so the order has no ties.
    std::ranges::sort(model.nodes, {}, &GraphNode::id);

    // Each step is joined to the step listed before it; a pair seen before adds nothing.
    std::unordered_set<std::string> pairs;
    for (const auto& chain : chains) {
        for (std::size_t i = 1; i < chain.steps.size(); ++i) {
            const auto& from = chain.steps[i - 1];
            const auto& to = chain.steps[i];
            // The first name's length leads the key, so no two pairs share one.
            auto key = std::to_string(from.workflow.size()) + ':' + from.workflow + to.workflow;
            // The first link of a pair sets its label and kind. Direction counts, so A to B and B
            // to A are two links. The length prefix keeps "ab", "c" (2:abc) apart from "a", "bc"
            // (1:abc).
            if (!pairs.insert(std::move(key)).second) continue;
            model.links.push_back(GraphLink{from.workflow, to.workflow, to.link_type,
                                            chain::link_kind(to.link_type)});
        }
    }

    for (const auto& chain : chains) {
        // A chain of one step still has its node, but gets no group.
        if (chain.steps.size() < 2) continue;
        // Steps A, B, A give a count of 3 but two members.
        GraphChainGroup group{chain.label, {}, chain.steps.size()};
        for (const auto& step : chain.steps)
            group.members.insert(step.workflow);
        model.groups.push_back(std::move(group));
    }
    return model;
}

}  // namespace zolm::features
