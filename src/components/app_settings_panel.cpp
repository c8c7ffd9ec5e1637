/*
 * Fills the application settings' place with a placeholder, ignoring its props.
 */
#include "components/app_settings_panel.hpp"

namespace zolm::components {

ui::Node AppSettingsPanel(const AppSettingsPanelProps&) {
    return ui::placeholder();
}

}  // namespace zolm::components
