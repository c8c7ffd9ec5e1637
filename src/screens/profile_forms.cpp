// The two profile forms of the welcome screen: the subscription and Logic App picker for a new
// profile while signed in, and the manual form for typing or editing one.

#include <string>
#include <string_view>

#include <fmt/format.h>

#include "screens/welcome_state.hpp"

namespace zolm::screens {

using ui::el;
using ui::Event;
using ui::Node;
using ui::text;
using ui::when;

namespace {

// Builds the two forms that create or edit a profile, both bound to the same set of form signals.
// Small helpers make labelled fields, text inputs and the button row; the picker adds selects
// filled from the fetched subscriptions, sites and namespaces, while the manual form takes the
// same values as typed text. Inputs write straight into their signal, whereas selects and buttons
// call the screen's handlers, which do the loading and saving. Both forms end with the same
// optional fields and error box, and both enable saving once the app name is filled.
constexpr const char* kDevOpsOrgPlaceholder = "https://dev.azure.com/myorg";
constexpr const char* kAppConfigLabel =
    "App Configuration Store (optional — source of truth for app settings drift view)";
constexpr const char* kDevOpsOrgLabel =
    "Azure DevOps org URL (optional — for variable group cleanup)";

Node field(std::string label, Node control) {
    return el("div").cls("az-field")(el("label")(text(std::move(label))), std::move(control));
}

// The signal is the input's one source of truth: its value is shown, and each edit is written
// back. The handler captures a copy of the signal, which shares the value. Returns the builder
// rather than a Node so that callers can add attributes before the closing () finishes the
// element.
ui::ElementBuilder text_input(const Signal<std::string>& signal, std::string placeholder) {
    return std::move(el("input")
                         .attr("type", "text")
                         .attr("placeholder", std::move(placeholder))
                         .value(signal.get())
                         .on_input([signal](const std::string& typed) { signal.set(typed); }));
}

// Turns off automatic capitals and spell checking, as profile names are often not dictionary
// words.
Node profile_name_input(const Signal<std::string>& signal, std::string placeholder) {
    return std::move(text_input(signal, std::move(placeholder))
                         .attr("autocapitalize", "off")
                         .attr("spellcheck", "false"))();
}

// A field whose label shares its row with a small header button.
Node field_with_button(std::string label, Node button, Node control) {
    return el("div").cls("az-field")(
        el("div").cls("az-field-label-row")(el("label")(text(std::move(label))), std::move(button)),
        std::move(control));
}

// The fields that end both forms, and the box for a save problem above the buttons.
std::vector<Node> closing_fields(const WelcomeState& s) {
    // The project field depends on an organisation being typed. Clearing the organisation hides
    // the field but leaves the project text in its signal, so it reappears with the organisation.
    const bool has_org = !s.form_devops_org.get().empty();
    const auto& error = s.form_error.get();
    std::vector<Node> nodes;
    nodes.push_back(
        field(kAppConfigLabel, text_input(s.form_app_config_store, "appcs-myapp-prd-001")()));
    nodes.push_back(field(kDevOpsOrgLabel, text_input(s.form_devops_org, kDevOpsOrgPlaceholder)()));
    nodes.push_back(when(
        has_org, field("Azure DevOps project", text_input(s.form_devops_project, "MyProject")())));
    // The box is built before when() looks at its condition, so value_or is needed: reading an
    // empty optional directly here would be undefined behaviour.
    nodes.push_back(when(error.has_value(), el("div").cls("az-error")(text(error.value_or("")))));
    return nodes;
}

// can_save sets just the disabled attribute; the save handler is attached either way. Cancel stays
// enabled.
Node actions(std::string primary, bool can_save, ui::Handler save, ui::Handler cancel) {
    return el("div").cls("az-form-actions")(
        el("button")
            .cls("btn-primary")
            .attr_if(!can_save, "disabled")
            .on_click(std::move(save))(text(std::move(primary))),
        el("button").cls("btn").on_click(std::move(cancel))(text("Cancel")));
}

// Failure texts of a site listing that mean the session, not the subscription, is the problem.
bool names_lost_session(std::string_view failure) {
    // Plain case-sensitive substring search, where one hit is enough: "Please run 'az login'"
    // matches, "AZ LOGIN" does not.
    for (const std::string_view needle : {"AADSTS", "az login", "refresh token", "Please run"}) {
        if (failure.find(needle) != std::string_view::npos) return true;
    }
    return false;
}

Node subscription_field(const WelcomeState& s) {
    // Compares with the subscription stage alone, so loading sites neither disables this button
    // nor replaces the select.
    const bool loading = s.loading.get() == kLoadingSubscriptions;
    const std::string& picked = s.picked_subscription.get();
    Node refresh =
        el("button")
            .attr("title", "Refresh after PIM activation")
            .cls("az-field-action")
            .attr_if(loading, "disabled")
            .on_click([s](const Event&) { refresh_subscriptions(s); })(text("↻ Refresh"));
    if (loading) {
        return field_with_button("Subscription", std::move(refresh),
                                 el("div").cls("az-loading")(text("Loading subscriptions...")));
    }
    std::vector<Node> options;
    // The prompt is offered just until something is picked; after that the user can switch
    // subscriptions but not go back to none.
    if (picked.empty()) {
        options.push_back(el("option").attr("value", "")(text("Select subscription...")));
    }
    for (const auto& subscription : s.subscriptions.get()) {
        options.push_back(
            el("option")
                .attr("value", subscription.id)
                .attr_if(subscription.id == picked, "selected")(text(subscription.name)));
    }
    return field_with_button("Subscription", std::move(refresh),
                             el("select").value(picked).on_change([s](const Event& e) {
                                 choose_subscription(s, e.value);
                             })(std::move(options)));
}

// The checks run in order: loading, failure, empty list, then the select. Failure must come before
// the empty check, or a listing that failed and left no sites would be reported as a subscription
// without Logic Apps.
Node sites_control(const WelcomeState& s) {
    const auto& sites = s.sites.get();
    if (s.loading.get() == kLoadingSites) {
        return el("div").cls("az-loading")(text("Loading Logic Apps..."));
    }
    if (const auto& failure = s.sites_error.get()) {
        // The failure text itself is not shown. It just chooses between a new login and the hint
        // to activate PIM and refresh.
        if (names_lost_session(*failure)) {
            return el("div").cls("az-error")(
                el("span")(text("Session expired — ")),
                el("button").cls("btn-primary btn-inline").on_click([s](const Event&) {
                    log_in_again(s);
                })(text("Log in again")));
        }
        return el("div").cls("az-error")(
            el("span")(text("No Logic Apps found — activate PIM then click ↻ Refresh")));
    }
    if (sites.empty()) {
        return el("div").cls("az-hint")(text("No Logic Apps (Standard) in this subscription"));
    }
    const std::string& app_name = s.form_app_name.get();
    std::vector<Node> options;
    if (app_name.empty()) {
        options.push_back(el("option").attr("value", "")(text("Select Logic App...")));
    }
    for (const auto& site : sites) {
        // The value carries both parts since the handler receives nothing else about the site:
        // "logic-a" in "rg-1" has the value "logic-a||rg-1" and reads "logic-a (rg-1)". The
        // computation of the select's value below must use the same format, or it would match no
        // option.
        options.push_back(el("option")
                              .attr("value", fmt::format("{}||{}", site.name, site.resource_group))
                              .attr_if(site.name == app_name, "selected")(
                                  text(fmt::format("{} ({})", site.name, site.resource_group))));
    }
    // The select shows the option of the chosen site; its value is the site and resource group.
    std::string selected;
    // The form keeps the app name, so the combined value has to be looked up again; it stays empty
    // when no listed site has that name.
    for (const auto& site : sites) {
        if (site.name == app_name) {
            selected = fmt::format("{}||{}", site.name, site.resource_group);
            break;
        }
    }
    return el("select").value(selected).on_change(
        [s](const Event& e) { choose_logic_app(s, e.value); })(std::move(options));
}

Node logic_app_field(const WelcomeState& s) {
    const std::string picked = s.picked_subscription.get();
    // Offered after a failure as well as after an empty result, but not while a listing is still
    // running.
    const bool offer_retry = s.sites.get().empty() && s.loading.get() != kLoadingSites;
    // The handler carries the subscription id as it was at this render, and retries for that one.
    Node retry =
        when(offer_retry,
             el("button")
                 .attr("title", "Retry — activate PIM then click Refresh above")
                 .cls("az-field-action")
                 .on_click([s, picked](const Event&) { retry_sites(s, picked); })(text("↻ Retry")));
    return field_with_button("Logic App", std::move(retry), sites_control(s));
}

// "None" is always the first option, so an optional namespace can be unset again after a choice,
// unlike the subscription and Logic App prompts.
Node sb_namespace_field(const WelcomeState& s) {
    const std::string& chosen = s.form_sb_namespace.get();
    std::vector<Node> options;
    options.push_back(el("option").attr("value", "")(text("None")));
    for (const auto& name : s.sb_namespaces.get()) {
        options.push_back(
            el("option").attr("value", name).attr_if(name == chosen, "selected")(text(name)));
    }
    return field("Service Bus Namespace (optional)",
                 el("select").value(chosen).on_change(
                     [s](const Event& e) { choose_sb_namespace(s, e.value); })(std::move(options)));
}

}  // namespace

// Grows step by step: the Logic App field appears once a subscription is picked, and the namespace
// field once an app is chosen and namespaces were found. The arguments of when() are evaluated
// even if the condition is false, so the field helpers run on every render and must cope with
// empty signals.
Node profile_picker(const WelcomeState& s) {
    const bool has_app = !s.form_app_name.get().empty();
    const bool has_subscription = !s.picked_subscription.get().empty();
    const bool offer_namespaces = has_app && !s.sb_namespaces.get().empty();
    // Keyed: the picker and the manual form never share their inputs.
    return el("div").cls("az-form").key("picker")(
        el("h3")(text(s.profiles.get().empty() ? "Select a Logic App" : "New Profile")),
        field("Profile Name (optional)",
              profile_name_input(s.form_label, "e.g. Production, Acme Corp…")),
        subscription_field(s), when(has_subscription, logic_app_field(s)),
        when(offer_namespaces, sb_namespace_field(s)), closing_fields(s),
        actions(
            "Save & Connect", has_app, [s](const Event&) { connect_from_picker(s); },
            [s](const Event&) { cancel_picker(s); }));
}

// Serves both new and existing profiles; a set editing_index changes the heading here, and the
// save handler is the same for both. Being signed in changes just the button's text, not whether
// saving is possible. Unlike the picker, nothing here needs a fetched list, so the form works
// without a session.
Node manual_profile_form(const WelcomeState& s) {
    const bool editing = s.editing_index.get().has_value();
    const bool signed_in = is_signed_in(s.az_status.get());
    const bool has_app = !s.form_app_name.get().empty();
    return el("div").cls("az-form").key("manual")(
        el("h3")(text(editing ? "Edit Profile" : "New Profile")),
        field("Profile Name", profile_name_input(s.form_label, "Acme Corp — PRD")),
        field("Tenant ID (optional — for multi-tenant)",
              text_input(s.form_tenant, "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx")()),
        field("Resource Group", text_input(s.form_resource_group, "rg-myapp-prd-001")()),
        field("Logic App Name", text_input(s.form_app_name, "logic-myapp-prd-001")()),
        field("Service Bus Namespace (optional)",
              text_input(s.form_sb_namespace, "sbns-myapp-prd-001")()),
        field("Local Workspace (optional — for chain links & payload suggestions)",
              el("div").cls("az-field-row")(text_input(s.form_local_dir, "/path/to/platform")(),
                                            el("button")
                                                .cls("btn btn-small")
                                                .attr("type", "button")
                                                .on_click([s](const Event&) {
                                                    // The path can be typed or chosen through the folder
                                                    // dialog; the input shows whatever form_local_dir
                                                    // holds.
                                                    browse_workspace_folder(s);
                                                })(text("Browse…")))),
        closing_fields(s),
        actions(
            signed_in ? "Save & Connect" : "Save", has_app,
            [s](const Event&) { save_profile_and_open(s); },
            [s](const Event&) { cancel_profile_form(s); }));
}

}  // namespace zolm::screens
