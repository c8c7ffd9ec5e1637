// An app's card masks the values the load found to hold a secret, and only those: the render
// reads the load's answer and never judges a value again, however often it runs. A long value is
// cut where no cell or tooltip could show more.

#include "features/app_settings/app_settings_cards.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/hooks.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::features {
namespace {

using azure::SettingStatus;
using ui::testing::DomNode;
using ui::testing::TestHost;
using Cells = std::vector<std::string>;

struct CardProps {
    AppSettingChecks checks;

    bool operator==(const CardProps&) const = default;
};

ui::Node Card(const CardProps& props) {
    const AppSettingsSignals s{ui::use_signal(std::vector<records::FunctionApp>{}),
                               ui::use_signal(std::vector<AppSettingChecks>{}),
                               ui::use_signal(false), ui::use_signal(std::optional<std::string>{})};
    const auto resetting = ui::use_signal(std::optional<SettingKey>{});
    const auto revealed = ui::use_signal(RevealedValues{});
    records::AzConfig config;
    config.resource_group = "rg-int";
    const AppSettingsCardContext context{s, resetting, revealed, config, true, [] {}};
    return app_settings_card(context, props.checks.app, &props.checks);
}

CheckedSetting row(std::string name, std::string live, std::string expected, bool live_secret,
                   bool expected_secret) {
    return {{{SettingStatus::Differs, {}}, std::move(name), std::move(live), std::move(expected)},
            live_secret,
            expected_secret};
}

std::vector<Cells> rows(TestHost& host) {
    std::vector<Cells> out;
    for (DomNode* tr : host.dom().by_class("data-row")) {
        Cells cells;
        for (DomNode* cell : tr->children)
            if (cell->kind == DomNode::Kind::Element) cells.push_back(cell->text_content());
        out.push_back(std::move(cells));
    }
    return out;
}

TEST(AppSettingsCard, MasksWhatTheLoadFoundSecretAndNothingElse) {
    // Against what the rule would say of each value: the card shows what the load decided.
    const CardProps props{{"fa-orders",
                           {row("ApiKey", "Password=p4ss", "orders", false, true),
                            row("Queue", "orders", "Password=p4ss", true, false)},
                           std::nullopt}};
    TestHost host([props] { return ui::component(Card, props, "Card"); });
    host.settle();
    EXPECT_EQ(
        rows(host),
        (std::vector<Cells>{{"ApiKey", "Password=p4ss", "Show••••••••", "≠", "Reset to expected"},
                            {"Queue", "Show••••••••", "Password=p4ss", "≠", "Reset to expected"}}));

    host.click(host.dom().by_text("button", "Show"));
    EXPECT_EQ(rows(host)[0],
              (Cells{"ApiKey", "Password=p4ss", "Hideorders", "≠", "Reset to expected"}));
    host.click(host.dom().by_text("button", "Hide"));
    EXPECT_EQ(rows(host)[0],
              (Cells{"ApiKey", "Password=p4ss", "Show••••••••", "≠", "Reset to expected"}));
}

TEST(AppSettingsCard, ALongValueIsShownCut) {
    const std::string long_value = std::string(4095, 'x') + "éyz";
    const CardProps props{{"fa-orders",
                           {row("Blob", long_value, "short", false, false),
                            row("Secret", "s", long_value, false, true)},
                           std::nullopt}};
    TestHost host([props] { return ui::component(Card, props, "Card"); });
    host.settle();
    const std::string cut = std::string(4095, 'x') + "é…";
    DomNode* blob = host.dom().by_class("data-row").at(0)->children.at(1);
    EXPECT_EQ(blob->text_content(), cut);
    EXPECT_EQ(blob->attr("title"), cut);
    host.click(host.dom().by_text("button", "Show"));
    EXPECT_EQ(rows(host)[1].at(2), "Hide" + cut);
    // Values that fit show whole.
    EXPECT_EQ(rows(host)[0].at(2), "short");
}

}  // namespace
}  // namespace zolm::features
