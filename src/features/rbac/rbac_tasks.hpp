#pragma once
// The RBAC panel's reads and writes: Function Apps with the role assignments of their identities,
// and one role assignment. Called from the panel's handlers and its mount effect.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "features/rbac/rbac_state.hpp"
#include "records/function_app.hpp"
#include "ui/reactive.hpp"

namespace zolm::features {

struct RbacLoadSignals {
    ui::Signal<std::vector<records::FunctionApp>> apps;
    ui::Signal<std::vector<IdentityAssignments>> assignments;
    ui::Signal<bool> loading;
    ui::Signal<std::optional<std::string>> error;
};

struct RbacAssignSignals {
    ui::Signal<std::optional<PendingAssignment>> pending;
    ui::Signal<std::optional<std::string>> form_app;
    ui::Signal<std::optional<std::string>> assign_error;
    ui::Signal<bool> assigning;
};

// Lists the apps, then each identity's assignments one after another (none for an app without an
// identity). A failed read of one identity is kept with that app, never shown as "no roles".
void start_rbac_load(const RbacLoadSignals& load, std::string subscription,
                     std::string resource_group);

// Runs the reviewed assignment; logs it; on success closes the dialog and form and calls `reload`,
// on failure keeps the dialog open with the error.
void start_role_assignment(const RbacAssignSignals& assign, PendingAssignment pending,
                           std::string subscription, std::string resource_group,
                           std::function<void()> reload);

}  // namespace zolm::features
