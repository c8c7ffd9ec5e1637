// The welcome screen: its state, the sign-in status line, the saved profiles and the place of the
// profile forms. What its controls do lives in welcome_signin.cpp and profile_setup.cpp.

#include "screens/welcome.hpp"

#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "screens/profiles_store.hpp"
#include "screens/welcome_state.hpp"

namespace zolm::screens {

using azure::AzSessionKind;
using records::AzConfig;
using ui::el;
using ui::Event;
using ui::Node;
using ui::text;
using ui::when;

namespace {

std::string_view without_scheme(std::string_view address) {
    const auto scheme = address.find("://");
    return scheme == std::string_view::npos ? address : address.substr(scheme + 3);
}

// One row: the coloured dot, the message, then whatever control belongs beside it. `dot` is used
// as the whole class string, so it carries the state as well, as in "dot warn".
Node status_line(const char* dot, std::string message, Node extra = ui::placeholder()) {
    return el("div").cls("az-status")(el("span").cls(dot), el("span")(text(std::move(message))),
                                      std::move(extra));
}

// Shared by the expired and signed-out states, which differ only in dot and message. The error
// comes from a sign-in that could not start; start_az_login clears it on the next click, before
// trying again.
Node sign_in_offer(const WelcomeState& s, const char* dot, const char* message) {
    const auto& error = s.login_error.get();
    Node error_lines = ui::placeholder();
    if (error) {
        // This lambda runs on the spot, so capturing by reference is fine here; the click handler
        // below must copy `s`, because it runs after this function has returned.
        error_lines = ui::fragment([&] {
            std::vector<Node> lines;
            lines.push_back(el("p").cls("welcome-login-error")(text(*error)));
            lines.push_back(el("p").cls("welcome-second-line")(
                text("If the browser didn't open, run "),
                el("code").cls("welcome-code")(text("az login")),
                text(" from a terminal, then click here again.")));
            return lines;
        }());
    }
    Node connect = el("button").cls("btn-primary").on_click([s](const Event&) {
        start_az_login(s);
    })(text("Connect to Azure"));
    return ui::fragment([&] {
        std::vector<Node> nodes;
        nodes.push_back(status_line(dot, message, std::move(connect)));
        nodes.push_back(std::move(error_lines));
        return nodes;
    }());
}

// No status means that no probe has answered yet. Starting a sign-in puts the screen back in that
// state, and login_wait_task then publishes each probe's answer, so "Not logged in" can show again
// between attempts while the browser sign-in is still going on.
Node status_block(const WelcomeState& s) {
    const auto& status = s.az_status.get();
    if (!status) return status_line("dot pulse", "Checking Azure login...");
    switch (status->kind) {
        case AzSessionKind::SignedIn: {
            // A signed-in status may come without an account; the name is then empty and the line
            // reads just "Connected: ".
            const std::string name = status->account ? status->account->name : std::string();
            Node switch_button =
                el("button")
                    .attr("title", "Sign in with a different Azure account")
                    .cls("az-switch-account")
                    .on_click([s](const Event&) { switch_account(s); })(text("Switch account"));
            std::vector<Node> nodes;
            nodes.push_back(status_line("dot ok", fmt::format("Connected: {}", name),
                                        std::move(switch_button)));
            // With no saved profiles, welcome_start_task opens the form by itself once it finds a
            // session, so the hint points at the choices below.
            nodes.push_back(when(s.profiles.get().empty(),
                                 el("p").cls("welcome-hint")(
                                     text("Select a Logic App below to start monitoring."))));
            return ui::fragment(std::move(nodes));
        }
        case AzSessionKind::Expired:
            return sign_in_offer(s, "dot warn", "Session expired");
        // A probe job that failed also arrives here, since probe_outcome turns it into
        // NotSignedIn.
        case AzSessionKind::NotSignedIn:
            return sign_in_offer(s, "dot error", "Not logged in");
        case AzSessionKind::CliMissing:
            // Leaves the switch for the install instructions below, which offer no sign-in button
            // because there is no tool to start.
            break;
    }
    std::vector<Node> nodes;
    nodes.push_back(status_line("dot error", "Azure CLI not found"));
    nodes.push_back(el("p").cls("welcome-cli-missing")(
        text("The 'az' command was not found. Install Azure CLI from "),
        el("a")
            .attr("href", std::string(azure::kAzInstallPage))
            .attr("target", "_blank")(text(std::string(without_scheme(azure::kAzInstallPage)))),
        text(" then restart the app.")));
    nodes.push_back(el("p").cls("welcome-second-line")(
        text("After installing, start the app from a new terminal (or log out and back in) so "
             "that PATH is read again.")));
    return ui::fragment(std::move(nodes));
}

std::string location_text(const AzConfig& profile) {
    return fmt::format("{} / {}", profile.resource_group, profile.app_name);
}

// Open captures the profile itself, while Edit and Delete capture its position, which holds only
// for the list this row was built from; both handlers check the range. open_saved_profile does not
// check the session, so the disabled button is what holds it back when signed out.
Node profile_row(const WelcomeState& s, const AzConfig& profile, std::size_t index,
                 bool signed_in) {
    const std::string location = location_text(profile);
    // Without a label the location takes the title's place and the second line is dropped, so it
    // never shows twice: "Prod" stands above "rg1 / orders", but an unlabelled profile shows "rg1
    // / orders" alone.
    return el("div").cls("profile-item")(
        el("div").cls("profile-main")(
            el("div")
                .cls("profile-label")
                .attr("title", profile.label.empty() ? location : profile.label)(
                    text(profile.label.empty() ? location : profile.label)),
            when(!profile.label.empty(),
                 el("div").cls("profile-sub").attr("title", location)(text(location))),
            when(!profile.tenant.empty(), el("span").cls("profile-tenant")(text(profile.tenant)))),
        el("div").cls("profile-actions")(
            el("button")
                .cls("btn btn-open btn-small")
                .attr("title", signed_in ? "Open this profile" : "Log in first")
                .attr_if(!signed_in, "disabled")
                .on_click([s, profile](const Event&) { open_saved_profile(s, profile); })(
                    text("Open →")),
            el("button")
                .cls("btn btn-small")
                .attr("title", "Edit")
                .on_click([s, index](const Event&) { edit_profile(s, index); })(text("Edit")),
            el("button")
                .cls("btn btn-small")
                .attr("title", "Delete")
                .on_click([s, index](const Event&) { delete_profile(s, index); })(text("×"))));
}

Node saved_profiles_block(const WelcomeState& s, bool signed_in) {
    const auto& profiles = s.profiles.get();
    if (profiles.empty()) return ui::placeholder();
    std::vector<Node> rows;
    // Counted by index because the position is the profile's only identity for editing and
    // deleting.
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        rows.push_back(profile_row(s, profiles[i], i, signed_in));
    }
    const auto& open_error = s.open_error.get();
    // `value_or` is needed because the arguments of `when` are evaluated even if its condition is
    // false.
    return el("div").cls("profile-section")(
        el("h3")(text("Profiles")), std::move(rows),
        when(open_error.has_value(), el("div").cls("az-error")(text(open_error.value_or("")))));
}

}  // namespace

