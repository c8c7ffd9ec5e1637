/*
 * Shows a placeholder for a chain's details; no signal is read.
 */
#include "components/chain_detail_view.hpp"

namespace zolm::components {

ui::Node ChainDetailView(const ChainDetailViewProps&) {
    return ui::placeholder();
}

}  // namespace zolm::components
