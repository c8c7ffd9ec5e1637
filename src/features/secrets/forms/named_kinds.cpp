#include "features/secrets/forms/named_kinds.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/names.hpp"
#include "features/secrets/forms/tokens.hpp"

namespace zolm::features::secret_forms {

namespace {

// The words before "key" or "keys" that say the key picks a record or a message; not "resource",
// as an Azure AI service names its key ("SpeechResourceKey").
constexpr std::string_view kRecordKeyWords[] = {
    "shard",       "unique", "sentinel",     "cache",       "lock",    "deduplication",
    "dedup",       "type",   "localization", "error",       "message", "i18n",
    "translation", "event",  "group",        "correlation", "lookup",  "label"};

// The words before "key" that say the key names a field, where some services name a credential
// so.
constexpr std::string_view kFieldKeyWords[] = {"primary", "hash", "session"};

// The longest user's name and record's key read.
constexpr std::size_t kLongestUserName = 64;
constexpr std::size_t kLongestRecordKey = 128;

// Whether `word` ends the text before a name's last word, as a word of its own: at the text's
// start, after a character but a letter, or where a capital starts it after a small letter
// ("Cosmos__Unique", "ServiceBusSession", "i18n").
bool ends_in_word(std::string_view before, std::string_view word) {
    if (!ends_in_lower(before, word)) return false;
    const std::size_t at = before.size() - word.size();
    return at == 0 || !is_letter(before[at - 1]) ||
           (is_lower(before[at - 1]) && is_upper(before[at]));
}

// A word of an identifier: digits, letters and digits that change kind twice at the most, or,
// with a capital, a name (`word_reads_as_name`).
bool is_identifier_word(std::string_view word) {
    if (word.empty() || !std::all_of(word.begin(), word.end(), is_letter_or_digit)) return false;
    if (std::any_of(word.begin(), word.end(), is_upper)) return word_reads_as_name(word);
    std::size_t changes = 0;
    for (std::size_t i = 1; i < word.size(); ++i)
        changes += is_digit(word[i]) != is_digit(word[i - 1]);
    return changes <= 2;
}

// Whether the text is words that are identifiers' (`is_identifier_word`), parted by runs of the
// characters `parts` holds, one of them with a letter.
bool is_identifier_words(std::string_view text, std::string_view parts) {
    bool letter = false;
    for (std::size_t start = 0; start < text.size();) {
        if (parts.find(text[start]) != std::string_view::npos) {
            ++start;
            continue;
        }
        std::size_t end = start;
        while (end < text.size() && parts.find(text[end]) == std::string_view::npos)
            ++end;
        const std::string_view word = text.substr(start, end - start);
        if (!is_identifier_word(word)) return false;
        letter |= std::any_of(word.begin(), word.end(), is_letter);
        start = end;
    }
    return letter;
}

bool is_user_name(std::string_view value) {
    if (value.size() > kLongestUserName) return false;
    const std::size_t domain = value.find('\\');
    if (domain != std::string_view::npos) {
        if (!is_identifier_words(value.substr(0, domain), ".-")) return false;
        value.remove_prefix(domain + 1);
    }
    return is_identifier_words(value, "._-@");
}

bool is_record_key(std::string_view value) {
    return value.size() <= kLongestRecordKey &&
           (is_guid(value) || is_identifier_words(value, "/:.,-_{}*# ")) &&
           !is_key_made_of_words(value);
}

// Whether a capital follows a small letter in the text, as a field's name of two words or more
// writes one ("OrderId", "customerId"); a password of one word has none ("Changeme").
bool holds_inner_capital(std::string_view text) {
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (is_lower(text[i - 1]) && is_upper(text[i])) return true;
    }
    return false;
}

bool is_field_name(std::string_view value) {
    return value.size() <= kLongestRecordKey &&
           std::all_of(value.begin(), value.end(),
                       [](char c) { return is_letter(c) || c == '/' || c == '.' || c == ','; }) &&
           (value.starts_with('/') || holds_inner_capital(value)) &&
           is_identifier_words(value, "/.,") && !is_key_made_of_words(value);
}

// Whether the text before a name's last word ends in one of the words, as a word of its own.
template <std::size_t N>
bool ends_in_one_of(std::string_view before, const std::string_view (&words)[N]) {
    return std::any_of(std::begin(words), std::end(words),
                       [&](std::string_view word) { return ends_in_word(before, word); });
}

}  // namespace

NamedKind named_kind(std::string_view name) {
    // The last word is "user", "username", "key" or "keys": a name that ends in none of them
    // ("Server", "Encrypt") is let go before its words are read, most at their last letter.
    if (!may_name_kind(name)) return NamedKind::None;
    std::size_t end = name.size();
    while (!is_letter_or_digit(name[end - 1]))
        --end;
    const std::string_view letters = name.substr(0, end);
    const auto ends_in = [letters](std::string_view word) {
        return letters.size() >= word.size() &&
               equals_lower(letters.substr(letters.size() - word.size()), word);
    };
    if (!ends_in("user") && !ends_in("username") && !ends_in("key") && !ends_in("keys"))
        return NamedKind::None;
    return named_kind(name, last_name_word(name));
}

NamedKind named_kind(std::string_view name, std::string_view last) {
    if (equals_lower(last, "user") || equals_lower(last, "username")) return NamedKind::UserName;
    if (!equals_lower(last, "key") && !equals_lower(last, "keys")) return NamedKind::None;
    std::string_view before = name.substr(0, static_cast<std::size_t>(last.data() - name.data()));
    while (!before.empty() && !is_letter_or_digit(before.back()))
        before.remove_suffix(1);
    if (ends_in_one_of(before, kRecordKeyWords)) return NamedKind::RecordKey;
    if (!equals_lower(last, "keys") && ends_in_one_of(before, kFieldKeyWords))
        return NamedKind::FieldKey;
    return NamedKind::None;
}

bool is_of_named_kind(NamedKind kind, std::string_view value) {
    value = trim(value);
    switch (kind) {
        case NamedKind::UserName:
            return is_user_name(value);
        case NamedKind::RecordKey:
            return is_record_key(value);
        case NamedKind::FieldKey:
            return is_field_name(value);
        case NamedKind::None:
            break;
    }
    return false;
}

}  // namespace zolm::features::secret_forms
