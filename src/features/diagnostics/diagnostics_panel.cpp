#include "features/diagnostics/diagnostics_panel.hpp"

namespace zolm::features {

ui::Node DiagnosticsPanel(const DiagnosticsPanelProps&) {
    return ui::placeholder();
}

}  // namespace zolm::features
