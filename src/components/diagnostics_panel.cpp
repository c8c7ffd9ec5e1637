/*
 * Fills the diagnostics panel's place with a placeholder, ignoring its props.
 */
#include "components/diagnostics_panel.hpp"

namespace zolm::components {

ui::Node DiagnosticsPanel(const DiagnosticsPanelProps&) {
    return ui::placeholder();
}

}  // namespace zolm::components
