/*
 * Maps a profile folder and a name to one file and moves records or raw text between it and
 * memory. Loads turn a missing folder, a refused name and an unreadable file alike into an empty
 * result, while the named saves give back a message. Saving checks a name with saved_name_refusal;
 * loading uses listed_file_name, which judges the name with its suffix on, so that what a listing
 * shows can also be opened. Nothing is kept between calls, and the loads, saves and listings stop
 * at an empty profile_dir before they touch the disk.
 */
#include "features/api_test/request_store.hpp"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "base/folder_entries.hpp"
#include "base/utf8.hpp"
#include "features/api_test/api_test_state.hpp"
#include "records/data_folders.hpp"
#include "records/document_file.hpp"

namespace zolm::features {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kRequestsFolder = "_api-requests";
constexpr std::string_view kLastRequestFile = "_api-test-last.json";
constexpr std::string_view kApimConfigFile = "_apim-config.json";
constexpr std::string_view kPayloadsFolder = ".zolm-monitor-payloads";

// The stems of the ".json" entries of one folder, sorted byte-wise; empty when it does not list.
std::vector<std::string> json_stems(const fs::path& folder) {
    std::vector<std::string> names;
    // value_or returns its vector by value, and the loop keeps that vector alive to its end; a
    // reference into the temporary result would dangle here.
    for (const auto& entry : folder_entry_names(folder).value_or(std::vector<std::string>{})) {
        if (auto stem = json_file_stem(to_utf8_lossy(entry))) names.push_back(std::move(*stem));
    }
    // Sorting frees the list from the order in which the folder gives its entries. By bytes, "B"
    // comes before "a".
    std::sort(names.begin(), names.end());
    return names;
}

// A missing file and one whose text does not parse as T both give none, so a caller cannot tell
// them apart. The save path deals with the unreadable file itself, in write_private_record.
template <class T>
std::optional<T> read_record(const fs::path& path) {
    auto text = records::read_text_file(path);
    if (!text) return std::nullopt;
    auto record = records::read_json<T>(*text);
    if (!record) return std::nullopt;
    return std::move(record).value();
}

// Owner-only from the temporary file's first byte; a file that was not written is not there.
std::optional<std::string> write_private(const fs::path& path, std::string_view text) {
    if (!zolm::replace_file(path, text, zolm::MissingFolder::Create,
                            zolm::Permissions::OwnerOnly)) {
        // The message names the file alone, without the folder that leads to it.
        return fmt::format("Could not write {}.", path.filename().string());
    }
    return std::nullopt;
}

// The same for a record, after moving aside a file that is there but does not read as one (it is
// never written over; nothing is written when it cannot be moved).
template <class T>
std::optional<std::string> write_private_record(const fs::path& path, const T& record) {
    // Called for its verdict and for the moving aside; the record it loads is not used. It has to
    // run before write_private, which would replace the unreadable file and lose its contents.
    if (!records::load_document_for_rewrite<T>(path)) {
        return fmt::format("Could not keep the unreadable {} aside.", path.filename().string());
    }
    return write_private(path, records::write_json(record, records::JsonStyle::Pretty));
}

// The file a listed name stands for: "{name}.json", when that is one safe name in its folder.
// The empty name is one: it is what the listing shows for a file named ".json".
std::optional<std::string> listed_file_name(std::string_view name) {
    // The suffix goes on before the check, so the check sees the real file name: "." is refused as
    // a name to save under, but here it is judged as "..json". A name with a slash is still
    // refused, since the suffix does not remove it.
    std::string file = fmt::format("{}.json", name);
    if (!records::is_safe_path_component(file) || !is_valid_utf8(file)) return std::nullopt;
    return file;
}

// The workflow becomes a folder name unchecked here, so callers run saved_name_refusal on it
// first; ".." would otherwise lead out of the payloads folder.
fs::path payload_folder(const std::string& profile_dir, std::string_view workflow) {
    return fs::path(profile_dir) / kPayloadsFolder / std::string(workflow);
}

}  // namespace

