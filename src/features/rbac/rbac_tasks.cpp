/*
 * Reads and grants role assignments in coroutines that hand the Azure calls to `ui::blocking` and
 * write what comes back to the panel's signals. Both start functions raise a busy flag and clear
 * the last error, then spawn a task with its own copies of the arguments. A successful grant calls
 * `reload`, which lets the caller have the list read again.
 */
#include "features/rbac/rbac_tasks.hpp"

#include <utility>

#include "features/common/function_app_listing.hpp"
#include "features/common/job_outcome.hpp"
#include "records/activity_log.hpp"
#include "services/azure/role_assignments.hpp"
#include "ui/task.hpp"

namespace zolm::features {

namespace {

ui::Task load_role_assignments_task(RbacLoadSignals s, std::string subscription,
                                    std::string resource_group) {
    auto list = function_apps_job(subscription, resource_group);
    auto listed = co_await list;
    const auto apps = shown_function_apps(std::move(listed), s.apps, s.loading, s.error);
    // Without apps the load ends here, and the earlier assignments stay in place.
    if (!apps) co_return;
    std::vector<IdentityAssignments> found;
    for (const auto& app : *apps) {
        // Each app gets an entry, with or without an identity, so `found` keeps the length and
        // order of `apps`.
        IdentityAssignments entry{app.name, std::nullopt, {}};
        if (!app.principal_id.empty()) {
            auto read = ui::blocking([subscription, principal = app.principal_id] {
                return azure::list_role_assignments(subscription, principal);
            });
            auto roles = job_outcome(co_await read);
            if (roles) {
                entry.roles = std::move(roles).value();
            } else {
                entry.error = roles.error();
            }
        }
        found.push_back(std::move(entry));
    }
    // Published in one go after the last read, so the panel sees no partly filled list.
    s.assignments.set(std::move(found));
    s.loading.set(false);
}

ui::Task assign_role_task(RbacAssignSignals s, PendingAssignment p, std::string subscription,
                          std::string resource_group, std::function<void()> reload) {
    auto run = ui::blocking([p, subscription, resource_group] {
        // The call is built from the separate fields; `p.command` is not run here, so the text and
        // the fields must come from the same review.
        return p.is_cosmos ? azure::assign_cosmos_sql_role(subscription, resource_group,
                                                           p.cosmos_account, p.principal_id,
                                                           p.role_definition_id, p.cosmos_scope)
                           : azure::assign_role(p.principal_id, p.role, p.scope);
    });
    auto done = job_outcome(co_await run);
    if (done) {
        records::log_activity_info("Role assigned", "RBAC");
        s.pending.set(std::nullopt);
        s.form_app.set(std::nullopt);
        reload();
    } else {
        records::log_activity_error("Role assignment failed", "RBAC", done.error());
        s.assign_error.set(done.error());
    }
    s.assigning.set(false);
}

}  // namespace

void start_rbac_load(const RbacLoadSignals& load, std::string subscription,
                     std::string resource_group) {
    load.loading.set(true);
    load.error.set(std::nullopt);
    // The lambda is no coroutine itself: it calls one that takes its parameters by value, so they
    // live in the coroutine's frame and do not depend on the lambda's captures.
    ui::spawn(
        [load, subscription = std::move(subscription), resource_group = std::move(resource_group)] {
            return load_role_assignments_task(load, subscription, resource_group);
        });
}

void start_role_assignment(const RbacAssignSignals& assign, PendingAssignment pending,
                           std::string subscription, std::string resource_group,
                           std::function<void()> reload) {
    // Raised before the spawn, so the panel counts as busy from this call on, not from the task's
    // first step.
    assign.assigning.set(true);
    assign.assign_error.set(std::nullopt);
    ui::spawn([assign, pending = std::move(pending), subscription = std::move(subscription),
               resource_group = std::move(resource_group), reload = std::move(reload)] {
        return assign_role_task(assign, pending, subscription, resource_group, reload);
    });
}

}  // namespace zolm::features
