// What the main screen renders: the top bar, the tab bar, the main area with its loading text,
// error panels and tab stack, the chains view, the activity drawer and the refresh confirmation.

#include <algorithm>

#include <fmt/format.h>

#include "base/clock.hpp"
#include "base/text.hpp"
#include "base/utf8.hpp"
#include "base/version.hpp"
#include "features/activity/activity_panel.hpp"
#include "features/common/click_handlers.hpp"
#include "screens/main_screen_state.hpp"
#include "services/azure/azure_errors.hpp"

namespace zolm::screens {

using namespace ui;
using records::AzConfig;

namespace {

// Formatted once at program start and reused by each render.
const std::string kVersionText = fmt::format("v{}", kVersion);

// A click handler running `action` with the screen's state.
template <class F>
Handler on(const MainState& s, F action) {
    // The handler holds a copy of the state because it runs after the render that made it has
    // returned, when a reference to that render's state would be dangling.
    return [s, action](const Event&) { action(s); };
}

Node environment_badge_node(const AzConfig& config) {
    const auto badge = environment_badge(config);
    if (!badge) return placeholder();
    return el("span").cls(badge->cls)(text(badge->text));
}

Node principal_button(const MainState& s) {
    const auto& principal = s.principal_id.get();
    const bool copied = s.principal_copied.get();
    if (!principal) return placeholder();
    // Copied out of the signal so that the click handler owns its text and does not depend on a
    // reference into a value that may be replaced.
    const std::string id = *principal;
    return el("button")
        .cls("topbar-principal")
        .attr("title",
              fmt::format("Logic App managed identity\nPrincipal ID: {}\nClick to copy", id))
        .on_click([s, id](const Event&) { copy_principal_id(s, id); })(
            text(copied ? std::string("✅ copied") : "🆔 " + short_principal_id(id)));
}

// Makes one pass over kTabs, collecting buttons until the group changes and then wrapping them in
// one div. Rows of one group must therefore stand next to each other: groups 1, 1, 2 give two
// divs, while 1, 2, 1 would give three.
Node tab_bar(const MainState& s) {
    const MainTab active = s.active_tab.get();
    // Read so that the dot's age is renewed every minute.
    (void)s.minute_tick.get();
    std::vector<Node> groups;
    std::vector<Node> buttons;
    for (std::size_t i = 0; i < kTabs.size(); ++i) {
        const TabRow& row = kTabs[i];
        const bool chains = row.id == MainTab::Chains;
        std::string cls = chains ? "topbar-tab topbar-tab-text" : "topbar-tab";
        if (row.id == active) cls += " active";
        Node dot = placeholder();
        if (chains) {
            const auto fresh =
                freshness_dot(s.last_checked.get(), static_cast<std::int64_t>(unix_seconds_now()));
            dot = el("span").cls(fresh.cls).attr("title", fresh.title)();
        }
        buttons.push_back(el("button")
                              .cls(cls)
                              .attr("title", row.title)
                              .on_click([s, tab = row.id](const Event&) { select_tab(s, tab); })(
                                  text(row.icon), std::move(dot)));
        // The size test comes first, so the last row closes its group without reading past the end
        // of kTabs.
        if (i + 1 == kTabs.size() || kTabs[i + 1].group != row.group) {
            groups.push_back(el("div").cls("topbar-group")(std::move(buttons)));
            // The vector has just been moved from; clearing it puts it in a known empty state
            // before the next group uses it.
            buttons.clear();
        }
    }
    return el("div").cls("topbar-tabs")(std::move(groups));
}

Node top_bar(const MainState& s) {
    const AzConfig& config = s.config;
    const std::string directory = fmt::format("{} / {}", config.resource_group, config.app_name);
    // One flag covers the first discovery, a recompute and a refresh. During any of them both
    // buttons are disabled and both show their busy text, whichever was clicked.
    const bool loading = s.chains_loading.get();
    const bool running = s.check_running.get();
    const auto progress = s.check_progress.get();
    const bool no_chains = s.chains.get().empty();
    // The icon stands for the theme a click leads to: a moon while the light theme is on, a sun
    // while it is off.
    const bool light = s.light_theme.get();
    return el("div").cls("topbar")(
        el("button")
            .cls("btn btn-back")
            .on_click(on(s, [](const MainState& m) { m.on_back(); }))(text("‹ Back")),
        environment_badge_node(config),
        el("span").cls("topbar-dir").attr("title", directory)(text(directory)), principal_button(s),
        el("span").cls("topbar-version")(text(kVersionText)), tab_bar(s),
        el("button")
            .cls("btn btn-small")
            .attr("title",
                  "Rebuild chains from the manual-links file without re-fetching workflows from "
                  "Azure")
            .attr_if(loading, "disabled")
            .on_click(on(s, recompute_click))(text(loading ? "Recomputing…" : "Recompute links")),
        el("button")
            .cls("btn btn-small")
            .attr_if(loading, "disabled")
            .on_click(on(s, open_refresh_confirm))(text(loading ? "Refreshing…" : "Refresh")),
        el("button")
            .cls("btn btn-small")
            .attr("title",
                  "Run health checks on all chains (success rate, dead letters, stuck runs)")
            .attr_if(running || loading || no_chains, "disabled")
            .on_click(on(s, check_all_click))(
                text(running ? fmt::format("Checking {}/{}…", progress.first, progress.second)
                             : std::string("⚡ Check all"))),
        el("div").cls("topbar-spacer")(),
        el("button").cls("btn-theme").on_click(on(s, toggle_theme))(text(light ? "🌙" : "☀️")),
        el("div").cls("login-banner")(el("span").cls("dot ok")(),
                                      el("span").cls("account-name")(text("Azure"))));
}

// Serves two failures with one frame. An expired session gets a sign-in button and no role list,
// because signing in again is the cure; a missing role gets the suggested roles, the scope and the
// portal link instead. Both end with Dismiss and keep the raw error text under the details.
Node access_error_panel(const MainState& s, const std::string& error, bool expired) {
    const std::string scope = site_scope(s.config);
    Node roles = placeholder();
    std::vector<Node> buttons;
    if (expired) {
        buttons.push_back(el("button")
                              .cls("access-btn access-btn-primary")
                              .on_click(on(s, sign_in_again_click))(text("Sign in again")));
    } else {
        roles = el("div").cls("access-roles")(
            el("div").cls("access-roles-title")(text("Suggested roles (any one is enough):")),
            el("ul")(
                el("li")(el("code")(text("Logic App Standard Operator")),
                         text(" — read + run workflows")),
                el("li")(el("code")(text("Logic App Contributor")), text(" — full management")),
                el("li")(el("code")(text("Reader")), text(" + "),
                         el("code")(text("Logic App Standard Reader")), text(" — read-only"))),
            el("div").cls("access-scope-title")(text("Scope to grant on:")),
            el("code").cls("access-scope")(text(scope)));
        // Copies the same string that the panel displays as the scope, so what is pasted into a
        // role assignment matches what was read here.
        buttons.push_back(
            el("button")
                .cls("access-btn")
                .on_click(features::copy_text_to_clipboard(scope))(text("Copy scope")));
        buttons.push_back(el("button")
                              .cls("access-btn access-btn-primary")
                              .on_click(features::portal_link_click(iam_portal_url(s.config)))(
                                  text("Open IAM in Portal")));
        buttons.push_back(el("button")
                              .cls("access-btn")
                              .attr("title", "Try a different account that has the role")
                              .on_click(on(s, switch_account_click))(text("Switch account")));
    }
    // Clearing the error removes the cover from the tab stack, which makes the panels usable again
    // without another discovery.
    buttons.push_back(
        el("button").cls("access-btn").on_click(on(s, dismiss_discovery_error))(text("Dismiss")));
    return el("div").cls("detail-pane")(el("div").cls("detail-empty")(el("div").cls(
        expired ? "access-error access-error-expired" : "access-error access-error-no-role")(
        el("h3")(
            text(expired ? "Azure session needs re-authentication" : "Missing Azure RBAC role")),
        el("p")(text(
            expired ? "Your token expired or was revoked. Sign in again to refresh credentials."
                    : "Your account is signed in, but it doesn't have the role required to "
                      "read this Logic App's workflows. Re-signing in as the same user won't "
                      "help — an Owner or User Access Administrator needs to assign you a "
                      "role on this resource (or the resource group).")),
        std::move(roles), el("div").cls("access-actions")(std::move(buttons)),
        el("details")(el("summary")(text("Show technical details")), el("pre")(text(error))))));
}

// Renders a frame for every tab on each pass and hides the inactive ones by style. Leaving them
// out instead would unmount their panels and lose the state those hold.
Node tab_stack(const MainState& s) {
    const MainTab active = s.active_tab.get();
    std::vector<Node> panes;
    for (const TabRow& row : kTabs) {
        const char* shown = row.id == active ? "" : "display:none";
        Node panel = placeholder();
        // Tabs without a lazy index are built from the first render. A lazy one stays a
        // placeholder until mount_opened_tab has raised its flag, so its panel appears in the
        // render after that. The index is tested first because it may only be dereferenced when it
        // is there.
        if (const auto index = lazy_tab_index(row.id); !index || s.tab_opened[*index].get()) {
            panel = row.panel(s);
        }
        // The frame decides the wrapping alone: Pane adds an inner detail pane, Chains has its own
        // wrapper class, and Bare puts the panel straight into the content div.
        switch (row.frame) {
            case TabFrame::Pane:
                panes.push_back(el("div")
                                    .cls("main-content")
                                    .style(shown)(el("div").cls("detail-pane")(std::move(panel))));
                break;
            case TabFrame::Chains:
                panes.push_back(el("div").cls("chains-tab-wrap").style(shown)(std::move(panel)));
                break;
            case TabFrame::Bare:
                panes.push_back(el("div").cls("main-content").style(shown)(std::move(panel)));
                break;
        }
    }
    return el("div").cls("view-stack")(std::move(panes));
}

// The loading text or the discovery failure, shown over the tab stack, or nothing.
Node discovery_status(const MainState& s) {
    // Loading is tested before the error, so the loading text wins if both are set.
    if (s.chains_loading.get()) {
        return el("div").cls("detail-pane")(
            el("div").cls("detail-empty")(el("p")(text(session::kFetchingChainsText))));
    }
    if (const auto& error = s.discovery_error.get()) {
        // The kind is worked out from the error's text. Other leaves the switch and shows that
        // text as it is, without advice about signing in or roles.
        switch (azure::classify_auth_error(*error)) {
            case azure::AuthErrorKind::SessionExpired:
                return access_error_panel(s, *error, true);
            case azure::AuthErrorKind::MissingRole:
                return access_error_panel(s, *error, false);
            case azure::AuthErrorKind::Other:
                break;
        }
        return el("div").cls("detail-pane")(
            el("div").cls("detail-empty")(el("div").cls("az-error")(text(*error))));
    }
    return placeholder();
}

// The tab stack stays mounted while chains are discovered again or discovery failed, so a
// reload keeps every panel's state (a log tail, a running requeue, the tester's answer); the
// loading text or the failure covers it meanwhile.
Node main_area(const MainState& s) {
    Node status = discovery_status(s);
    // Has to be read before status is moved into the tree below; afterwards its kind would no
    // longer be dependable.
    const bool covered = status.kind() != Node::Kind::Placeholder;
    return el("div").cls("main-area")(
        tab_stack(s),
        covered ? el("div").cls("main-area-status")(std::move(status)) : placeholder());
}

// A click on the backdrop cancels. The card stops its clicks from travelling up to the backdrop;
// without that, any click on the card's text would close the dialog too.
Node refresh_confirmation(const MainState& s) {
    if (!s.refresh_confirm_open.get()) return placeholder();
    return el("div")
        .cls("modal-backdrop")
        .on_click(on(s, close_refresh_confirm))(
            el("div")
                .cls("modal-card")
                .on_click(features::stop_propagation_handler())(
                    el("h3").cls("modal-title")(text("Refresh chains?")),
                    el("p").cls("modal-body")(text(
                        "This clears the chain-discovery cache and re-fetches every workflow from "
                        "Azure. It can take a while on large Logic Apps.")),
                    el("div").cls("modal-actions")(
                        el("button")
                            .cls("btn btn-small")
                            .on_click(on(s, close_refresh_confirm))(text("Cancel")),
                        el("button")
                            .cls("btn btn-small btn-primary")
                            .on_click(on(s, confirm_refresh_chains))(text("Refresh")))));
}

}  // namespace

// Picks a badge from the label, or from the resource group and app name if there is no label. With
// no label, "rg-orders-dev" and "orders-app" give "DEV"; the label "Orders Prod" keeps its own
// text and takes the production class. Without a label or a known word there is no badge.
std::optional<EnvironmentBadge> environment_badge(const AzConfig& config) {
    const std::string source = config.label.empty()
                                   ? fmt::format("{} {}", config.resource_group, config.app_name)
                                   : config.label;
    // The words are ASCII, and no non-ASCII letter lower-cases into an ASCII letter of them, so
    // ASCII lower-casing finds exactly what full lower-casing would.
    const std::string lower = ascii_lower(source);
    auto has = [&](std::string_view word) { return lower.find(word) != std::string::npos; };
    const char* word = nullptr;
    const char* cls = "env-badge";
    // The words are searched anywhere in the text and the first match wins, so the order is a
    // priority: "prod-test" is PROD, not UAT. "staging" needs its own test because it does not
    // contain "stg".
    if (has("prod")) {
        word = "PROD";
        cls = "env-badge env-badge-prod";
    } else if (has("stg") || has("staging")) {
        word = "STG";
        cls = "env-badge env-badge-stg";
    } else if (has("dev")) {
        word = "DEV";
        cls = "env-badge env-badge-dev";
    } else if (has("uat") || has("test")) {
        word = "UAT";
        cls = "env-badge env-badge-uat";
    }
    // A label is shown as written, even when no word matched; the word then affects just the
    // class, which stays the plain one if nothing was found.
    if (!config.label.empty()) return EnvironmentBadge{config.label, cls};
    if (!word) return std::nullopt;
    return EnvironmentBadge{word, cls};
}

// Shortens an id for the button: "12345678-abcd" becomes "12345678…". An id of eight characters or
// fewer comes back whole and without the ellipsis.
std::string short_principal_id(const std::string& principal_id) {
    // Counted in characters, so that an unexpected non-ASCII id is never cut inside one.
    const std::size_t cut = utf8_prefix_bytes(principal_id, 8);
    if (cut == principal_id.size()) return principal_id;
    return principal_id.substr(0, cut) + "…";
}

// Turns the age of the newest check into a class and a tooltip. With the newest check at 9700, a
// clock of 9999 gives an age of 299 and "299s ago"; at 10000 the age is 300, which is already
// stale and reads "5m ago". From 3600 seconds on it counts whole hours, rounded down, so 7199
// seconds is "1h ago".
FreshnessDot freshness_dot(const LastCheckedMap& last_checked, std::int64_t now) {
    if (last_checked.empty()) return {"freshness-dot freshness-none", "No KPIs collected yet"};
    // The latest time over all chains decides, so a single recent check is enough for a fresh dot.
    std::uint64_t newest = 0;
    for (const auto& [label, ts] : last_checked)
        newest = std::max(newest, ts);
    // A negative time becomes 0 here, since casting it to unsigned would give a huge clock value
    // and a huge age.
    const std::uint64_t clock = now < 0 ? 0 : static_cast<std::uint64_t>(now);
    // The subtraction is unsigned and would wrap if a stored time were ahead of the clock, for
    // instance after the clock was set back. Such a time counts as age 0 and shows as fresh.
    const std::uint64_t age = clock > newest ? clock - newest : 0;
    if (age < 300) {
        return {"freshness-dot freshness-fresh", fmt::format("KPIs fresh ({}s ago)", age)};
    }
    if (age < 3600) {
        return {"freshness-dot freshness-stale",
                fmt::format("KPIs stale — last check {}m ago", age / 60)};
    }
    return {"freshness-dot freshness-old",
            fmt::format("KPIs very stale — last check {}h ago", age / 3600)};
}

// Returns a copy, so the result stays valid when the list is replaced by a later discovery. It is
// none both when nothing is selected and when the selected label is no longer in the list; if a
// label occurs twice, the first chain is taken.
std::optional<records::ChainDetail> find_selected_chain(const ChainList& chains,
                                                        const std::optional<std::string>& label) {
    if (!label) return std::nullopt;
    const auto it = std::find_if(chains.begin(), chains.end(),
                                 [&](const records::ChainDetail& c) { return c.label == *label; });
    if (it == chains.end()) return std::nullopt;
    return *it;
}

// Builds the site's full Azure resource id, the form in which a role assignment names its scope.
std::string site_scope(const AzConfig& config) {
    return fmt::format("/subscriptions/{}/resourceGroups/{}/providers/Microsoft.Web/sites/{}",
                       config.subscription, config.resource_group, config.app_name);
}

// The bars, main area and dialog come from plain functions, so the signals they read are read
// during MainScreen's own render. The activity panel is a component of its own and gets no state
// from here.
Node main_screen_view(const MainState& s) {
    return el("div").cls("app")(
        top_bar(s), main_area(s),
        component(features::ActivityPanel, features::ActivityPanelProps{}, "ActivityPanel"),
        refresh_confirmation(s));
}

}  // namespace zolm::screens
