/*
 * Lists the function apps with the role assignments of their identities and lets the user assign a
 * further role. The panel owns the signals and passes them to the cards in a CardContext; the load
 * and assign tasks get their own groups of the same signals. An assignment goes through three
 * steps: the form edits a RoleForm, the review turns it into a PendingAssignment or an error, and
 * the dialog, open while one is pending, starts it on confirmation.
 */
#include "features/rbac/rbac_panel.hpp"

#include <string>
#include <utility>
#include <vector>

#include "features/common/az_confirm_dialog.hpp"
#include "features/common/function_app_cards.hpp"
#include "features/common/refresh_button.hpp"
#include "features/rbac/rbac_state.hpp"
#include "features/rbac/rbac_tasks.hpp"
#include "ui/hooks.hpp"

namespace zolm::features {

namespace {

using records::FunctionApp;
using ui::el;
using ui::Event;
using ui::Node;
using ui::text;

// What a card needs of the panel: the form's signals and the handlers.
struct CardContext {
    // One form for the whole panel, so what was typed for one app is still there when another card
    // opens it, except for the ARM scope.
    ui::Signal<RoleForm> form;
    // The name of the app whose form is open, or none. Being a single value, it keeps forms from
    // being open on two differently named apps.
    ui::Signal<std::optional<std::string>> form_app;
    ui::Signal<std::optional<std::string>> form_error;
    // Setting this opens the confirm dialog; clearing it closes the dialog.
    ui::Signal<std::optional<PendingAssignment>> pending;
    // Put into the ARM scope each time a form opens.
    std::string default_scope;
    std::string subscription;
    std::string resource_group;
};

Node labelled(const char* label, Node control) {
    return el("div").cls("az-field")(el("label")(text(label)), std::move(control));
}

// A text input bound to one field of the form: `write` says which field the typed text goes to.
// `list`, if given, is the id of a datalist with suggestions.
Node text_field(const char* label, const std::string& value,
                std::function<void(RoleForm&, const std::string&)> write,
                const ui::Signal<RoleForm>& form, const char* list = nullptr) {
    auto input = el("input")
                     .attr("type", "text")
                     .value(value)
                     .on_input([form, write = std::move(write)](const std::string& v) {
                         // Starts from the form as it is at the time of the event, not as it was
                         // drawn, so two edits before a redraw both survive.
                         RoleForm next = form.peek();
                         write(next, v);
                         form.set(std::move(next));
                     });
    if (list) input = std::move(input).attr("list", list);
    return labelled(label, std::move(input)());
}

Node option(const char* value, const char* label, bool selected) {
    return el("option").attr("value", value).attr_if(selected, "selected")(text(label));
}

// Builds the form for one app. Switching the role type changes only cosmos_mode, and each mode has
// fields of its own, so values typed for one mode survive a visit to the other.
Node assign_form(const CardContext& c, const FunctionApp& app) {
    const RoleForm& f = c.form.get();
    const auto form = c.form;
    std::vector<Node> suggestions;
    // Suggestions only: the role name is a free text field, so a role not listed here can be typed
    // as well.
    for (const auto role : kArmRoleSuggestions)
        suggestions.push_back(
            el("option").key(std::string(role)).attr("value", std::string(role))());

    // Both selects show the value the command will use, also when the form opens again.
    Node role_type =
        el("select")
            .value(f.cosmos_mode ? "cosmos" : "arm")
            .on_change([form](const Event& e) {
                RoleForm next = form.peek();
                // Whatever is not "cosmos" counts as an ARM role.
                next.cosmos_mode = e.value == "cosmos";
                form.set(std::move(next));
            })(option("arm", "ARM role (Storage / Key Vault / SQL / Service Bus / etc.)",
                      !f.cosmos_mode),
               option("cosmos", "Cosmos DB data-plane role", f.cosmos_mode));

    Node fields;
    if (f.cosmos_mode) {
        // The option values below must equal the two constants: the chosen text is stored as
        // data_role and compared here on the next render. Anything but the reader constant shows
        // as Data Contributor.
        const bool reader = f.data_role == kCosmosDataReader;
        fields = ui::fragment(ui::nodes(
            text_field(
                "Cosmos account name", f.cosmos_account,
                [](RoleForm& r, const std::string& v) { r.cosmos_account = v; }, form),
            labelled("Data role", el("select")
                                      .value(reader ? std::string(kCosmosDataReader)
                                                    : std::string(kCosmosDataContributor))
                                      .on_change([form](const Event& e) {
                                          RoleForm next = form.peek();
                                          next.data_role = e.value;
                                          form.set(std::move(next));
                                      })(option("Data Reader", "Data Reader", reader),
                                         option("Data Contributor", "Data Contributor", !reader))),
            text_field(
                "Scope (Cosmos resource path)", f.cosmos_scope,
                [](RoleForm& r, const std::string& v) { r.cosmos_scope = v; }, form)));
    } else {
        // The id of the datalist must match the last argument of the role name field, or the input
        // loses its suggestions.
        fields = ui::fragment(
            ui::nodes(text_field(
                          "Role name", f.role_name,
                          [](RoleForm& r, const std::string& v) { r.role_name = v; }, form,
                          "arm-role-suggestions"),
                      el("datalist").id("arm-role-suggestions")(std::move(suggestions)),
                      text_field(
                          "Scope", f.arm_scope,
                          [](RoleForm& r, const std::string& v) { r.arm_scope = v; }, form)));
    }

    const auto& form_error = c.form_error.get();
    return el("div").cls("sb-send-panel")(
        el("div").cls("sb-send-header")(text("Assign a role to this identity")),
        labelled("Role type", std::move(role_type)), std::move(fields),
        ui::when(form_error.has_value(), el("div").cls("az-error")(text(form_error.value_or("")))),
        el("button")
            .cls("btn btn-small btn-primary")
            .on_click([c, name = app.name, principal = app.principal_id](const Event&) {
                // Nothing is assigned here. The review takes the form as it is at the click and
                // gives either an error for the form or the assignment for the dialog.
                auto reviewed = review_assignment(c.form.peek(), name, principal, c.subscription,
                                                  c.resource_group);
                if (!reviewed) {
                    // `pending` is left alone, so a rejected form opens no dialog and stays open
                    // for correction.
                    c.form_error.set(reviewed.error());
                    return;
                }
                // Removes the message of an earlier failed review, which would otherwise still
                // stand in the form behind the dialog.
                c.form_error.set(std::nullopt);
                c.pending.set(std::move(reviewed).value());
            })(text("Review & assign…")));
}

Node assignment_rows(const std::vector<azure::RoleAssignment>& roles) {
    std::vector<Node> rows;
    for (std::size_t i = 0; i < roles.size(); ++i) {
        const auto& role = roles[i];
        // The index leads the key because the same role and scope may be listed twice: two Reader
        // rows on one scope get keys starting with "0Reader" and "1Reader".
        rows.push_back(
            el("tr")
                .cls("data-row")
                .key(std::to_string(i) + role.role_name + role.scope)(
                    el("td").cls("name-cell")(text(role.role_name)),
                    el("td").cls("rbac-scope").attr("title", role.scope)(text(role.scope))));
    }
    return el("table").cls("data-table")(
        el("thead")(el("tr")(el("th")(text("Role")), el("th")(text("Scope")))),
        el("tbody")(std::move(rows)));
}

// Draws one app's card. `read` is null when the assignments hold no entry for the app, which is
// not the same as an entry with no roles; the two cases get different notes.
Node rbac_identity_view(const CardContext& c, const FunctionApp& app,
                        const IdentityAssignments* read) {
    const bool has_identity = !app.principal_id.empty();
    const bool form_open = c.form_app.get() == app.name;
    Node body;
    // The missing identity is tested first, as there is then nothing to read and no assignment to
    // wait for.
    if (!has_identity) {
        body = el("div").cls("empty-small")(text("No identity to assign roles to."));
    } else if (!read) {
        body = el("div").cls("empty-small")(text("Role assignments not read yet."));
    } else if (read->error) {
        // The error belongs to this identity's entry alone, so the other cards can still show
        // their roles.
        body = el("div").cls("az-error")(
            text("Could not read this identity's role assignments: " + *read->error));
    } else if (read->roles.empty()) {
        body = el("div").cls("empty-small")(text("No RBAC role assignments found."));
    } else {
        body = assignment_rows(read->roles);
    }
    Node identity =
        has_identity ? el("span")
                           .cls("card-count")
                           .attr("title", app.principal_id)(text("identity: " + app.principal_id))
                     : el("span").cls("badge-disabled")(text("No system-assigned identity"));
    // Stays an empty node for an app without an identity, which therefore offers no way to open
    // the form.
    Node toggle;
    if (has_identity) {
        toggle = el("button")
                     .cls("btn btn-small rbac-form-toggle")
                     .on_click([c, name = app.name, form_open](const Event&) {
                         // Cleared on opening and on closing, so a message about one app's form
                         // does not turn up in the next one.
                         c.form_error.set(std::nullopt);
                         if (form_open) {
                             c.form_app.set(std::nullopt);
                             return;
                         }
                         // Only the scope is reset. An ARM scope edited earlier is replaced by the
                         // default for the resource group, while the role name and the Cosmos
                         // fields keep their text.
                         RoleForm next = c.form.peek();
                         next.arm_scope = c.default_scope;
                         c.form.set(std::move(next));
                         c.form_app.set(name);
                     })(text(form_open ? "Cancel" : "Assign role"));
    }
    // assign_form is called for each card, even with its form closed, because it is an argument of
    // `when`. It must therefore cope with an app that has no identity.
    return el("div")
        .cls("app-card")
        .key(app.name)(
            el("div").cls("card-header")(el("h3").attr("title", app.name)(text(app.name)),
                                         std::move(identity), std::move(toggle)),
            std::move(body), ui::when(form_open && has_identity, assign_form(c, app)));
}

}  // namespace

Node RbacPanel(const RbacPanelProps& props) {
    const auto apps = ui::use_signal(std::vector<FunctionApp>{});
    const auto assignments = ui::use_signal(std::vector<IdentityAssignments>{});
    // True from the start, since the first load begins only after the first render.
    const auto loading = ui::use_signal(true);
    const auto error = ui::use_signal(std::optional<std::string>{});
    const auto form_app = ui::use_signal(std::optional<std::string>{});
    const auto form = ui::use_signal(RoleForm{});
    const auto form_error = ui::use_signal(std::optional<std::string>{});
    const auto pending = ui::use_signal(std::optional<PendingAssignment>{});
    const auto assigning = ui::use_signal(false);
    const auto assign_error = ui::use_signal(std::optional<std::string>{});

    // Both groups hold the signals drawn below, so what the tasks write shows up in the cards and
    // the dialog.
    const RbacLoadSignals load{apps, assignments, loading, error};
    const RbacAssignSignals assign{pending, form_app, assign_error, assigning};
    const auto& config = props.config;
    // Holds its own copies of the two names, because it outlives this render in the refresh button
    // and the confirm handler.
    auto reload = [load, subscription = config.subscription,
                   resource_group = config.resource_group] {
        start_rbac_load(load, subscription, resource_group);
    };
    // Reads no signal, so it runs once, after the first render.
    ui::use_effect([reload] { reload(); });

    const CardContext context{form,
                              form_app,
                              form_error,
                              pending,
                              default_role_scope(config.subscription, config.resource_group),
                              config.subscription,
                              config.resource_group};
    const bool is_loading = loading.get();
    const auto& reads = assignments.get();
    // The callback captures locals by reference, so it is valid only for calls made during this
    // render.
    Node body = function_app_cards(is_loading, "Loading role assignments…", error.get(), apps.get(),
                                   [&](const FunctionApp& app) {
                                       // Looked up by app name, first match first. It stays null
                                       // without a match, and the card then says that the
                                       // assignments are not read yet.
                                       const IdentityAssignments* read = nullptr;
                                       for (const auto& entry : reads)
                                           if (entry.app == app.name) {
                                               read = &entry;
                                               break;
                                           }
                                       return rbac_identity_view(context, app, read);
                                   });

    // Remains an empty node while no assignment is pending.
    Node dialog;
    if (const auto& p = pending.get()) {
        // The confirm handler captures a copy of the pending assignment, so it starts the one
        // whose command the dialog shows, even if the signal has changed since. Cancel clears only
        // `pending`, so the form stays open with its input.
        dialog = az_confirm_dialog(AzConfirmDialog{
            .title = "Assign role to " + p->app_name + "?",
            .intro = "This runs:",
            .command = p->command,
            .items = {},
            .error = assign_error.get(),
            .running = assigning.get(),
            .action = "Assign",
            .running_action = "Assigning…",
            .on_cancel = [pending] { pending.set(std::nullopt); },
            .on_confirm =
                [assign, p = *p, subscription = config.subscription,
                 resource_group = config.resource_group, reload] {
                    start_role_assignment(assign, p, subscription, resource_group, reload);
                },
        });
    }

    return el("div").cls("view-panel")(
        el("div").cls("view-header")(el("h2")(text("Managed Identity RBAC")),
                                     refresh_button("Refresh", is_loading, reload)),
        el("div").cls("panel-note")(
            text("Reads live role assignments for each Function App's system-assigned identity. "
                 "Assigning a role runs the exact az command shown before you confirm.")),
        std::move(body), std::move(dialog));
}

}  // namespace zolm::features
