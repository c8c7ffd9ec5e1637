#pragma once
// Which app settings hold a secret, as every view that shows a setting's value decides it (the app
// settings view masks the value, the health checks' fix commands hold a placeholder instead).

#include <string_view>

namespace zolm::features {

// True for a value to keep hidden: a non-blank value that is not a Key Vault reference, under a
// name with a secret-sounding word whatever its case or separators (key, secret, password, pass,
// pw, pin, cert, salt, auth, token, connection string...; key, password, secret and token also run
// into other words, as in "hmac_keyval", but not in ordinary words such as "Keyboard", "Monkey",
// "KeyVaultName" or "SearchTokenizer"), or carrying a key, a password, a token or a signature
// whatever its name: a connection string with a pair named so ("Password = p@ss",
// "SharedSecretValue=...", but not "SharedAccessKeyName=..." alone), an address with a parameter
// named so in its query or fragment ("?code=...", "?subscription-key=...", "#access_token=...") or
// with "user:password", a JSON object or array with a member named so that holds a value at any
// depth ({"smtp": {"Password": "..."}}), SAS signatures, Basic and Bearer credentials and other
// long tokens.
bool is_secret_setting(std::string_view name, std::string_view value);

}  // namespace zolm::features
