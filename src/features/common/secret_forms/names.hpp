#pragma once
// The names that say a secret stands under them, as the secret rule reads a setting's name and
// the names inside its value (`secret_setting`): a pair's, a JSON member's, an XML element's or
// attribute's, a command line's flag.

#include <string_view>

namespace zolm::features::secret_forms {

// A name with a secret-sounding word whatever its case or separators (key, secret, password,
// pass, pw, pin, cert, salt, auth, authorization, token, cred, creds, credential, connection
// string...; key, password, secret and token also run into other words, as in "hmac_keyval", and
// the whole words into a name in capitals, as in "DBPASS", but not into ordinary words such as
// "Keyboard", "Monkey", "KeyVaultName", "Keycloak" or "SearchTokenizer"). Linear in the name's
// length.
bool has_secret_name(std::string_view name);

// A name inside a value, percent escapes decoded ("api%5Fkey"), that names a secret and not only
// says which one ("SharedAccessKeyName", "SharedSecretIssuer").
bool is_secret_member_name(std::string_view name);

}  // namespace zolm::features::secret_forms
