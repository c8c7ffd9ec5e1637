#include "features/app_settings/app_settings_panel.hpp"

namespace zolm::features {

ui::Node AppSettingsPanel(const AppSettingsPanelProps&) {
    return ui::placeholder();
}

}  // namespace zolm::features
