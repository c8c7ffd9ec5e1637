/*
 * Asks a feed for the latest version and passes it on only when it is higher than the built-in
 * one. The task waits out the delay, runs the request as a blocking job and puts what that finds
 * into the signal. No response, an unreadable document, a version that does not parse and one that
 * is not newer all end alike, with no update.
 */
#include "update_check/update_check.hpp"

#include <charconv>

#include "base/utf8.hpp"
#include "base/version.hpp"
#include "records/record_codec.hpp"
#include "records/request_records.hpp"
#include "services/http_client.hpp"

namespace zolm::update_check {

namespace {

// The whole text must be one number that fits 32 bits. std::from_chars takes no plus sign, so one
// is removed first: "+7" gives 7, while "++7", "7a" and "4294967296" give none.
std::optional<std::uint32_t> parse_number(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

UpdateSettings& update_settings() {
    static UpdateSettings settings{ZOLM_UPDATE_FEED_URL, ZOLM_DOWNLOAD_PAGE_URL};
    return settings;
}

std::optional<Version> parse_version(std::string_view text) {
    while (!text.empty() && text.front() == 'v')
        text.remove_prefix(1);
    Version version{};
    for (std::size_t part = 0; part < 3; ++part) {
        const auto dot = text.find('.');
        std::string_view piece = text.substr(0, dot);
        if (part == 2) {
            // In "1.2.3-beta.1" the third piece ends at the next dot as "3-beta" and is cut here
            // to "3".
            piece = piece.substr(0, piece.find_first_of("+-"));
            if (piece.empty()) return std::nullopt;
        } else if (dot == std::string_view::npos) {
            // The first two parts need a dot after them, so "1.2" stops here at its "2".
            return std::nullopt;
        }
        const auto number = parse_number(piece);
        if (!number) return std::nullopt;
        version[part] = *number;
        text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    }
    return version;
}

std::optional<UpdateInfo> check_for_update(const UpdateSettings& settings) {
    services::HttpOptions options;
    options.total_timeout = settings.timeout;
    options.connect_timeout = settings.timeout;
    options.ca_file = settings.ca_file;
    services::HttpClient client(options);
    // The status is not looked at: a feed document is a feed document.
    auto response = client.send({"GET", settings.feed_url});
    if (!response) return std::nullopt;
    auto latest = records::read_json<records::LatestJson>(to_utf8_lossy(response->body));
    if (!latest) return std::nullopt;
    const auto offered = parse_version(latest->version);
    const auto current = parse_version(kVersion);
    // Compared part by part from the left, as numbers: 1.10.0 is above 1.9.9. Suffixes are already
    // dropped, so 1.2.3-beta.1 is not newer than 1.2.3.
    if (!offered || !current || !(*offered > *current)) return std::nullopt;
    return UpdateInfo{latest->version, latest->tag, settings.download_url};
}

ui::Task update_check_task(ui::Signal<std::optional<UpdateInfo>> update_info) {
    // A copy, so the job reads no shared settings while it runs.
    const UpdateSettings settings = update_settings();
    co_await ui::sleep(std::chrono::duration_cast<std::chrono::milliseconds>(settings.delay));
    auto job = ui::blocking([settings] { return check_for_update(settings); });
    auto found = co_await job;
    if (found.ok() && found.value()) update_info.set(std::move(found.value()));
}

}  // namespace zolm::update_check
