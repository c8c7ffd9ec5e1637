#include "features/app_settings/app_settings_panel.hpp"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/secret_mask.hpp"
#include "base/text.hpp"
#include "features/app_settings/app_settings_state.hpp"
#include "features/app_settings/app_settings_tasks.hpp"
#include "features/common/function_app_cards.hpp"
#include "features/common/refresh_button.hpp"
#include "features/common/secret_setting.hpp"
#include "ui/hooks.hpp"

namespace zolm::features {

namespace {

using ui::el;
using ui::Event;
using ui::Node;
using ui::text;

constexpr const char* kResizeTitle = "Drag the right edge to resize";

// The values the user chose to see: app, setting and column, joined by new lines.
using Revealed = std::set<std::string>;

struct TableContext {
    const AppSettingsSignals& s;
    ui::Signal<std::optional<SettingKey>> resetting;
    ui::Signal<Revealed> revealed;
    const records::AzConfig& config;
    bool has_store;
    std::function<void()> reload;
};

Node value_cell(const TableContext& c, const std::string& app, const std::string& name,
                const char* column, const std::optional<std::string>& value) {
    // "—" is for a value that is not there; one that is there but empty shows empty.
    if (!value) return el("td").cls("settings-value-cell").attr("title", "—")(text("—"));
    if (!is_secret_setting(name, *value))
        return el("td").cls("settings-value-cell").attr("title", *value)(text(*value));
    const std::string key = app + "\n" + name + "\n" + column;
    const bool shown = c.revealed.get().contains(key);
    auto toggle = [revealed = c.revealed, key, shown](const Event&) {
        Revealed next = revealed.peek();
        if (shown) {
            next.erase(key);
        } else {
            next.insert(key);
        }
        revealed.set(std::move(next));
    };
    return el("td")
        .cls("settings-value-cell")
        .attr("title", shown ? *value : "Hidden: looks like a secret")(
            el("button")
                .cls("btn btn-small settings-reveal")
                .attr("title", shown ? "Hide this value" : "Show this value")
                .on_click(std::move(toggle))(text(shown ? "Hide" : "Show")),
            el("span").cls(shown ? "" : "settings-masked")(
                text(shown ? *value : std::string(kSecretMask))));
}

Node setting_row(const TableContext& c, const std::string& app, const azure::SettingCheck& check) {
    const SettingBadge badge = setting_badge(check.status);
    Node reset;
    if (can_reset_setting(check, c.has_store)) {
        const SettingKey key{app, check.name};
        const bool running = c.resetting.get() == key;
        reset = el("button")
                    .cls("btn btn-small")
                    .attr("title",
                          fmt::format("az webapp config appsettings set --name {} --resource-group "
                                      "{} --settings {}=<expected value>",
                                      app, c.config.resource_group, check.name))
                    .attr_if(running, "disabled")
                    .on_click([s = c.s, resetting = c.resetting, config = c.config, key,
                               value = *check.expected, reload = c.reload](const Event&) {
                        start_setting_reset(s, resetting, config.subscription,
                                            config.resource_group, key, value, reload);
                    })(text(running ? "Resetting…" : "Reset to expected"));
    }
    const std::optional<std::string> live = check.status.kind == azure::SettingStatus::Missing
                                                ? std::nullopt
                                                : std::optional<std::string>(check.live_value);
    return el("tr")
        .cls("data-row")
        .key(check.name)(
            el("td").cls("name-cell")(text(check.name)),
            value_cell(c, app, check.name, "live", live),
            ui::when(c.has_store, value_cell(c, app, check.name, "expected", check.expected)),
            el("td")(el("span").cls(badge.cls).attr("title", badge.tooltip)(text(badge.mark))),
            el("td")(std::move(reset)));
}

// `column` is the class that gives the column its first width.
Node header_cell(const char* label, const char* column, bool resizable) {
    auto cell = el("th").cls(column);
    if (resizable) cell = std::move(cell).attr("title", kResizeTitle);
    return std::move(cell)(text(label));
}

Node app_card(const TableContext& c, const std::string& app, const AppSettingChecks* result) {
    const std::size_t count = result ? result->checks.size() : 0;
    Node body;
    if (result && result->read_error) {
        body = el("div").cls("az-error")(text("Settings unreadable: " + *result->read_error));
    } else if (count == 0) {
        body = el("div").cls("empty-small")(text("No app settings found."));
    } else {
        std::vector<Node> rows;
        for (const auto& check : result->checks)
            rows.push_back(setting_row(c, app, check));
        body = el("table").cls("data-table app-settings-table")(
            el("thead")(el("tr")(
                header_cell("Key", "settings-col-key", true),
                header_cell("Live Value", "settings-col-value", true),
                ui::when(c.has_store, header_cell("Expected Value", "settings-col-value", true)),
                header_cell("Status", "settings-col-status", true),
                header_cell("", "settings-col-reset", false))),
            el("tbody")(std::move(rows)));
    }
    const std::string counted =
        result && result->read_error ? "unreadable" : fmt::format("{} settings", count);
    return el("div")
        .cls("app-card")
        .key(app)(el("div").cls("card-header")(el("h3").attr("title", app)(text(app)),
                                               el("span").cls("card-count")(text(counted))),
                  std::move(body));
}

}  // namespace

Node AppSettingsPanel(const AppSettingsPanelProps& props) {
    const auto apps = ui::use_signal(std::vector<records::FunctionApp>{});
    const auto checks = ui::use_signal(std::vector<AppSettingChecks>{});
    const auto loading = ui::use_signal(true);
    const auto error = ui::use_signal(std::optional<std::string>{});
    const auto resetting = ui::use_signal(std::optional<SettingKey>{});
    const auto revealed = ui::use_signal(Revealed{});

    const AppSettingsSignals s{apps, checks, loading, error};
    const auto& config = props.config;
    const bool has_store = !trim(config.app_config_store).empty();
    std::function<void()> reload = [s, config] {
        start_settings_load(s, config.subscription, config.resource_group, config.app_config_store);
    };
    // Reads no signal, so it runs once, after the first render.
    ui::use_effect([reload] { reload(); });

    const bool is_loading = loading.get();
    const TableContext context{s, resetting, revealed, config, has_store, reload};
    const auto& results = checks.get();
    Node body = function_app_cards(is_loading, "Loading app settings…", error.get(), apps.get(),
                                   [&](const records::FunctionApp& app) {
                                       const AppSettingChecks* result = nullptr;
                                       for (const auto& entry : results)
                                           if (entry.app == app.name) {
                                               result = &entry;
                                               break;
                                           }
                                       return app_card(context, app.name, result);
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
