// The request tester's logged address, its preview and its logged answer, on addresses put
// together from any host, port, path and query text around a user's password and a function key
// or signature: none of them ever holds the key or any end of the password, and an echo broken
// off inside the key leaves none of its first characters at its end. A header value typed around
// the same text, plain or percent-decoded in the echo, leaves none of its start or end there. The password may hold
// any byte; with a raw "/", "?" or "#" in it, its "@" are percent-encoded, as the user information
// then has no other end to go by (curl reads such an address as no address at all).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.hpp"
#include "features/api_test/api_test_state.hpp"

namespace {

constexpr std::string_view kKey = "FUZZKEYq7Rz9";
constexpr std::string_view kPasswordStart = "S3krA";
constexpr std::string_view kPasswordEnd = "S3krZ";
constexpr std::string_view kValueStart = "HdrVa1";
constexpr std::string_view kValueEnd = "HdrVaZ";

bool holds_secret(std::string_view text) {
    for (const auto secret : {kKey, kPasswordStart, kPasswordEnd, kValueStart, kValueEnd}) {
        if (text.find(secret) != std::string_view::npos) return true;
    }
    return false;
}

// Whether the text ends in the key's first characters, one of them or more.
bool ends_in_key_start(std::string_view text) {
    for (std::size_t size = 1; size <= kKey.size(); ++size) {
        if (text.ends_with(kKey.substr(0, size))) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t choice = data[0];
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    // host, port, password, path, query before the key, query after it: one a line.
    std::array<std::string_view, 6> pieces{};
    for (auto& piece : pieces) {
        const auto end = std::min(text.find('\n'), text.size());
        piece = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    for (const auto piece : pieces) {
        if (holds_secret(piece) || holds_secret(zolm::percent_decode(piece))) return 0;
    }
    const auto [host, port, password_text, path, before, after] = pieces;

    std::string password = std::string(kPasswordStart) + std::string(password_text);
    if (password_text.find_first_of("/?#") != std::string_view::npos) {
        for (auto at = password.find('@'); at != std::string::npos; at = password.find('@', at))
            password.replace(at, 1, "%40");
    }
    password += kPasswordEnd;

    std::string url = (choice & 1) != 0 ? "https://" : "http://";
    switch ((choice >> 1) & 3) {
        case 0:
            break;
        case 1:
            url += "ops@";
            break;
        default:
            url += "ops:" + password + "@";
    }
    url += host;
    switch ((choice >> 3) & 3) {
        case 0:
            break;
        case 1:
            url += ":";
            break;
        default:
            url += ":" + std::string(port);
    }
    url += path;
    const std::string key = std::string((choice & 32) != 0 ? "sig=" : "code=") + std::string(kKey);
    url += (choice & 64) != 0 ? "?" + key + "&" + std::string(before)
                              : "?" + std::string(before) + "&" + key;
    url += "&" + std::string(after);

    const auto address = zolm::features::read_request_address(url);
    if (holds_secret(address.logged) || holds_secret(address.shown)) __builtin_trap();
    // An address curl cannot read is never sent, so no server can echo it.
    if (address.logged == zolm::features::kUnreadableAddress) return 0;
    const std::string value =
        std::string(kValueStart) + std::string(after) + std::string(kValueEnd);
    const std::string echo =
        url + " " + zolm::percent_decode(url) + " " + value + " " + zolm::percent_decode(value);
    const auto secrets = zolm::features::request_secrets(address, {{"X-Note", value}});
    const auto answer = zolm::features::body_for_log(echo, secrets, zolm::features::BodyEnd::Whole);
    if (holds_secret(answer)) __builtin_trap();
    // The same echo broken off inside the key: no first characters of it are left at the end.
    const auto key_at = echo.find(kKey);
    const std::string cut = echo.substr(0, key_at + 1 + (choice >> 4) % (kKey.size() - 1));
    if (cut.size() >= zolm::features::kLoggedBodyLimit) return 0;
    if (ends_in_key_start(
            zolm::features::body_for_log(cut, secrets, zolm::features::BodyEnd::CutShort))) {
        __builtin_trap();
    }
    return 0;
}
