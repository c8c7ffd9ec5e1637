// The sign-in state of the welcome screen: the probe when the screen is created, the three ways to
// start the tool's browser sign-in, the wait for it to complete, and the listings that fill the
// picker's choices.

#include <chrono>
#include <utility>

#include "features/common/az_login_job.hpp"
#include "features/common/job_outcome.hpp"
#include "records/activity_log.hpp"
#include "screens/welcome_state.hpp"
#include "services/azure/signin.hpp"

namespace zolm::screens {

using azure::AzSessionKind;
using azure::AzSessionStatus;
using records::ActivityLevel;

namespace {

constexpr int kLoginWaitAttempts = 24;
constexpr auto kLoginWaitPause = std::chrono::seconds(5);

// A probe job that failed inside the runtime tells nothing about the session.
AzSessionStatus probe_outcome(ui::JobResult<AzSessionStatus>& job) {
    return job.ok() ? std::move(job).value() : AzSessionStatus{AzSessionKind::NotSignedIn, {}};
}

std::string account_field(const AzSessionStatus& status, std::string records::AzAccount::*field) {
    return status.account ? (*status.account).*field : std::string();
}

auto subscriptions_job() {
    return ui::blocking([] { return azure::list_subscriptions(); });
}

auto sites_job(std::string subscription) {
    return ui::blocking([subscription = std::move(subscription)] {
        return azure::list_logic_app_sites(subscription);
    });
}

// The two listing steps are awaited inside several tasks; a task cannot await another task, so
// each step is its job plus the function that takes its answer.

void take_site_choices(const WelcomeState& s,
                       ui::JobResult<Result<std::vector<records::LogicAppSite>>>& job) {
    if (!job.ok()) {
        s.sites.set({});
        s.sites_error.set(job.failure());
        return;
    }
    auto& listed = job.value();
    if (listed) {
        s.sites.set(std::move(listed).value());
        s.sites_error.set(std::nullopt);
    } else {
        s.sites.set({});
        s.sites_error.set(listed.error());
    }
}

// The subscription whose sites are listed next: the only one the account can see.
std::optional<std::string> take_subscription_choices(
    const WelcomeState& s, ui::JobResult<Result<std::vector<records::AzSubscription>>>& job) {
    // A failed listing offers no choices and says nothing: the picker's empty list is the message.
    std::vector<records::AzSubscription> listed;
    if (job.ok() && job.value()) listed = std::move(job.value()).value();
    if (listed.size() == 1) {
        std::string only = listed.front().id;
        s.picked_subscription.set(only);
        s.subscriptions.set(std::move(listed));
        s.loading.set(kLoadingSites);
        return only;
    }
    s.subscriptions.set(std::move(listed));
    return std::nullopt;
}

}  // namespace

ui::Task welcome_start_task(WelcomeState s) {
    auto probe = co_await ui::blocking([] { return azure::probe_az_session(); });
    AzSessionStatus status = probe_outcome(probe);
    if (status.kind == AzSessionKind::SignedIn) {
        s.account_subscription.set(account_field(status, &records::AzAccount::id));
        if (s.profiles.peek().empty()) {
            s.show_form.set(true);
            s.loading.set(kLoadingSubscriptions);
            auto subscriptions = co_await subscriptions_job();
            if (auto only = take_subscription_choices(s, subscriptions)) {
                auto sites = co_await sites_job(*only);
                take_site_choices(s, sites);
            }
            s.loading.set("");
        }
    }
    // Last, so the picker replaces the manual form only once its choices are filled.
    s.az_status.set(std::move(status));
}

ui::Task subscription_sites_task(WelcomeState s) {
    auto subscriptions = co_await subscriptions_job();
    if (auto only = take_subscription_choices(s, subscriptions)) {
        auto sites = co_await sites_job(*only);
        take_site_choices(s, sites);
    }
    s.loading.set("");
}

ui::Task refresh_sites_task(WelcomeState s, std::string subscription) {
    auto sites = co_await sites_job(std::move(subscription));
    take_site_choices(s, sites);
    s.loading.set("");
}

void start_az_login(const WelcomeState& s) {
    // Passed exactly as typed: one argument, never split or trimmed.
    std::string tenant = s.form_tenant.peek();
    s.login_error.set(std::nullopt);
    ui::spawn([s, tenant = std::move(tenant)]() -> ui::Task {
        auto started = features::job_outcome(co_await features::az_login_job(tenant));
        if (!started) {
            records::log_activity(ActivityLevel::Error, "az login spawn failed", "",
                                  started.error());
            s.login_error.set(started.error());
            co_return;
        }
        records::log_activity(ActivityLevel::Info, "Opened az login",
                              tenant.empty() ? "default tenant" : tenant, "");
        s.az_status.set(std::nullopt);
        ui::spawn([s] { return login_wait_task(s, true); });
    });
}

void switch_account(const WelcomeState& s) {
    s.az_status.set(std::nullopt);
    // The wait that follows shows the outcome, also when the sign-in could not start.
    features::start_az_login_job("");
    ui::spawn([s] { return login_wait_task(s, false); });
}

void log_in_again(const WelcomeState& s) {
    features::start_az_login_job("");
    s.az_status.set(std::nullopt);
    ui::spawn([s] { return login_wait_task(s, false); });
}

ui::Task login_wait_task(WelcomeState s, bool log_success) {
    for (int attempt = 0; attempt < kLoginWaitAttempts; ++attempt) {
        co_await ui::sleep(kLoginWaitPause);
        auto probe = co_await ui::blocking([] { return azure::probe_az_session(); });
        AzSessionStatus status = probe_outcome(probe);
        const bool signed_in = status.kind == AzSessionKind::SignedIn;
        if (signed_in) {
            s.account_subscription.set(account_field(status, &records::AzAccount::id));
            if (log_success) {
                records::log_activity(ActivityLevel::Ok, "Logged in to Azure",
                                      account_field(status, &records::AzAccount::name), "");
            }
        }
        s.az_status.set(std::move(status));
        if (signed_in) co_return;
    }
}

}  // namespace zolm::screens
