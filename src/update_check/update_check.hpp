#pragma once
// Once per window, shortly after it opens: does the maker's feed name a newer version than the
// built-in one? Silent: it shows nothing unless it finds one, and never reports a failure.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/reactive.hpp"
#include "ui/task.hpp"

namespace zolm::update_check {

struct UpdateInfo {
    std::string version;  // as the feed gives it
    std::string tag;
    std::string url;  // the download page
    bool operator==(const UpdateInfo&) const = default;
};

struct UpdateSettings {
    std::string feed_url;
    std::string download_url;
    std::chrono::milliseconds delay{3000};
    std::chrono::milliseconds timeout{5000};
    std::string ca_file;  // tests: trust a loopback stand-in's certificate
};

// The addresses are build settings (ZOLM_UPDATE_FEED_URL, ZOLM_DOWNLOAD_PAGE_URL); tests may
// change them.
UpdateSettings& update_settings();

using Version = std::array<std::uint32_t, 3>;

// "v1.2.3", "1.2.3-beta.1", "1.2.3+45", "1.2.3.4" read as (1, 2, 3); none when not a version.
std::optional<Version> parse_version(std::string_view text);

// The feed's answer when it names a newer version. Blocking.
std::optional<UpdateInfo> check_for_update(const UpdateSettings& settings);

// The window's check: waits, asks the feed once, and sets `update_info` only for a newer version.
ui::Task update_check_task(ui::Signal<std::optional<UpdateInfo>> update_info);

}  // namespace zolm::update_check
