#include "features/api_test/api_test_tasks.hpp"

#include <fmt/format.h>

#include <functional>

#include "features/api_test/request_store.hpp"
#include "features/api_test/sample_payload.hpp"
#include "records/activity_log.hpp"
#include "services/azure/workflows.hpp"
#include "ui/task.hpp"

namespace zolm::features {

namespace {

using records::ActivityLevel;
using records::log_activity;

constexpr std::chrono::seconds kRefreshAfterTrigger{3};

bool is_2xx(std::uint16_t status) {
    return status >= 200 && status <= 299;
}

// A request's answer as the UI task uses it, worked out in the job: the answer as shown, and the
// detail of its activity entry.
struct Answer {
    ShownResponse shown;
    std::string detail;
};

// The secrets of the request sent, worked out only for an answer whose body is logged: a large
// body's cost none of the others pay.
using RequestSecrets = std::function<PackedTexts()>;

// Why no answer came; nothing for a whole 2xx answer, and a non-2xx answer's body as the log may
// hold it. For an answer whose transfer failed after the status: what went wrong, then the part
// of a non-2xx body that came, or only how many bytes of a 2xx one came. A successful answer may
// carry secrets of the server's own (keys it lists, tokens it issues) that no masking of the
// request's knows.
std::string answer_detail(const azure::CurlResponse& response, const ShownResponse& shown,
                          const RequestSecrets& secrets) {
    if (response.status == 0) return shown.failure.value_or("");
    if (is_2xx(response.status)) {
        if (!shown.failure) return "";
        return fmt::format("{}; {} came.", *shown.failure, received_bytes_text(response));
    }
    const bool cut_short = response.is_partial() || response.body_cut != 0;
    std::string body =
        body_for_log(response.body, secrets(), cut_short ? BodyEnd::CutShort : BodyEnd::Whole,
                     response.raw_body);
    if (!shown.failure) return body;
    if (body.empty()) return fmt::format("{}; no body came.", *shown.failure);
    return fmt::format("{}; partial body: {}", *shown.failure, body);
}

Answer answer_of(const azure::CurlResponse& response, const RequestSecrets& secrets) {
    ShownResponse shown = shown_response(response);
    std::string detail = answer_detail(response, shown, secrets);
    return {std::move(shown), std::move(detail)};
}

// The actions a panel's activity entries are logged under.
struct EntryActions {
    const char* panic;       // the job itself failed
    const char* failed;      // the request was not sent, or no answer came
    const char* incomplete;  // the body broke off after the status
    const char* succeeded;   // a whole 2xx answer
    const char* non_2xx;
};

constexpr EntryActions kApiTestActions{"API test panic", "API test failed", "API test incomplete",
                                       "API test", "API test non-2xx"};
constexpr EntryActions kTriggerActions{"Trigger panic", "Trigger failed",
                                       "Trigger answer incomplete", "Triggered workflow",
                                       "Trigger returned non-2xx"};

// Logs how the request went, `target` with the status when an answer came, and gives what the
// panel shows: the answer, or the text of what went wrong.
ShownResponse log_outcome(const EntryActions& actions, const std::string& target,
                          ui::JobResult<Result<Answer>> outcome) {
    if (!outcome.ok()) {
        log_activity(ActivityLevel::Error, actions.panic, target, outcome.failure());
        return shown_failure(outcome.failure());
    }
    if (!outcome.value()) {
        log_activity(ActivityLevel::Error, actions.failed, target, outcome.value().error());
        return shown_failure(outcome.value().error());
    }
    auto answer = std::move(outcome.value()).value();
    const std::uint16_t status = answer.shown.status;
    if (status == 0) {
        log_activity(ActivityLevel::Error, actions.failed, target, std::move(answer.detail));
        return std::move(answer.shown);
    }
    const std::string with_status = fmt::format("{} ({})", target, status);
    if (answer.shown.failure) {
        log_activity(ActivityLevel::Warn, actions.incomplete, with_status,
                     std::move(answer.detail));
    } else if (is_2xx(status)) {
        log_activity(ActivityLevel::Ok, actions.succeeded, with_status, "");
    } else {
        log_activity(ActivityLevel::Warn, actions.non_2xx, with_status, std::move(answer.detail));
    }
    return std::move(answer.shown);
}

ui::Task api_test_task(records::SavedRequest request,
                       ui::Signal<std::optional<ShownResponse>> response,
                       ui::Signal<bool> sending) {
    // One reading of the address gives what the log keeps of it and what is masked in the answer.
    const RequestAddress address = read_request_address(request.url);
    // The secrets are worked out in the job, off the window's thread: a body can be megabytes.
    auto job = ui::blocking([request, address]() -> Result<Answer> {
        auto sent = send_curl_request(request);
        if (!sent) return Error{sent.error()};
        return answer_of(sent.value(),
                         [&] { return request_secrets(address, request.headers, request.body); });
    });
    auto outcome = co_await job;
    const std::string target = fmt::format("{} {}", request.method, address.logged);
    response.set(log_outcome(kApiTestActions, target, std::move(outcome)));
    sending.set(false);
}

ui::Task find_rg_task(ApimLookupState state, std::string subscription, std::string service) {
    auto job = ui::blocking(
        [subscription, service] { return azure::find_apim_resource_group(subscription, service); });
    auto outcome = co_await job;
    if (!outcome.ok()) {
        state.resource_group_error.set(outcome.failure());
    } else if (!outcome.value()) {
        state.resource_group_error.set(outcome.value().error());
    } else {
        state.resource_group.set(std::move(outcome.value()).value());
    }
    state.finding_resource_group.set(false);
}

ui::Task list_task(ApimLookupState state, std::string subscription, std::string group,
                   std::string service) {
    auto job = ui::blocking([subscription, group, service] {
        return azure::list_apim_subscriptions(subscription, group, service);
    });
    auto outcome = co_await job;
    // The names only when they are names: a field may hold anything pasted into it.
    const std::string where =
        azure::is_resource_group_name(group) && azure::is_apim_service_name(service)
            ? fmt::format("{}/{}", group, service)
            : std::string("names refused");
    if (!outcome.ok()) {
        log_activity(ActivityLevel::Error, "APIM subscription list panic", where,
                     outcome.failure());
        state.message.set(outcome.failure());
    } else if (!outcome.value()) {
        log_activity(ActivityLevel::Error, "APIM subscription list failed", where,
                     outcome.value().error());
        state.message.set(outcome.value().error());
    } else {
        auto found = std::move(outcome.value()).value();
        log_activity(ActivityLevel::Info, "APIM subscriptions listed",
                     fmt::format("{} found ({})", found.size(), where), "");
        state.listed.set(true);
        state.subscriptions.set(std::move(found));
    }
    state.listing.set(false);
}

ui::Task key_task(ApimLookupState state, std::string subscription, std::string group,
                  std::string service, std::string name) {
    auto job = ui::blocking([subscription, group, service, name] {
        return azure::fetch_apim_subscription_key(subscription, group, service, name);
    });
    auto outcome = co_await job;
    if (!outcome.ok()) {
        state.message.set(outcome.failure());
    } else if (!outcome.value()) {
        state.message.set(outcome.value().error());
    } else {
        // The headers as they are now: edits made while the key was on its way stay.
        auto headers = state.headers.peek();
        set_header(headers, "Ocp-Apim-Subscription-Key", outcome.value().value());
        state.headers.set(std::move(headers));
    }
    state.fetching_key_for.set(std::nullopt);
}

ui::Task callback_url_task(records::AzConfig config, std::string workflow,
                           ui::Signal<std::optional<std::string>> callback_url,
                           ui::Signal<bool> fetching) {
    auto job = ui::blocking([config, workflow] {
        return azure::get_trigger_callback_url(config.subscription, config.resource_group,
                                               config.app_name, workflow);
    });
    auto outcome = co_await job;
    if (!outcome.ok()) {
        callback_url.set("ERROR: " + outcome.failure());
    } else if (!outcome.value()) {
        callback_url.set("ERROR: " + outcome.value().error());
    } else {
        callback_url.set(std::move(outcome.value()).value());
    }
    fetching.set(false);
}

ui::Task send_trigger_task(std::string url, std::string payload, std::string workflow,
                           ui::Callback<> on_triggered,
                           ui::Signal<std::optional<ShownResponse>> response,
                           ui::Signal<bool> sending) {
    auto job = ui::blocking([url, payload]() -> Result<Answer> {
        auto sent = azure::post_json_with_curl(url, payload);
        if (!sent) return Error{sent.error()};
        return answer_of(sent.value(),
                         [&] { return request_secrets(read_request_address(url), {}, payload); });
    });
    auto outcome = co_await job;
    auto shown = log_outcome(kTriggerActions, workflow, std::move(outcome));
    // The workflow took the request even when the answer's body then broke off: the chain is
    // still checked.
    const bool triggered = is_2xx(shown.status);
    response.set(std::move(shown));
    sending.set(false);
    if (!triggered || !on_triggered) co_return;
    co_await ui::sleep(kRefreshAfterTrigger);
    on_triggered();
}

}  // namespace

ui::Task read_sample_payload_task(std::string local_dir, std::string workflow,
                                  ui::Signal<std::string> initial,
                                  ui::Signal<std::string> payload) {
    if (local_dir.empty()) co_return;
    auto job = ui::blocking([local_dir, workflow] {
        auto sample = build_sample_payload(local_dir, workflow);
        return sample == "{}" ? default_cloud_event() : sample;
    });
    auto read = co_await job;
    const std::string sample = read.ok() ? std::move(read).value() : default_cloud_event();
    initial.set(sample);
    if (payload.peek().empty()) payload.set(sample);
}

Result<azure::CurlResponse> send_curl_request(const records::SavedRequest& request,
                                              std::chrono::seconds limit) {
    auto curl_request =
        api_test_request(request.method, request.url, request.headers, request.body);
    if (!curl_request) return Error{curl_request.error()};
    curl_request.value().time_limit = limit;
    return azure::send_with_curl(curl_request.value());
}

void start_api_test(records::SavedRequest request,
                    ui::Signal<std::optional<ShownResponse>> response, ui::Signal<bool> sending) {
    ui::spawn([request = std::move(request), response, sending] {
        return api_test_task(request, response, sending);
    });
}

void start_find_apim_resource_group(const ApimLookupState& state, std::string subscription) {
    std::string service = state.service_name.peek();
    state.finding_resource_group.set(true);
    state.resource_group_error.set(std::nullopt);
    ui::spawn([state, subscription = std::move(subscription), service = std::move(service)] {
        return find_rg_task(state, subscription, service);
    });
}

void start_list_apim_subscriptions(const ApimLookupState& state, std::string subscription) {
    std::string group = state.resource_group.peek();
    std::string service = state.service_name.peek();
    state.listing.set(true);
    state.message.set(std::nullopt);
    ui::spawn(
        [state, subscription = std::move(subscription), group = std::move(group),
         service = std::move(service)] { return list_task(state, subscription, group, service); });
}

void start_fetch_apim_key(const ApimLookupState& state, std::string subscription,
                          std::string subscription_name) {
    std::string group = state.resource_group.peek();
    std::string service = state.service_name.peek();
    state.fetching_key_for.set(subscription_name);
    state.message.set(std::nullopt);
    ui::spawn([state, subscription = std::move(subscription), group = std::move(group),
               service = std::move(service), name = std::move(subscription_name)] {
        return key_task(state, subscription, group, service, name);
    });
}

void start_fetch_callback_url(records::AzConfig config, std::string workflow,
                              ui::Signal<std::optional<std::string>> callback_url,
                              ui::Signal<bool> fetching) {
    fetching.set(true);
    ui::spawn([config = std::move(config), workflow = std::move(workflow), callback_url, fetching] {
        return callback_url_task(config, workflow, callback_url, fetching);
    });
}

void start_send_trigger(std::string url, std::string payload, std::string workflow,
                        ui::Callback<> on_triggered,
                        ui::Signal<std::optional<ShownResponse>> response,
                        ui::Signal<bool> sending) {
    sending.set(true);
    response.set(std::nullopt);
    ui::spawn([url = std::move(url), payload = std::move(payload), workflow = std::move(workflow),
               on_triggered, response, sending] {
        return send_trigger_task(url, payload, workflow, on_triggered, response, sending);
    });
}

}  // namespace zolm::features
