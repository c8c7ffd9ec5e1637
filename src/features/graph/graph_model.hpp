#pragma once
// The workflow graph of a profile: one node per workflow of any chain, one link per pair of
// workflows that follow each other in a chain, and one group per chain of two steps or more.
// A pure value, built from the chain list; the same list always gives the same model.

#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "graph/link_kind.hpp"
#include "records/chain_records.hpp"
#include "records/record_codec.hpp"
#include "session/profile_session.hpp"

namespace zolm::features {

// What starts a workflow, read from its trigger text; it picks the node's colours.
enum class NodeGroup { Http, Queue, Blob, Recurrence, Generic };
// How a step is reached from the one before it; it picks the link's line and arrow.
using chain::LinkKind;

struct GraphNode {
    std::string id;  // the workflow name
    std::string trigger;
    NodeGroup group = NodeGroup::Generic;

    bool operator==(const GraphNode&) const = default;
};

struct GraphLink {
    std::string source;  // the earlier step's workflow
    std::string target;  // the later step's workflow
    std::string label;   // the later step's link type, as discovery wrote it
    LinkKind kind = LinkKind::Other;

    bool operator==(const GraphLink&) const = default;
};

struct GraphChainGroup {
    std::string label;  // the chain's root workflow
    std::set<std::string> members;
    std::size_t step_count = 0;  // a workflow visited twice counts twice

    bool operator==(const GraphChainGroup&) const = default;
};

struct GraphModel {
    std::vector<GraphNode> nodes;         // sorted by id, byte order
    std::vector<GraphLink> links;         // in order of first appearance
    std::vector<GraphChainGroup> groups;  // in chain order

    bool operator==(const GraphModel&) const = default;
};

// The first of http, queue (or ServiceBus), blob and recurrence the trigger text holds,
// case-sensitive; generic when it holds none.
NodeGroup node_group(std::string_view trigger);

// No model for an empty chain list.
std::optional<GraphModel> build_graph_model(const session::ChainList& chains);

}  // namespace zolm::features

namespace zolm::records {

template <>
struct EnumNames<features::NodeGroup> {
    static constexpr std::string_view name = "a node group";
    static constexpr std::array<std::string_view, 5> names{"http", "queue", "blob", "recurrence",
                                                           "generic"};
};

template <>
struct EnumNames<features::LinkKind> {
    static constexpr std::string_view name = "a link kind";
    static constexpr std::array<std::string_view, 4> names{"queue", "invoke", "eventgrid", "other"};
};

template <>
struct RecordSchema<features::GraphNode> {
    static constexpr std::string_view name = "GraphNode";
    static constexpr auto fields = std::tuple{
        required("id", &features::GraphNode::id),
        required("trigger", &features::GraphNode::trigger),
        required("group", &features::GraphNode::group),
    };
};

template <>
struct RecordSchema<features::GraphLink> {
    static constexpr std::string_view name = "GraphLink";
    static constexpr auto fields = std::tuple{
        required("source", &features::GraphLink::source),
        required("target", &features::GraphLink::target),
        required("label", &features::GraphLink::label),
        required("kind", &features::GraphLink::kind),
    };
};

}  // namespace zolm::records
