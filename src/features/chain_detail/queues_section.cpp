#include "features/chain_detail/queues_section.hpp"

namespace zolm::features {

QueuePanelSignals use_queue_panel_signals(const records::AzConfig&) {
    return {};
}

ui::Node QueuesSection(const QueuesSectionProps&) {
    return ui::placeholder();
}

}  // namespace zolm::features
