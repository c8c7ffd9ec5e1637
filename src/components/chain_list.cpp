/*
 * Shows a placeholder for the chain list; on_select is not called.
 */
#include "components/chain_list.hpp"

namespace zolm::components {

ui::Node ChainList(const ChainListProps&) {
    return ui::placeholder();
}

}  // namespace zolm::components
