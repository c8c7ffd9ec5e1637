#pragma once
// Passwords for the generated tests of the secret rules: drawn with a fixed seed from every
// printable character, the blank included, with some that are not ASCII, and written into an
// address's user information or a YAML value the ways clients write them; and the draws those
// tests make of their other parts.

#include <cctype>
#include <cstddef>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "percent_coding.hpp"

namespace zolm::testing {

template <typename T, std::size_t N>
const T& one_of(std::mt19937& random, const T (&choices)[N]) {
    return choices[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

inline bool coin(std::mt19937& random) {
    return std::uniform_int_distribution<int>(0, 1)(random) == 1;
}

// The word with each letter a capital one time in two.
inline std::string any_case(std::mt19937& random, std::string_view word) {
    std::string out(word);
    for (char& c : out) {
        if (coin(random)) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// `count` characters; about one in ten is not ASCII. Characters in `leave_out` are drawn again.
inline std::string random_characters(std::mt19937& random, int count,
                                     std::string_view leave_out = {}) {
    static constexpr std::string_view kWide[] = {"é", "ß", "ñ", "Ω", "€", "日", "✓", "😀"};
    std::uniform_int_distribution<int> printable(0x20, 0x7e);
    std::uniform_int_distribution<std::size_t> wide(0, std::size(kWide) - 1);
    std::uniform_int_distribution<int> one_in(0, 9);
    std::string text;
    for (int n = count; n > 0; --n) {
        if (one_in(random) == 0) {
            text += kWide[wide(random)];
            continue;
        }
        char c = 0;
        do {
            c = static_cast<char>(printable(random));
        } while (leave_out.find(c) != std::string_view::npos);
        text += c;
    }
    return text;
}

// 8 to 24 characters, as `random_characters` draws them.
inline std::string random_password(std::mt19937& random, std::string_view leave_out = {}) {
    return random_characters(random, std::uniform_int_distribution<int>(8, 24)(random), leave_out);
}

// Two to five words of 1 to 8 characters, as `random_characters` draws them without blanks,
// parted by one blank or two. One time in two the first word is one that switches something on or
// off ("True", "no", "YES", "fAlSe"), in any letter case.
inline std::string random_passphrase(std::mt19937& random, std::string_view leave_out = {}) {
    static constexpr std::string_view kFlags[] = {"true", "false", "yes", "no"};
    const std::string word_leave_out = std::string(leave_out) + " ";
    std::uniform_int_distribution<int> coin(0, 1);
    std::string text;
    if (coin(random) == 1) {
        for (const char c :
             kFlags[std::uniform_int_distribution<std::size_t>(0, std::size(kFlags) - 1)(random)])
            text += coin(random) == 1 ? static_cast<char>(c - 'a' + 'A') : c;
    } else {
        text = random_characters(random, std::uniform_int_distribution<int>(1, 8)(random),
                                 word_leave_out);
    }
    for (int n = std::uniform_int_distribution<int>(1, 4)(random); n > 0; --n) {
        text += coin(random) == 1 ? " " : "  ";
        text += random_characters(random, std::uniform_int_distribution<int>(1, 8)(random),
                                  word_leave_out);
    }
    return text;
}

// Percent-encoded for the user information of an address: every byte but the letters, digits and
// "-._~" as %XX, and, with `keep_sub_delims`, "!$&'()*+,;=" kept as they are too, as the standard
// allows there.
inline std::string percent_encode_user_info(std::string_view text, bool keep_sub_delims) {
    return percent_encoded(text, keep_sub_delims ? "-._~!$&'()*+,;=" : "-._~");
}

// The text with every `c` in it doubled, as a writer escapes a quote inside quotes of its kind.
inline std::string doubled(std::string_view text, char c) {
    std::string out;
    for (const char each : text) {
        out += each;
        if (each == c) out += c;
    }
    return out;
}

// What PostgreSQL's and a YAML writer leave unquoted.
inline constexpr std::string_view kPlainCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.";

// A YAML writer: as it is when made of letters, digits, "_" and "." alone, else in single quotes
// with each single quote doubled.
inline std::string yaml_value(std::string_view text) {
    if (text.find_first_not_of(kPlainCharacters) == std::string_view::npos)
        return std::string(text);
    return "'" + doubled(text, '\'') + "'";
}

}  // namespace zolm::testing
