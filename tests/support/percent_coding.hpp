#pragma once
// Percent-encoding as the request tests write values into addresses and forms, and as servers read
// them back and write them out again.

#include <string>
#include <string_view>

namespace zolm::testing {

inline bool is_ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

inline int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%XX" as the byte it names; with `form`, "+" as a blank first.
inline std::string percent_decoded(std::string_view text, bool form) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (form && text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
                   hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// How an encoder spells a byte it encodes: with capital hex digits ("%2F") or small ones ("%2f"),
// and a blank as "%20" or, as a form writes it, "+".
struct PercentStyle {
    bool small_hex = false;
    bool plus_for_blank = false;
};

// Every byte but ASCII letters, digits and those in `keep` as "%XX".
inline std::string percent_encoded(std::string_view text, std::string_view keep,
                                   PercentStyle style = {}) {
    const std::string_view hex = style.small_hex ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        if (is_ascii_alnum(c) || keep.find(c) != std::string_view::npos) {
            out += c;
        } else if (c == ' ' && style.plus_for_blank) {
            out += '+';
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xf];
        }
    }
    return out;
}

// Percent-encoded `levels` times over, each time keeping `keep` as it is.
inline std::string encoded_times(std::string text, int levels, std::string_view keep) {
    for (; levels > 0; --levels)
        text = percent_encoded(text, keep);
    return text;
}

}  // namespace zolm::testing
