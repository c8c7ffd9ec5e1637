#pragma once
// Text written into a page or an XML document as servers' writers escape it: ASP.NET Core's HTML
// encoder, Go's html/template, and XML's five entities.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace zolm::testing {

// The code point of the UTF-8 character at `at`, and how many bytes it takes; a byte that starts
// no character is taken alone.
inline std::pair<std::uint32_t, std::size_t> code_point_at(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t size = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (size == 1 || at + size > text.size()) return {lead, 1};
    std::uint32_t point = lead & (0xFF >> (size + 1));
    for (std::size_t i = 1; i < size; ++i)
        point = (point << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return {point, size};
}

// An ASCII character a writer escapes, and how it writes it.
struct MarkupEscape {
    char c;
    std::string_view as;
};

// The text with each character of the table written as the table says and, with
// `references_past_ascii`, each character past ASCII as "&#x{code point};" in capitals.
template <std::size_t N>
std::string markup_escaped(std::string_view text, const MarkupEscape (&table)[N],
                           bool references_past_ascii) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const auto [point, size] = code_point_at(text, at);
        const auto* escape = std::find_if(std::begin(table), std::end(table),
                                          [&](const MarkupEscape& e) { return e.c == text[at]; });
        if (size == 1 && escape != std::end(table)) {
            out += escape->as;
        } else if (point >= 0x80 && references_past_ascii) {
            out += fmt::format("&#x{:X};", point);
        } else {
            out += text.substr(at, size);
        }
        at += size;
    }
    return out;
}

// As ASP.NET Core's HtmlEncoder.Default writes text.
inline std::string aspnet_html_encoded(std::string_view text) {
    static constexpr MarkupEscape kTable[] = {{'&', "&amp;"},  {'<', "&lt;"},    {'>', "&gt;"},
                                              {'"', "&quot;"}, {'\'', "&#x27;"}, {'+', "&#x2B;"},
                                              {'=', "&#x3D;"}};
    return markup_escaped(text, kTable, true);
}

// As Go's html/template writes text: characters past ASCII as they are.
inline std::string go_html_escaped(std::string_view text) {
    static constexpr MarkupEscape kTable[] = {{'&', "&amp;"}, {'<', "&lt;"},   {'>', "&gt;"},
                                              {'"', "&#34;"}, {'\'', "&#39;"}, {'+', "&#43;"}};
    return markup_escaped(text, kTable, false);
}

// XML's five entities.
inline std::string xml_escaped(std::string_view text) {
    static constexpr MarkupEscape kTable[] = {
        {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&apos;"}};
    return markup_escaped(text, kTable, false);
}

}  // namespace zolm::testing
