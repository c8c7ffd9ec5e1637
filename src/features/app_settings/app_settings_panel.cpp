#include "features/app_settings/app_settings_panel.hpp"

#include <string>
#include <utility>
#include <vector>

#include "base/text.hpp"
#include "features/app_settings/app_settings_cards.hpp"
#include "features/app_settings/app_settings_tasks.hpp"
#include "features/common/function_app_cards.hpp"
#include "features/common/refresh_button.hpp"
#include "ui/hooks.hpp"

namespace zolm::features {

namespace {

using ui::el;
using ui::Node;
using ui::text;

}  // namespace

Node AppSettingsPanel(const AppSettingsPanelProps& props) {
    const auto apps = ui::use_signal(std::vector<records::FunctionApp>{});
    const auto checks = ui::use_signal(std::vector<AppSettingChecks>{});
    const auto loading = ui::use_signal(true);
    const auto error = ui::use_signal(std::optional<std::string>{});
    const auto resetting = ui::use_signal(std::optional<SettingKey>{});
    const auto revealed = ui::use_signal(RevealedValues{});

    const AppSettingsSignals s{apps, checks, loading, error};
    const auto& config = props.config;
    const bool has_store = !trim(config.app_config_store).empty();
    std::function<void()> reload = [s, config] {
        start_settings_load(s, config.subscription, config.resource_group, config.app_config_store);
    };
    // Reads no signal, so it runs once, after the first render.
    ui::use_effect([reload] { reload(); });

    const bool is_loading = loading.get();
    const AppSettingsCardContext context{s, resetting, revealed, config, has_store, reload};
    const auto& results = checks.get();
    Node body = function_app_cards(is_loading, "Loading app settings…", error.get(), apps.get(),
                                   [&](const records::FunctionApp& app) {
                                       const AppSettingChecks* result = nullptr;
                                       for (const auto& entry : results)
                                           if (entry.app == app.name) {
                                               result = &entry;
                                               break;
                                           }
                                       return app_settings_card(context, app.name, result);
                                   });

    return el("div").cls("view-panel")(
        el("div").cls("view-header")(el("h2")(text("App Settings & Config Drift")),
                                     refresh_button("Refresh", is_loading, reload)),
        ui::when(!has_store,
                 el("div").cls("panel-note")(text(
                     "No App Configuration store set on this profile — showing live app settings "
                     "only, no expected-value comparison. Edit the profile to add one."))),
        std::move(body));
}

}  // namespace zolm::features
