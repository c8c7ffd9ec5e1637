#pragma once
// The blocking work of the request tester and the trigger panel and the UI tasks that await it:
// the request itself, the API Management look-ups and the trigger's callback address.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "features/api_test/api_test_state.hpp"
#include "records/az_config.hpp"
#include "records/request_records.hpp"
#include "services/azure/api_management.hpp"
#include "services/azure/curl_post.hpp"
#include "ui/hooks.hpp"
#include "ui/reactive.hpp"
#include "ui/task.hpp"

namespace zolm::features {

// Sends the tester's request through curl and waits for it (at most `limit`). A request curl
// refused and a curl that cannot start are errors; an answer of any status is a response, and so
// is no answer: status 0 with curl's exit code, which says why (no connection, no answer in
// time...).
Result<azure::CurlResponse> send_curl_request(const records::SavedRequest& request,
                                              std::chrono::seconds limit = azure::kCurlTimeLimit);

// The Send task: runs the request, logs the outcome (the address without its query, the values of
// keys in its path masked: RequestAddress::logged; the body of a non-2xx answer capped, the
// request's secrets masked in it, and an end cut short inside one, never the body of a 2xx answer;
// an answer whose body broke off at Warn, whatever its status, with what went wrong and, for a 2xx
// answer, how many bytes came; no answer as a failure, with why) and sets `response` (worked out
// in the job, formatted or not), then `sending` to false.
void start_api_test(records::SavedRequest request,
                    ui::Signal<std::optional<ShownResponse>> response, ui::Signal<bool> sending);

// The key look-up's signals.
struct ApimLookupState {
    ui::Signal<std::string> resource_group;
    ui::Signal<std::string> service_name;
    ui::Signal<std::vector<azure::ApimSubscription>> subscriptions;
    ui::Signal<bool> listing;
    ui::Signal<std::optional<std::string>> message;
    ui::Signal<std::optional<std::string>> fetching_key_for;
    ui::Signal<bool> listed;
    ui::Signal<std::optional<std::string>> resource_group_error;
    ui::Signal<bool> finding_resource_group;
    ui::Signal<HeaderList> headers;  // the tester's headers, where the key goes

    bool operator==(const ApimLookupState&) const = default;
};

void start_find_apim_resource_group(const ApimLookupState& state, std::string subscription);
void start_list_apim_subscriptions(const ApimLookupState& state, std::string subscription);
void start_fetch_apim_key(const ApimLookupState& state, std::string subscription,
                          std::string subscription_name);

// The callback address of the workflow's HTTP trigger into `callback_url` ("ERROR: {reason}" when
// there is none), then `fetching` to false.
void start_fetch_callback_url(records::AzConfig config, std::string workflow,
                              ui::Signal<std::optional<std::string>> callback_url,
                              ui::Signal<bool> fetching);

// Reads the workflow's sample payload from the workspace (the default event when it gives none)
// into `initial`, and into `payload` unless something was typed there meanwhile. Nothing is read
// without a workspace.
ui::Task read_sample_payload_task(std::string local_dir, std::string workflow,
                                  ui::Signal<std::string> initial, ui::Signal<std::string> payload);

// Posts the payload to the callback address, logs and shows the outcome as the Send task does,
// and calls `on_triggered` 3 seconds after a 2xx answer.
void start_send_trigger(std::string url, std::string payload, std::string workflow,
                        ui::Callback<> on_triggered,
                        ui::Signal<std::optional<ShownResponse>> response,
                        ui::Signal<bool> sending);

}  // namespace zolm::features
