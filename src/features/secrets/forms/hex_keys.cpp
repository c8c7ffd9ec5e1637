#include "features/secrets/forms/hex_keys.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/names.hpp"

namespace zolm::features::secret_forms {

namespace {

// What may end a value that stands whole after its run of hex digits.
constexpr auto kValueEnds = byte_set(" \t\r\n\"'`;,&<}])");

// What ends a list's element that is no key in hex, which the list's keys are read past: the
// list's "," or "]"; or what stops the reading of the list there: a line end, a nested list or
// mapping, a pair's joiner, which other readers read.
constexpr auto kEndsOtherElement = byte_set(",]\r\n[{}=:");

}  // namespace

std::size_t wolfram_app_id_size(std::string_view text, std::size_t at) {
    constexpr std::size_t kFirst = 6;
    constexpr std::size_t kSize = 17;
    const auto capital_or_digit = [](char c) { return is_upper(c) || is_digit(c); };
    if (text.size() - at < kSize || text[at + kFirst] != '-') return 0;
    const std::string_view id = text.substr(at, kSize);
    return std::all_of(id.begin(), id.begin() + kFirst, capital_or_digit) &&
                   std::all_of(id.begin() + kFirst + 1, id.end(), capital_or_digit)
               ? kSize
               : 0;
}

namespace {

// Whether the name is an app id's (`names_app_id`).
bool is_app_id_name(std::string_view name) {
    return names_app_id(name, last_name_word(name));
}

}  // namespace

bool names_hex_id(std::string_view name) {
    return names_kind_of_value(name, last_name_word(name));
}

std::size_t hex_key_alone_size(std::string_view name, std::string_view text, std::size_t at) {
    const auto ends_value = [&](std::size_t end) {
        return end == text.size() || kValueEnds[static_cast<unsigned char>(text[end])];
    };
    if (const std::size_t size = wolfram_app_id_size(text, at);
        size > 0 && ends_value(at + size) && is_app_id_name(name))
        return size;
    const std::size_t end = run_end(text, at, is_hex_digit);
    if (end - at < kShortestHexKeyAlone || !ends_value(end)) return 0;
    return names_hex_id(name) ? 0 : end - at;
}

bool may_hold_hex_keys_alone(std::string_view text, std::size_t at) {
    if (at < text.size() && text[at] == '[') return true;
    // Else its first element, past its quote, is a key's `kShortestHexKeyAlone` hex digits or an
    // app id's make: one too short for either ("a/b", "True", "//host") is let go where the
    // key's last digit would stand, then where the app id's "-" would.
    const std::size_t key = at < text.size() && is_quote(text[at]) ? at + 1 : at;
    const std::size_t last_digit = key + kShortestHexKeyAlone - 1;
    return (last_digit < text.size() && is_hex_digit(text[last_digit]) &&
            run_end(text.substr(0, last_digit + 1), key, is_hex_digit) > last_digit) ||
           wolfram_app_id_size(text, key) > 0;
}

std::size_t find_hex_keys_alone(const ValueName& name, std::string_view text, std::size_t at,
                                Spans& found) {
    if (!may_hold_hex_keys_alone(text, at)) return at;
    const bool list = text[at] == '[';
    // Between a list's elements, white space, lines ends too; between a value's, blanks.
    const auto past_space = [&](std::size_t from) {
        return list ? past_white_space(text, from) : past_blanks(text, from);
    };
    const std::size_t found_before = found.size();
    // The size of an app id's key at `key` where the name is an app id's: the name is asked where
    // an element has the make of one, once however many do.
    const auto app_id_key_size = [&](std::size_t key) -> std::size_t {
        const std::size_t size = wolfram_app_id_size(text, key);
        return size > 0 && name.names_app_id() ? size : 0;
    };
    std::size_t end = at;
    for (std::size_t element = list ? past_space(at + 1) : at; element < text.size();) {
        const bool quoted = is_quote(text[element]);
        const std::size_t key = element + (quoted ? 1 : 0);
        const std::size_t app_id_key = app_id_key_size(key);
        const std::size_t key_end =
            app_id_key > 0 ? key + app_id_key : run_end(text, key, is_hex_digit);
        std::size_t after = key_end;  // where the element ends
        if ((app_id_key > 0 || key_end - key >= kShortestHexKeyAlone) &&
            (key_end == text.size() || kValueEnds[static_cast<unsigned char>(text[key_end])])) {
            found.emplace_back(key, key_end);
            if (quoted && key_end < text.size() && text[key_end] == text[element]) ++after;
            end = after;
        } else if (list) {
            after = run_end(text, element, [](char c) {
                return !kEndsOtherElement[static_cast<unsigned char>(c)];
            });
        } else {
            break;
        }
        const std::size_t next = past_space(after);
        if (list && next < text.size() && text[next] == ']') {
            if (found.size() > found_before) end = next + 1;
            break;
        }
        if (next == text.size() || text[next] != ',') break;
        element = past_space(next + 1);
    }
    if (found.size() == found_before || !name.names_hex_id()) return end;
    found.resize(found_before);
    return at;
}

}  // namespace zolm::features::secret_forms
