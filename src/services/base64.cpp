/*
 * Encodes through OpenSSL but decodes by hand, so that missing padding is accepted while stray
 * characters are refused.
 */
#include "services/base64.hpp"

#include <openssl/evp.h>

#include <algorithm>

namespace zolm::services {

namespace {

// The value of one character of the alphabet; -1 for any other.
int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
    // Four characters for each started group of three bytes: 4 bytes give 4 * (6 / 3) = 8.
    // EVP_EncodeBlock also writes a closing NUL, which falls on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(std::max(written, 0)));
    return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
    // At most two "=" close a whole group of four.
    const auto padded = text.find('=');
    if (padded != std::string_view::npos) {
        const auto padding = text.substr(padded);
        if (padding.size() > 2 || padding.find_first_not_of('=') != std::string_view::npos ||
            text.size() % 4 != 0) {
            return std::nullopt;
        }
        text = text.substr(0, padded);
    }
    // A last group of one character holds no whole byte.
    if (text.size() % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    unsigned bits = 0;
    int held = 0;
    for (const char c : text) {
        const int value = sextet(c);
        if (value < 0) return std::nullopt;
        // Collects six bits per character and emits a byte once eight are held. For "TQ", 19 and
        // 16 give 1232 with 12 bits held; 1232 >> 4 is 77, "M".
        bits = ((bits << 6) | static_cast<unsigned>(value)) & 0xFFFFFF;
        held += 6;
        if (held >= 8) {
            held -= 8;
            out += static_cast<char>((bits >> held) & 0xFF);
        }
    }
    // Bits still held, four after "TQ", make no whole byte and are dropped.
    return out;
}

}  // namespace zolm::services
