#pragma once
// The user and the password of an Authorization header's Basic credentials, read as a server
// reads them, for the servers of the request tests that tell what they received.

#include <optional>
#include <string>
#include <string_view>

namespace zolm::testing {

// The bytes of a base64 text, up to the first character that is not of its alphabet ("=" too).
inline std::string base64_decoded(std::string_view text) {
    constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (const char c : text) {
        const auto value = kAlphabet.find(c);
        if (value == std::string_view::npos) break;
        bits = (bits << 6) | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

struct BasicCredentials {
    std::string user;
    std::string password;  // empty without a ":"
};

// What a header value "Basic {base64}" decodes to, the user up to the first ":"; none for a value
// of another scheme.
inline std::optional<BasicCredentials> basic_credentials(std::string_view value) {
    if (!value.starts_with("Basic ")) return std::nullopt;
    const std::string credentials = base64_decoded(value.substr(6));
    const auto parted = credentials.find(':');
    if (parted == std::string::npos) return BasicCredentials{credentials, ""};
    return BasicCredentials{credentials.substr(0, parted), credentials.substr(parted + 1)};
}

// As a lenient server reads "Basic {base64}" (its scheme in any letter case): white space in the
// credentials dropped (a value wrapped at 76 columns, the break pasted as a blank), the padding
// optional, and the URL-safe alphabet's "-" and "_" read as "+" and "/".
inline std::optional<BasicCredentials> lenient_basic_credentials(std::string_view value) {
    constexpr std::string_view kScheme = "basic ";
    if (value.size() < kScheme.size()) return std::nullopt;
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        if ((value[i] | 0x20) != kScheme[i]) return std::nullopt;
    }
    std::string standard;
    for (const char c : value.substr(kScheme.size())) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        standard += c == '-' ? '+' : c == '_' ? '/' : c;
    }
    return basic_credentials("Basic " + standard);
}

}  // namespace zolm::testing
