#include "features/chain_list/chain_list.hpp"

namespace zolm::features {

ui::Node ChainList(const ChainListProps&) {
    return ui::placeholder();
}

}  // namespace zolm::features
