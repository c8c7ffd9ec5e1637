#pragma once
// Which app settings hold a secret, worked out once when the settings are read
// (`app_setting_checks`) for every view that shows a setting's value: the app settings view masks
// the value, the health checks' fix commands hold a placeholder instead.

#include <string_view>

namespace zolm::features {

// True for a value to keep hidden: a non-blank value that is not a Key Vault reference, under a
// name with a secret-sounding word whatever its case or separators (key, secret, password, pass,
// pw, pin, cert, salt, auth, authorization, token, connection string...; key, password, secret
// and token also run into other words, as in "hmac_keyval", and the whole words into a name in
// capitals, as in "DBPASS", but not into ordinary words such as "Keyboard", "Monkey",
// "KeyVaultName", "Keycloak" or "SearchTokenizer"), or carrying a secret by what the value is
// made of, whatever its name:
// - a pair under such a name that holds something other than a flag: a name and a value joined by
//   "=" or ":", blanks or quotes around either (escaped too, as in JSON written inside a JSON
//   string), between ";", ",", "&", "?", "#", blanks or line ends ("Password = p@ss", "host=pg
//   password=x", "Authorization: Basic ...", "?code=...", "{'apiKey': 'x',}"), or after a ":"
//   that ends its line, on the lines below as YAML writes it ("password:\n  s3cret"), but not one
//   that only names a key ("SharedAccessKeyName=...") nor a flag that is the whole value
//   ("TrustServerCertificate=no"; "Password=True Love 4ever" holds a passphrase);
// - an address with a password in its user information ("scheme://user:password@host": past http
//   and https it runs to the last "@", whatever it holds; with http and https it may hold a
//   "://");
// - a JSON object or array with a member under such a name that holds a value at any depth, or a
//   string that carries a secret as a text would;
// - SAS signatures, Basic and Bearer credentials, private keys and other long tokens.
// Linear in the value's length, whatever it holds.
bool is_secret_setting(std::string_view name, std::string_view value);

}  // namespace zolm::features