Node Welcome(const WelcomeProps& props) {
    using ui::use_signal;
    WelcomeState s;
    s.az_status = use_signal<std::optional<azure::AzSessionStatus>>(std::nullopt);
    // Filled with the account's id when a probe finds a session; it stands in for profiles that
    // name no subscription.
    s.account_subscription = use_signal(std::string());
    s.form_label = use_signal(std::string());
    s.form_tenant = use_signal(std::string());
    s.form_resource_group = use_signal(std::string());
    s.form_app_name = use_signal(std::string());
    s.form_sb_namespace = use_signal(std::string());
    s.form_local_dir = use_signal(std::string());
    s.form_app_config_store = use_signal(std::string());
    s.form_devops_org = use_signal(std::string());
    s.form_devops_project = use_signal(std::string());
    s.form_error = use_signal<std::optional<std::string>>(std::nullopt);
    s.show_form = use_signal(false);
    // Position in `profiles` of the one being edited, none for a new one. delete_profile keeps it
    // in step: editing 3 and deleting 1 leaves 2.
    s.editing_index = use_signal<std::optional<std::size_t>>(std::nullopt);
    s.subscriptions = use_signal(std::vector<records::AzSubscription>());
    s.picked_subscription = use_signal(std::string());
    s.sites = use_signal(std::vector<records::LogicAppSite>());
    s.sites_error = use_signal<std::optional<std::string>>(std::nullopt);
    s.sb_namespaces = use_signal(std::vector<std::string>());
    // Empty when no listing is running.
    s.loading = use_signal(std::string());
    s.login_error = use_signal<std::optional<std::string>>(std::nullopt);
    // Read once per screen: the screen works on its own copy from then on.
    s.profiles = ui::use_signal_with<std::vector<AzConfig>>([] { return load_profiles(); });
    s.open_error = use_signal<std::optional<std::string>>(std::nullopt);
    s.on_open = props.on_open;

    // The task and the handlers below copy `s`, so every member has to be assigned before this
    // point.
    ui::use_coroutine([s] { return welcome_start_task(s); });

    const bool signed_in = is_signed_in(s.az_status.get());
    const bool show_form = s.show_form.get();
    // Editing uses the manual form even when signed in. A new profile gets the picker only with a
    // session, so an open form changes kind when the status does.
    const bool show_picker = show_form && !s.editing_index.get().has_value() && signed_in;

    Node form = ui::placeholder();
    if (show_picker) {
        form = profile_picker(s);
    } else if (show_form) {
        form = manual_profile_form(s);
    }

    return el("div").cls("welcome")(el("div").cls("welcome-card")(
        el("h1")(text("Zolm Monitor")),
        el("p").cls("subtitle")(text("Azure Logic Apps — Production Chain Monitoring")),
        el("div").cls("welcome-box")(
            el("div").cls("welcome-pick")(status_block(s)), saved_profiles_block(s, signed_in),
            when(!show_form, el("div").cls("az-form")(el("button").cls("btn").on_click(
                                 [s](const Event&) { new_profile(s); })(text("+ New Profile")))),
            std::move(form))));
}

}  // namespace zolm::screens
