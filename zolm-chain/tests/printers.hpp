/*
 * Gives GoogleTest a text for each record in a failed comparison; the overloads are found because
 * they stand in the records' own namespace.
 */
#pragma once
// Readable failure output for the library's records.

#include <ostream>

#include "graph/chains.hpp"
#include "graph/workflow_graph.hpp"
#include "graph/workflow_scan.hpp"

namespace zolm::chain {

inline void PrintTo(const EndpointRef& e, std::ostream* os) {
    *os << "(" << e.kind << ", " << e.detail << ")";
}

inline void PrintTo(const GraphEdge& e, std::ostream* os) {
    *os << "->" << e.target << " [" << e.label << "]";
}

inline void PrintTo(const ChainStep& s, std::ostream* os) {
    *os << s.workflow << " via '" << s.via << "'";
}

// One step and one feeder print as "{ A via 'q'; feeders: F }".
inline void PrintTo(const DiscoveredChain& c, std::ostream* os) {
    *os << "{";
    for (const auto& s : c.steps) {
        *os << " ";
        PrintTo(s, os);
        *os << ";";
    }
    *os << " feeders:";
    for (const auto& f : c.feeders) {
        *os << " " << f;
    }
    *os << " }";
}

}  // namespace zolm::chain
