#pragma once
// Names whose secret word does not make their value a secret where the value is of the kind their
// last words say: a user's name under "AUTH_USER", a record's or a message's key under
// "PrimaryKey" or "typeKey". The value decides, as `takes_plain_values` in names.hpp reads it.

#include <string_view>

#include "features/secrets/forms/chars.hpp"

namespace zolm::features::secret_forms {

// What a name's last words say its value is, whatever secret word stands before them.
enum class NamedKind {
    None,
    // A user's name: the last word is "user" or "username" ("AUTH_USER", "SMTP_AUTH_USER",
    // "auth.username"); not "users", which may list users with their passwords.
    UserName,
    // A key that names a record or a message, not a credential: "key" or "keys" last after a word
    // that says what the key picks ("ShardKey", "Cosmos__UniqueKeys", "SentinelKey", "CacheKey",
    // "LockKey", "DeduplicationKey", "LocalizationKey", and a logged answer's "typeKey",
    // "errorKey", "messageKey", "i18nKey", "translationKey", "eventKey", "groupKey",
    // "correlationKey").
    RecordKey,
    // A key that names a record's field where some services name a credential so: "key" last
    // after "primary", "hash" or "session" ("PrimaryKey", a storage account's key too; "HashKey",
    // an HMAC's too; "ServiceBus__SessionKey", a cookie's signing key too).
    FieldKey,
};

// Whether the name's last letter or digit may end the last word of a kind ("user", "username",
// "key", "keys"): "r", "e", "y" or "s", in either case. Most names are let go by it.
inline bool may_name_kind(std::string_view name) {
    std::size_t end = name.size();
    while (end > 0 && !is_letter_or_digit(name[end - 1]))
        --end;
    if (end == 0) return false;
    const char last = lower_char(name[end - 1]);
    return last == 'r' || last == 'e' || last == 'y' || last == 's';
}

// The kind the name's last words say; `NamedKind::None` for any other name. Linear in the name.
NamedKind named_kind(std::string_view name);
// The same, with the name's last word (`last_name_word`) read already: a long name is not read
// back a second time.
NamedKind named_kind(std::string_view name, std::string_view last);

// Whether a value, trimmed, is of the kind:
// - a user's name: at most 64 characters, words parted by ".", "_", "-" or "@", a domain and
//   "\" before them allowed ("admin", "orders@contoso.com", "CONTOSO\svc-orders"), each word an
//   identifier's (see below); not "admin:S3cr3t!" nor "Kq7Lm2Px9Wd";
// - a record's key: at most 128 characters, a GUID, or words parted by runs of "/", ":", ".",
//   ",", "-", "_", "{", "}", "*", "#" and blanks, one of them with a letter ("/customerId",
//   "orders:{tenantId}:{orderId}", "UnauthorizedRequestException"), each word an identifier's:
//   digits, letters and digits that change kind twice at the most ("orders01", "i18n"), or, with
//   a capital, a name as `word_reads_as_name` reads one ("customerId"); not a random token's
//   pieces ("Kq7Lm2Px9Wd", "0af76519...");
// - a field's name: words of letters alone read as names, parted by "/", "." or ",", a capital
//   after a small letter in one of them or "/" first ("OrderId", "customerId",
//   "/address/zipCode"); not "changeme", "Changeme" nor "Summer2024";
// and, for a key, no key someone made of words (`is_key_made_of_words`: "SessionSigningKey").
// False for `NamedKind::None`.
bool is_of_named_kind(NamedKind kind, std::string_view value);

}  // namespace zolm::features::secret_forms
