#include "features/secrets/forms/lone_keys.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/names.hpp"
#include "features/secrets/forms/public_values.hpp"
#include "features/secrets/forms/secret_rules.hpp"

namespace zolm::features::secret_forms {

namespace {

// The words that say a key signs or encrypts, in small letters.
constexpr std::string_view kKeyPurposes[] = {"jwt",  "jws",        "jwe",    "signing",
                                             "hmac", "encryption", "crypto", "cipher"};

// Whether a word of a name is one of `kKeyPurposes`, in any letter case.
bool is_key_purpose(std::string_view word) {
    return std::any_of(std::begin(kKeyPurposes), std::end(kKeyPurposes),
                       [&](std::string_view purpose) { return equals_lower(word, purpose); });
}

// Whether a value is capitals, digits and "_" alone, as an environment variable's name is written
// ("ORDERS_DB_HOST").
bool is_name_in_capitals(std::string_view value) {
    return std::all_of(value.begin(), value.end(),
                       [](char c) { return is_upper(c) || is_digit(c) || c == '_'; });
}

// Words long enough to sign with, written as one word (see `is_key_under_lone_key`).
bool is_long_enough_to_sign(std::string_view value) {
    return value.size() >= kShortestKeyOfWords && !is_name_in_capitals(value) &&
           std::none_of(value.begin(), value.end(),
                        [&](char c) { return c == ' ' || c == '.' || c == '/' || c == ':'; });
}

}  // namespace

bool says_what_key_is_for(std::string_view parent) {
    const std::string_view last = last_name_word(parent);
    if (equals_lower(last, "ref") || equals_lower(last, "reference")) return false;
    for (std::size_t start = 0; start < parent.size();) {
        std::size_t end = start + 1;
        while (end < parent.size() && is_letter_or_digit(parent[end]) &&
               !starts_name_part(parent, end))
            ++end;
        if (is_key_purpose(parent.substr(start, end - start))) return true;
        start = end;
        while (start < parent.size() && !is_letter_or_digit(parent[start]))
            ++start;
    }
    return names_secret(parent);
}

bool has_key_make(std::string_view value) {
    return !is_plain_value(value) || is_key_made_of_words(value) || is_long_enough_to_sign(value);
}

bool is_key_under_lone_key(std::string_view parent, std::string_view value) {
    return is_key_under_lone_key(ValueName(parent), value);
}

bool is_key_under_lone_key(const ValueName& parent, std::string_view value) {
    return static_cast<bool>(judge_entry(parent, Stands::LoneKey, value));
}

}  // namespace zolm::features::secret_forms
