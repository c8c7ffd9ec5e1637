#pragma once
// What the parts of the welcome screen share: its signals, the handlers behind its controls and
// the tasks they start. Only the welcome screen's own files include this.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "records/account_records.hpp"
#include "records/az_config.hpp"
#include "services/azure/signin.hpp"
#include "ui/hooks.hpp"
#include "ui/node.hpp"
#include "ui/task.hpp"

namespace zolm::screens {

template <class T>
using Signal = ui::Signal<T>;

// Handles of the screen's signals (plus its opening handler); copies share the values.
struct WelcomeState {
    Signal<std::optional<azure::AzSessionStatus>> az_status;
    Signal<std::string> account_subscription;
    Signal<std::string> form_label;
    Signal<std::string> form_tenant;
    Signal<std::string> form_resource_group;
    Signal<std::string> form_app_name;
    Signal<std::string> form_sb_namespace;
    Signal<std::string> form_local_dir;
    Signal<std::string> form_app_config_store;
    Signal<std::string> form_devops_org;
    Signal<std::string> form_devops_project;
    Signal<std::optional<std::string>> form_error;
    Signal<bool> show_form;
    Signal<std::optional<std::size_t>> editing_index;
    Signal<std::vector<records::AzSubscription>> subscriptions;
    Signal<std::string> picked_subscription;
    Signal<std::vector<records::LogicAppSite>> sites;
    Signal<std::optional<std::string>> sites_error;
    Signal<std::vector<std::string>> sb_namespaces;
    Signal<std::string> loading;  // "subs", "apps" or ""
    Signal<std::optional<std::string>> login_error;
    Signal<std::vector<records::AzConfig>> profiles;
    // Why a saved profile could not be opened (its tenant was refused).
    Signal<std::optional<std::string>> open_error;
    ui::Callback<records::AzConfig> on_open;
};

inline constexpr const char* kLoadingSubscriptions = "subs";
inline constexpr const char* kLoadingSites = "apps";

inline bool is_signed_in(const std::optional<azure::AzSessionStatus>& status) {
    return status && status->kind == azure::AzSessionKind::SignedIn;
}

// Sign-in.
ui::Task welcome_start_task(WelcomeState s);
void start_az_login(const WelcomeState& s);
void switch_account(const WelcomeState& s);
void log_in_again(const WelcomeState& s);
ui::Task login_wait_task(WelcomeState s, bool log_success);

// Profiles and forms.
ui::Task subscription_sites_task(WelcomeState s);
ui::Task refresh_sites_task(WelcomeState s, std::string subscription);
void new_profile(const WelcomeState& s);
void refresh_subscriptions(const WelcomeState& s);
void choose_subscription(const WelcomeState& s, const std::string& value);
void retry_sites(const WelcomeState& s, const std::string& subscription);
void choose_logic_app(const WelcomeState& s, const std::string& value);
void choose_sb_namespace(const WelcomeState& s, const std::string& value);
void browse_workspace_folder(const WelcomeState& s);
void save_profile_and_open(const WelcomeState& s);
void connect_from_picker(const WelcomeState& s);
void cancel_profile_form(const WelcomeState& s);
void cancel_picker(const WelcomeState& s);
void open_saved_profile(const WelcomeState& s, records::AzConfig profile);
void edit_profile(const WelcomeState& s, std::size_t index);
void delete_profile(const WelcomeState& s, std::size_t index);

// The two forms. Parts of the screen's own render, not components of their own: the tasks their
// controls start belong to the screen and must outlive a form that closes (a sign-in wait started
// from the picker hides the picker at once).
ui::Node profile_picker(const WelcomeState& s);
ui::Node manual_profile_form(const WelcomeState& s);

}  // namespace zolm::screens
