/*
 * Checks, repairs, cuts and converts UTF-8 held in plain byte strings. Validation and repair both
 * walk the bytes with valid_sequence_length, which alone decides what is well formed. Counting and
 * cutting look only at is_character_start, so they also run on malformed text but count by its
 * non-continuation bytes. The Latin-1 conversions build on append_utf8 in one direction and on
 * is_valid_utf8 in the other.
 */
#include "base/utf8.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zolm {

namespace {

// Length of the valid UTF-8 sequence at p, or 0 when none starts there.
std::size_t valid_sequence_length(const unsigned char* p, const unsigned char* end) {
    // Reads the first byte unconditionally, so p must be below end.
    const unsigned char c = *p;
    if (c < 0x80) return 1;
    std::size_t extra = 0;
    std::uint32_t cp = 0;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // The sequence needs extra + 1 bytes; this must come before the loop, which reads up to
    // p[extra].
    if (static_cast<std::size_t>(end - p) <= extra) return 0;
    for (std::size_t i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // The lead byte alone cannot rule these out: E0 80 80 passes the loop but yields 0, an
    // overlong form.
    if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) {
        return 0;
    }
    return extra + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        // Eight ASCII bytes are passed at once: a long ASCII text costs a step a word.
        if (end - p >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, p, sizeof word);
            // The same bit is tested in each byte, so byte order does not matter; memcpy allows
            // any alignment of p.
            if ((word & 0x8080808080808080) == 0) {
                p += 8;
                continue;
            }
        }
        const std::size_t length = valid_sequence_length(p, end);
        if (length == 0) return false;
        p += length;
    }
    return true;
}

// A rejected position advances one byte only, so a text ending in the stray pair E2 82 gets two
// U+FFFD.
std::string to_utf8_lossy(std::string_view bytes) {
    if (is_valid_utf8(bytes)) return std::string(bytes);
    std::string out;
    // A replacement grows the text by two bytes, so the spare 16 cover eight of them.
    out.reserve(bytes.size() + 16);
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* p = begin;
    const auto* end = p + bytes.size();
    while (p < end) {
        const std::size_t length = valid_sequence_length(p, end);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++p;
        } else {
            out.append(bytes.data() + (p - begin), length);
            p += length;
        }
    }
    return out;
}

// With "a€" (61 E2 82 AC) and limit 3, start backs up to 1; the width 3 exceeds the 2 bytes kept
// and the whole character is valid, so the result is "a" and one U+FFFD.
std::string to_utf8_lossy_prefix(std::string_view bytes, std::size_t limit) {
    if (bytes.size() <= limit) return to_utf8_lossy(bytes);
    std::size_t start = limit;
    // Three steps back suffice, as a four-byte character cut by the limit begins at most three
    // bytes before it.
    while (start > 0 && limit - start < 3 && !is_character_start(bytes, start))
        --start;
    // A character that begins before the limit and is whole only beyond it was cut.
    const auto lead = static_cast<unsigned char>(bytes[start]);
    const std::size_t width = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const bool cut = start < limit && width > limit - start &&
                     is_valid_utf8(bytes.substr(start, std::min(width, bytes.size() - start)));
    // A tail that is malformed in itself is replaced byte by byte instead.
    if (!cut) return to_utf8_lossy(bytes.substr(0, limit));
    return to_utf8_lossy(bytes.substr(0, start)) + "\xEF\xBF\xBD";
}

bool is_character_start(std::string_view text, std::size_t at) {
    return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

std::size_t utf8_prefix_bytes(std::string_view text, std::size_t characters) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!is_character_start(text, i)) continue;
        // Tested before counting, so the continuation bytes of the last counted character are
        // included: two characters of "aé€" end at byte 3.
        if (seen == characters) return i;
        ++seen;
    }
    return text.size();
}

std::size_t utf8_suffix_start(std::string_view text, std::size_t characters) {
    std::size_t start = text.size();
    for (std::size_t seen = 0; seen < characters && start > 0;) {
        --start;
        if (is_character_start(text, start)) ++seen;
    }
    return start;
}

std::string_view utf8_prefix(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t n = limit;
    // Looks at the first byte dropped: if that continues a sequence, the cut would split a
    // character. The result is a view into the caller's bytes.
    while (n > 0 && !is_character_start(text, n))
        --n;
    return text.substr(0, n);
}

// The range is not checked, so callers pass a valid code point. 0xE9 becomes 0xC0 | 3 and 0x80 |
// 0x29, that is C3 A9.
void append_utf8(std::string& out, std::uint32_t code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | (code_point >> 6));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | (code_point >> 12));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code_point >> 18));
        out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

std::string latin1_as_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(2 * bytes.size());
    // The cast to unsigned char keeps 0xE9 from being sign-extended into a huge code point where
    // char is signed.
    for (const char c : bytes)
        append_utf8(out, static_cast<unsigned char>(c));
    return out;
}

std::optional<std::string> utf8_as_latin1(std::string_view text) {
    // Validity is settled first, so the ++at below always finds a continuation byte.
    if (!is_valid_utf8(text)) return std::nullopt;
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            out += text[at];
            continue;
        }
        // U+0080 to U+00FF are the two-byte sequences that start with 0xC2 or 0xC3.
        if (byte != 0xC2 && byte != 0xC3) return std::nullopt;
        // C3 A9 gives (3 << 6) | 0x29, which is 0xE9.
        out += static_cast<char>(((byte & 0x03) << 6) |
                                 (static_cast<unsigned char>(text[++at]) & 0x3F));
    }
    return out;
}

}  // namespace zolm
