#pragma once
// The result of chain discovery: chains of workflows, their steps, and the workflows outside
// every chain. Written compact into the chain cache files.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "records/record_codec.hpp"

namespace zolm::records {

struct StepDetail {
    std::string workflow;
    std::string link_type;  // empty for the root; "queue:<name>" for a queue link
    std::string trigger_info;

    bool operator==(const StepDetail&) const = default;
};

struct ChainDetail {
    std::string label;  // the root workflow's name: the chain's key everywhere
    std::vector<StepDetail> steps;
    std::vector<std::string> queues;
    std::vector<std::string> parallel_entries;

    bool operator==(const ChainDetail&) const = default;
};

struct UnlinkedWorkflow {
    std::string name;
    std::string trigger_info;

    bool operator==(const UnlinkedWorkflow&) const = default;
};

template <>
struct RecordSchema<StepDetail> {
    static constexpr std::string_view name = "StepDetail";
    static constexpr auto fields = std::tuple{
        required("workflow", &StepDetail::workflow),
        required("link_type", &StepDetail::link_type),
        required("trigger_info", &StepDetail::trigger_info),
    };
};

template <>
struct RecordSchema<ChainDetail> {
    static constexpr std::string_view name = "ChainDetail";
    static constexpr auto fields = std::tuple{
        required("label", &ChainDetail::label),
        required("steps", &ChainDetail::steps),
        required("queues", &ChainDetail::queues),
        required("parallel_entries", &ChainDetail::parallel_entries),
    };
};

template <>
struct RecordSchema<UnlinkedWorkflow> {
    static constexpr std::string_view name = "UnlinkedWorkflow";
    static constexpr auto fields = std::tuple{
        required("name", &UnlinkedWorkflow::name),
        required("trigger_info", &UnlinkedWorkflow::trigger_info),
    };
};

// A chain as "_chains.json" stores it: with the stamp of the "_unlinked.json" text written beside
// it, so that the two files are read as one. Older copies skip the member; a chain they wrote
// reads with an empty stamp.
struct CachedChainDetail : ChainDetail {
    std::string unlinked_stamp;

    bool operator==(const CachedChainDetail&) const = default;
};

template <>
struct RecordSchema<CachedChainDetail> {
    static constexpr std::string_view name = "ChainDetail";
    static constexpr auto fields =
        std::tuple_cat(RecordSchema<ChainDetail>::fields,
                       std::tuple{defaulted("unlinked_stamp", &CachedChainDetail::unlinked_stamp)});
};

// "_chains.json": the chains, each with the stamp of the unlinked text written with them.
inline void serialize_chain_detail_list(std::string& out, const std::vector<ChainDetail>& chains,
                                        const std::string& unlinked_stamp) {
    std::vector<CachedChainDetail> cached;
    cached.reserve(chains.size());
    for (const auto& chain : chains)
        cached.push_back({chain, unlinked_stamp});
    append_json(out, cached, JsonStyle::Compact);
}

inline void serialize_unlinked_workflow_list(std::string& out,
                                             const std::vector<UnlinkedWorkflow>& workflows) {
    append_json(out, workflows, JsonStyle::Compact);
}

inline Result<std::vector<CachedChainDetail>> deserialize_chain_detail_list(std::string_view json) {
    return read_json<std::vector<CachedChainDetail>>(json);
}

inline Result<std::vector<UnlinkedWorkflow>> deserialize_unlinked_workflow_list(
    std::string_view json) {
    return read_json<std::vector<UnlinkedWorkflow>>(json);
}

}  // namespace zolm::records
