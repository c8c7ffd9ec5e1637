#pragma once
// A value under "key" alone, as every reader that finds one judges it (`secret_setting`): the
// key of a setting kept as an INI section, a TOML table, a JSON object, a YAML mapping or an XML
// element ("[Jwt]\nKey = ...", "Jwt:Key = ...", `{"Jwt": {"Key": "..."}}`, "<Jwt><Key>...</Key>"),
// which may as well be a ticket's id, a selector's label or a region ("OPS-1234", "app").

#include <cstddef>
#include <string_view>

#include "features/secrets/forms/value_name.hpp"

namespace zolm::features::secret_forms {

// The fewest characters of words that a key made of them is long enough to sign with: HMAC keys
// as tutorials write them ("super-secret-key", "orders-api-signing-material").
constexpr std::size_t kShortestKeyOfWords = 16;

// Whether the name of what holds a key says what the key is for: signing or encrypting
// ("Jwt", "Signing", "JwtSettings", "Encryption", "Hmac") or a secret name ("Secrets", "Auth"),
// but not a reference to a key kept elsewhere ("secretKeyRef", "configMapKeyRef").
bool says_what_key_is_for(std::string_view parent);

// Whether a value, trimmed, has the make of a key whatever its parent says: no plain value
// (`is_plain_value`), or plain words that say a key or a secret (`is_key_made_of_words`), or words
// long enough to sign with (`kShortestKeyOfWords` characters or more without a blank, ".", "/" or
// ":", and not a name in capitals as an environment's variable has, "ORDERS_DB_HOST"). A short
// plain value has none ("OPS-1234", "app", "West Europe"), and neither has a label's or a
// setting's path ("app.kubernetes.io/name", "Orders:Db:Host").
bool has_key_make(std::string_view value);

// Whether a value that stands under "key" alone, with no value beside it, is a key, as the rules
// judge one (secret_rules.hpp, `Stands::LoneKey`): it holds something (not blank, not a flag, not
// a placeholder: `is_placeholder`) and its parent says what the key is for
// (`says_what_key_is_for`), or it has the make of a key (`has_key_make`).
bool is_key_under_lone_key(std::string_view parent, std::string_view value);

// `is_key_under_lone_key` under a parent that holds many keys, its verdict judged once.
bool is_key_under_lone_key(const ValueName& parent, std::string_view value);

}  // namespace zolm::features::secret_forms
