#include "features/app_settings/app_settings_cards.hpp"

#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/secret_mask.hpp"
#include "base/utf8.hpp"
#include "features/app_settings/app_settings_state.hpp"

namespace zolm::features {

namespace {

using ui::el;
using ui::Event;
using ui::Node;
using ui::text;

constexpr const char* kResizeTitle = "Drag the right edge to resize";

// A cell shows one line of its value and its tooltip a screen at most: a longer value is cut
// there, so that a value of megabytes is not copied into the page at every render of the table.
constexpr std::size_t kShownCharacters = 4096;

std::string shown_value(const std::string& value) {
    const std::size_t cut = utf8_prefix_bytes(value, kShownCharacters);
    if (cut == value.size()) return value;
    return value.substr(0, cut) + "…";
}

// `secret`: the load found the value to hold one.
Node value_cell(const AppSettingsCardContext& c, const std::string& app, const std::string& name,
                const char* column, const std::optional<std::string>& value, bool secret) {
    // "—" is for a value that is not there; one that is there but empty shows empty.
    if (!value) return el("td").cls("settings-value-cell").attr("title", "—")(text("—"));
    if (!secret) {
        const std::string shown = shown_value(*value);
        return el("td").cls("settings-value-cell").attr("title", shown)(text(shown));
    }
    const std::string key = app + "\n" + name + "\n" + column;
    const bool shown = c.revealed.get().contains(key);
    auto toggle = [revealed = c.revealed, key, shown](const Event&) {
        RevealedValues next = revealed.peek();
        if (shown) {
            next.erase(key);
        } else {
            next.insert(key);
        }
        revealed.set(std::move(next));
    };
    const std::string revealed_text = shown ? shown_value(*value) : std::string();
    return el("td")
        .cls("settings-value-cell")
        .attr("title", shown ? revealed_text : "Hidden: looks like a secret")(
            el("button")
                .cls("btn btn-small settings-reveal")
                .attr("title", shown ? "Hide this value" : "Show this value")
                .on_click(std::move(toggle))(text(shown ? "Hide" : "Show")),
            el("span").cls(shown ? "" : "settings-masked")(
                text(shown ? revealed_text : std::string(kSecretMask))));
}

Node setting_row(const AppSettingsCardContext& c, const std::string& app,
                 const CheckedSetting& row) {
    const azure::SettingCheck& check = row.check;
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
            value_cell(c, app, check.name, "live", live, row.live_secret),
            ui::when(c.has_store, value_cell(c, app, check.name, "expected", check.expected,
                                             row.expected_secret)),
            el("td")(el("span").cls(badge.cls).attr("title", badge.tooltip)(text(badge.mark))),
            el("td")(std::move(reset)));
}

// `column` is the class that gives the column its first width.
Node header_cell(const char* label, const char* column, bool resizable) {
    auto cell = el("th").cls(column);
    if (resizable) cell = std::move(cell).attr("title", kResizeTitle);
    return std::move(cell)(text(label));
}

}  // namespace

Node app_settings_card(const AppSettingsCardContext& c, const std::string& app,
                       const AppSettingChecks* result) {
    const std::size_t count = result ? result->checks.size() : 0;
    Node body;
    if (result && result->read_error) {
        body = el("div").cls("az-error")(text("Settings unreadable: " + *result->read_error));
    } else if (count == 0) {
        body = el("div").cls("empty-small")(text("No app settings found."));
    } else {
        std::vector<Node> rows;
        for (const auto& row : result->checks)
            rows.push_back(setting_row(c, app, row));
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

}  // namespace zolm::features
