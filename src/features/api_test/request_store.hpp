#pragma once
// The request tester's and the trigger panel's files in the profile folder: named requests
// (`_api-requests/{name}.json`), the request being edited (`_api-test-last.json`), the API
// Management fields (`_apim-config.json`) and named trigger payloads
// (`.zolm-monitor-payloads/{workflow}/{name}.json`).
//
// They are small and read and written on the UI thread, except the last request and the API
// Management fields, which the tester writes at every keystroke and so hands to a pool thread. A file that does not read counts as
// absent, and is moved aside (`{name}.unreadable-{date}-{time}`) before the next save of a
// request or of the API Management fields, never written over. Requests can hold keys, so every
// file is written owner-only (0600 from its temporary file's first byte) through an atomic
// replace; a file that was not written is not there, not even empty.
// A name stands for exactly one file in its folder: one that is not a single safe path component
// is refused with a message and nothing is written.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/request_records.hpp"

namespace zolm::features {

// Why `name` cannot name a saved file, without quoting it; none when it can.
std::optional<std::string> saved_name_refusal(std::string_view name);

std::vector<std::string> list_saved_requests(const std::string& profile_dir);
std::optional<records::SavedRequest> load_saved_request(const std::string& profile_dir,
                                                        std::string_view name);
// The refusal or the failure, none when written.
std::optional<std::string> save_saved_request(const std::string& profile_dir, std::string_view name,
                                              const records::SavedRequest& request);

// The two files the tester writes at every keystroke, by the name their writes wait under.
std::string last_request_file(const std::string& profile_dir);
std::string apim_config_file(const std::string& profile_dir);

std::optional<records::SavedRequest> load_last_request(const std::string& profile_dir);
void save_last_request(const std::string& profile_dir, const records::SavedRequest& request);

// The request the tester starts with when there is no last request.
records::SavedRequest default_request();

std::optional<records::ApimConfig> load_apim_config(const std::string& profile_dir);
void save_apim_config(const std::string& profile_dir, const records::ApimConfig& config);

std::vector<std::string> list_payloads(const std::string& profile_dir, std::string_view workflow);
std::optional<std::string> load_payload(const std::string& profile_dir, std::string_view workflow,
                                        std::string_view name);
// The refusal or the failure, none when written. The text is kept exactly as given.
std::optional<std::string> save_payload(const std::string& profile_dir, std::string_view workflow,
                                        std::string_view name, std::string_view text);

// A CloudEvent with test values, the trigger panel's payload when the workspace gives none.
std::string default_cloud_event();

}  // namespace zolm::features
