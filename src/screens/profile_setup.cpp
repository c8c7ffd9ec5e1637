// What the welcome screen does with profiles: the handlers behind the saved-profile rows,
// "+ New Profile" and the two forms. A saved profile has no key; it is its position in the list.

#include <string>
#include <utility>

#include "base/text.hpp"
#include "features/common/az_login_job.hpp"
#include "features/common/job_outcome.hpp"
#include "records/activity_log.hpp"
#include "screens/profiles_store.hpp"
#include "screens/welcome_state.hpp"
#include "ui/window_services.hpp"

namespace zolm::screens {

using records::ActivityLevel;
using records::AzConfig;

namespace {

std::string trimmed(const Signal<std::string>& field) {
    return std::string(trim(field.peek()));
}

// The fields both forms fill the same way.
AzConfig profile_from_fields(const WelcomeState& s) {
    AzConfig profile;
    profile.resource_group = trimmed(s.form_resource_group);
    profile.app_name = trimmed(s.form_app_name);
    profile.sb_namespace = trimmed(s.form_sb_namespace);
    profile.tenant = trimmed(s.form_tenant);
    profile.label = trimmed(s.form_label);
    profile.app_config_store = trimmed(s.form_app_config_store);
    profile.devops_org = trimmed(s.form_devops_org);
    profile.devops_project = trimmed(s.form_devops_project);
    return profile;
}

void store_profiles(const WelcomeState& s, std::vector<AzConfig> profiles) {
    save_profiles(profiles);
    s.profiles.set(std::move(profiles));
}

void clear_picker_choice(const WelcomeState& s) {
    s.sites.set({});
    s.form_app_name.set("");
    s.form_resource_group.set("");
    s.sb_namespaces.set({});
    s.form_sb_namespace.set("");
}

ui::Task pick_workspace_folder_task(WelcomeState s) {
    auto folder = co_await ui::pick_folder("Select local workspace folder");
    if (folder) s.form_local_dir.set(std::move(*folder));
}

}  // namespace

void new_profile(const WelcomeState& s) {
    for (const auto& field : {s.form_label, s.form_tenant, s.form_resource_group, s.form_app_name,
                              s.form_sb_namespace, s.form_local_dir}) {
        field.set("");
    }
    s.subscriptions.set({});
    s.picked_subscription.set("");
    s.sites.set({});
    s.sb_namespaces.set({});
    s.loading.set("");
    s.editing_index.set(std::nullopt);
    s.show_form.set(true);
    s.open_error.set(std::nullopt);
    if (is_signed_in(s.az_status.peek())) {
        s.loading.set(kLoadingSubscriptions);
        ui::spawn([s] { return subscription_sites_task(s); });
    }
}

void refresh_subscriptions(const WelcomeState& s) {
    s.picked_subscription.set("");
    clear_picker_choice(s);
    s.loading.set(kLoadingSubscriptions);
    ui::spawn([s] { return subscription_sites_task(s); });
}

void choose_subscription(const WelcomeState& s, const std::string& value) {
    s.picked_subscription.set(value);
    clear_picker_choice(s);
    s.loading.set(kLoadingSites);
    ui::spawn([s, value] { return refresh_sites_task(s, value); });
}

void retry_sites(const WelcomeState& s, const std::string& subscription) {
    s.loading.set(kLoadingSites);
    ui::spawn([s, subscription] { return refresh_sites_task(s, subscription); });
}

void choose_logic_app(const WelcomeState& s, const std::string& value) {
    const auto split = value.find("||");
    if (split == std::string::npos) {
        s.form_app_name.set(value);
        s.form_resource_group.set("");
        return;
    }
    s.form_app_name.set(value.substr(0, split));
    s.form_resource_group.set(value.substr(split + 2));
}

void choose_sb_namespace(const WelcomeState& s, const std::string& value) {
    s.form_sb_namespace.set(value);
}

void browse_workspace_folder(const WelcomeState& s) {
    ui::spawn([s] { return pick_workspace_folder_task(s); });
}

void save_profile_and_open(const WelcomeState& s) {
    const bool signed_in = is_signed_in(s.az_status.peek());
    auto profiles = s.profiles.peek();
    const auto editing = s.editing_index.peek();
    const bool replacing = editing && *editing < profiles.size();

    AzConfig profile = profile_from_fields(s);
    profile.local_dir = trimmed(s.form_local_dir);
    // An edited profile keeps the subscription it names: its window, its data folder and every
    // call it makes belong to that subscription, whichever one the tool happens to use now. Only
    // a new profile (or one saved without any) takes the account's current subscription.
    const std::string own_subscription = replacing ? profiles[*editing].subscription : "";
    profile.subscription =
        own_subscription.empty() ? s.account_subscription.peek() : own_subscription;

    if (replacing) {
        profiles[*editing] = profile;
    } else {
        profiles.insert(profiles.begin(), profile);
    }
    store_profiles(s, std::move(profiles));
    s.show_form.set(false);
    s.editing_index.set(std::nullopt);
    s.form_error.set(std::nullopt);
    if (signed_in) s.on_open(std::move(profile));
}

void connect_from_picker(const WelcomeState& s) {
    AzConfig profile = profile_from_fields(s);
    profile.subscription = s.picked_subscription.peek();
    auto profiles = s.profiles.peek();
    profiles.insert(profiles.begin(), profile);
    store_profiles(s, std::move(profiles));
    s.show_form.set(false);
    s.form_error.set(std::nullopt);
    s.on_open(std::move(profile));
}

void cancel_profile_form(const WelcomeState& s) {
    s.show_form.set(false);
    s.editing_index.set(std::nullopt);
}

void cancel_picker(const WelcomeState& s) {
    cancel_profile_form(s);
}

void open_saved_profile(const WelcomeState& s, AzConfig profile) {
    s.open_error.set(std::nullopt);
    if (!profile.tenant.empty()) {
        // The sign-in for the profile's tenant goes on by itself; only a tenant the tool would
        // take for an option or a file name stops the opening, so the user sees why. A sign-in
        // that cannot start is logged, and the window opens all the same.
        if (auto refusal = azure::tenant_refusal(profile.tenant)) {
            s.open_error.set(std::move(*refusal));
            return;
        }
        ui::spawn([tenant = profile.tenant]() -> ui::Task {
            if (auto started = features::job_outcome(co_await features::az_login_job(tenant));
                !started) {
                records::log_activity(ActivityLevel::Error, "az login spawn failed", tenant,
                                      started.error());
            }
        });
    }
    // The profile names its subscription; the account's current one only stands in for a
    // profile saved without any.
    if (profile.subscription.empty()) profile.subscription = s.account_subscription.peek();
    s.on_open(std::move(profile));
}

void edit_profile(const WelcomeState& s, std::size_t index) {
    const auto& profiles = s.profiles.peek();
    if (index >= profiles.size()) return;
    const AzConfig profile = profiles[index];
    s.form_label.set(profile.label);
    s.form_tenant.set(profile.tenant);
    s.form_resource_group.set(profile.resource_group);
    s.form_app_name.set(profile.app_name);
    s.form_sb_namespace.set(profile.sb_namespace);
    s.form_local_dir.set(profile.local_dir);
    s.form_app_config_store.set(profile.app_config_store);
    s.form_devops_org.set(profile.devops_org);
    s.form_devops_project.set(profile.devops_project);
    s.editing_index.set(index);
    s.show_form.set(true);
    s.open_error.set(std::nullopt);
}

void delete_profile(const WelcomeState& s, std::size_t index) {
    auto profiles = s.profiles.peek();
    if (index >= profiles.size()) return;
    profiles.erase(profiles.begin() + static_cast<std::ptrdiff_t>(index));
    store_profiles(s, std::move(profiles));
    s.open_error.set(std::nullopt);
    // The form keeps pointing at the profile it opened: a save must never overwrite another one.
    if (const auto editing = s.editing_index.peek()) {
        if (*editing == index) {
            cancel_profile_form(s);
        } else if (*editing > index) {
            s.editing_index.set(*editing - 1);
        }
    }
}

}  // namespace zolm::screens
