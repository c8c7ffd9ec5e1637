#include "features/chain_detail/chain_detail_view.hpp"

namespace zolm::features {

ui::Node ChainDetailView(const ChainDetailViewProps&) {
    return ui::placeholder();
}

}  // namespace zolm::features