// A result means refusal and none means the name is fine, so callers can test it as a condition
// and pass the message straight on.
std::optional<std::string> saved_name_refusal(std::string_view name) {
    if (records::is_safe_path_component(name) && is_valid_utf8(name)) return std::nullopt;
    return "That cannot be a name: use one without \"/\", \"\\\" or control characters, and not "
           "\".\" or \"..\".";
}

std::vector<std::string> list_saved_requests(const std::string& profile_dir) {
    if (profile_dir.empty()) return {};
    return json_stems(fs::path(profile_dir) / kRequestsFolder);
}

std::optional<records::SavedRequest> load_saved_request(const std::string& profile_dir,
                                                        std::string_view name) {
    const auto file = listed_file_name(name);
    // The file name is tested here because the next line dereferences it.
    if (profile_dir.empty() || !file) return std::nullopt;
    return read_record<records::SavedRequest>(fs::path(profile_dir) / kRequestsFolder / *file);
}

std::optional<std::string> save_saved_request(const std::string& profile_dir, std::string_view name,
                                              const records::SavedRequest& request) {
    if (profile_dir.empty()) return "This profile has no folder to save in.";
    if (auto refused = saved_name_refusal(name)) return refused;
    return write_private_record(
        fs::path(profile_dir) / kRequestsFolder / fmt::format("{}.json", name), request);
}

// With an empty profile_dir this is the bare file name, relative to the working directory, so the
// functions below check for that before they use the path.
std::string last_request_file(const std::string& profile_dir) {
    return (fs::path(profile_dir) / kLastRequestFile).string();
}

std::string apim_config_file(const std::string& profile_dir) {
    return (fs::path(profile_dir) / kApimConfigFile).string();
}

std::optional<records::SavedRequest> load_last_request(const std::string& profile_dir) {
    if (profile_dir.empty()) return std::nullopt;
    return read_record<records::SavedRequest>(last_request_file(profile_dir));
}

void save_last_request(const std::string& profile_dir, const records::SavedRequest& request) {
    if (profile_dir.empty()) return;
    write_private_record(last_request_file(profile_dir), request);
}

records::SavedRequest default_request() {
    // The values are given by position, so a change in the order of SavedRequest's fields has to
    // be followed here.
    return {"POST", "", {{"Content-Type", "application/json"}}, "{}"};
}

std::optional<records::ApimConfig> load_apim_config(const std::string& profile_dir) {
    if (profile_dir.empty()) return std::nullopt;
    return read_record<records::ApimConfig>(apim_config_file(profile_dir));
}

void save_apim_config(const std::string& profile_dir, const records::ApimConfig& config) {
    if (profile_dir.empty()) return;
    write_private_record(apim_config_file(profile_dir), config);
}

std::vector<std::string> list_payloads(const std::string& profile_dir, std::string_view workflow) {
    if (profile_dir.empty() || saved_name_refusal(workflow)) return {};
    return json_stems(payload_folder(profile_dir, workflow));
}

// The text comes back as stored and is not parsed, so a payload that is not valid JSON loads as
// well.
std::optional<std::string> load_payload(const std::string& profile_dir, std::string_view workflow,
                                        std::string_view name) {
    const auto file = listed_file_name(name);
    if (profile_dir.empty() || saved_name_refusal(workflow) || !file) return std::nullopt;
    return records::read_text_file(payload_folder(profile_dir, workflow) / *file);
}

std::optional<std::string> save_payload(const std::string& profile_dir, std::string_view workflow,
                                        std::string_view name, std::string_view text) {
    // The first check that fails decides the message: folder, then workflow, then name.
    if (profile_dir.empty()) return "This profile has no folder to save in.";
    if (auto refused = saved_name_refusal(workflow)) return refused;
    if (auto refused = saved_name_refusal(name)) return refused;
    // Goes straight to write_private: a payload is plain text, so there is no unreadable state to
    // move aside, and an existing payload of this name is replaced.
    return write_private(payload_folder(profile_dir, workflow) / fmt::format("{}.json", name),
                         text);
}

std::string default_cloud_event() {
    return "{\n"
           "  \"data\": {},\n"
           "  \"id\": \"test-001\",\n"
           "  \"source\": \"zolm-monitor\",\n"
           "  \"specversion\": \"1.0\",\n"
           "  \"type\": \"com.example.event\"\n"
           "}";
}

}  // namespace zolm::features
