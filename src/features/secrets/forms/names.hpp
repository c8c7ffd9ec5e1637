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
// "Keyboard", "Monkey", "KeyVaultName", "Keycloak" or "SearchTokenizer"; pass, pw and creds run
// into a name in small letters too, as in "dbpass", "rootpw" or "dbcreds", but "compass",
// "bypass" and the like are words of their own). It says a name sounds secret, not that a value
// under it is one: the readers ask `names_secret`. A request's header is read so
// ("Authorization", "Ocp-Apim-Subscription-Key"). Linear in the name's length.
bool has_secret_name(std::string_view name);

// The last word of a name, its words parted as `has_secret_name` parts them ("Type" in
// "AzureWebJobsSecretStorageType", "credential" in "AzureWebJobsStorage__credential"); empty for a
// name without letters or digits.
std::string_view last_name_word(std::string_view name);

// The one test of a name, whatever reads it: a setting's, a JSON member's, a pair's, a command
// line's flag's, a YAML key's, an XML element's or attribute's; percent escapes decoded
// ("api%5Fkey"). True when a value under the name is a secret: the name sounds secret
// (`has_secret_name`) and its last word does not say what kind of value it holds. Such a last
// word is a type, a provider, an address, a path, a file or a folder, a duration, an expiry or a
// period, an id, a name, a mode, a method, a switch, a version, a region, a domain, a length, a
// size or a count, an algorithm, a policy, permissions, scopes, a thumbprint, a commit, a digest or
// a checksum, a header's name, who signs a token and for whom, a scheme or an action ("AzureWebJobsSecretStorageType",
// "WEBSITE_AUTH_TOKEN_REFRESH_HOURS", "TokenLifetime", "KeyRotationPeriod", "AuthMethod",
// "SasPermissions", "AZURE_FEDERATED_TOKEN_FILE", "CertificateThumbprint", "keyId", "tokenType",
// "passwordLength", "KeyVersion"), which also says which key or secret is meant rather than
// holding it ("KeyVaultSecretName", "SharedAccessKeyName", "SharedSecretIssuer"); run together
// in one letter case, after a secret word ("sharedaccesskeyname", "TOKENENDPOINT"). Under such a
// name the value decides, as under a plain name. A secret word last, or followed by any other word,
// names a secret ("DB_PASSWORD_PROD", "TOKEN_SIGNING_KEY", "WEBSITE_AUTH_ENCRYPTION_KEY").
bool names_secret(std::string_view name);

// Whether a name's last word (`last_name_word`) says what kind of value the name holds (see
// `names_secret`): a kind word, or one that a secret word runs into ("sharedaccesskeyname",
// "TOKENENDPOINT", "keyid").
bool last_word_says_kind_of_value(std::string_view last_word);

// The name of a query parameter, or of a pair before "=", that a secret stands under: a secret
// name (`names_secret`) or "code", percent escapes decoded ("?code=...": an Azure Function
// address's key, where a plain value is a code of something else: `takes_plain_values`).
bool is_secret_parameter_name(std::string_view name);

// "key" alone, in any letter case: the name of a key's value in a connection string
// ("Key=0123abcd"), but also of a setting's name in a list of names and values
// (`<add key="FeatureFlag" value="on"/>`, `{"key": "region", ...}`) or of a label in a selector
// ("- key: app").
bool is_key_alone(std::string_view name);

// Whether a plain value under the name holds nothing, though the name may stand over a key: "key"
// alone (`is_key_alone`) and "code" ("?code=NL", "code=SKU-1234"; a Function's key is long and
// random), percent escapes decoded (`holds_plain_value`).
bool takes_plain_values(std::string_view name);

// Whether a value under a name that takes plain values (`takes_plain_values`) holds nothing: under
// "key" alone a plain value (`is_plain_value`); under "code" a code as people write one, words
// parted by "-", "_" or ".", each of letters in one case or capitalised words run together, then
// digits, or of digits alone, at most 10 of them ("NL", "SKU-1234", "SUMMER2025",
// "AuthenticationFailed", an error's "7000215"; not "aBc1", "KyWqMLqOSbv" nor "Kx9m2Q").
bool holds_plain_value(std::string_view name, std::string_view value);

// The longest value `is_plain_name` takes.
constexpr std::size_t kLongestPlainName = 64;

// A name such as a setting or a region has: at most `kLongestPlainName` characters that start
// with a letter, words of letters alone or of digits alone parted by "-", "_", ".", ":" or "/"
// ("FeatureFlag", "Orders:Db:Host", "orders-01"), none of them with the make of a token
// (`is_token_word`).
bool is_plain_name(std::string_view value);

// A value that reads as a name or as plain words, not as a key: a plain name (`is_plain_name`) or
// plain names parted by single blanks ("region", "OPS-1234", "West Europe"), at most
// `kLongestPlainName` characters.
bool is_plain_value(std::string_view value);

// A plain value that says a key or a secret in one of its words, a word that names one wherever it
// stands ("SuperSecretKeyForJwtAuthentication", "orders-signing-key"): a key someone made of
// words, not a name; not "WPW-88115" nor "KeyVaultName".
bool is_key_made_of_words(std::string_view value);

// Whether a value's text, as its reader cut it out of the text it stands in, is worth hiding under
// a secret name: not blank, not a flag, and under a name that takes plain values
// (`takes_plain_values`) not a plain value (`holds_plain_value`). (A pair's reader judges its value where it starts,
// before it knows where it ends: `is_value_at_worth_hiding` in pairs.cpp.)
bool is_value_text_worth_hiding(std::string_view name, std::string_view value);

}  // namespace zolm::features::secret_forms
