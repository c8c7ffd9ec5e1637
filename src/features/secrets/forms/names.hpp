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
// "Keyboard", "Monkey", "KeyVaultName", "Keycloak" or "SearchTokenizer"). A setting's name is read
// so, and so is a header's ("Authorization", "Ocp-Apim-Subscription-Key"). Linear in the name's
// length.
bool has_secret_name(std::string_view name);

// The last word of a name, its words parted as `has_secret_name` parts them ("Type" in
// "AzureWebJobsSecretStorageType", "credential" in "AzureWebJobsStorage__credential"); empty for a
// name without letters or digits.
std::string_view last_name_word(std::string_view name);

// Whether a name's last word says what kind of value it holds, not a secret: a type, a provider,
// an address, a path, a duration, an id, a name, a mode, a switch, a version, a region, a length, a
// size or a count, an algorithm, a header's name, who issues a token and for whom, a scheme or an
// action (Type, Provider, Uri, Url, Path, Hours, Minutes, Seconds, Days, Ttl, Id, ClientId,
// TenantId, Tenants, Name, Mode, Enabled, Version, Region, Length, Size, Count, Algorithm, Header,
// Issuer, Audience, Audiences, Endpoint, Scheme, Action, in any case:
// "AzureWebJobsSecretStorageType", "WEBSITE_AUTH_TOKEN_REFRESH_HOURS", "KeyVaultSecretName",
// "PASSWORD_MIN_LENGTH", "TokenEndpoint"). A secret word last, or followed by any other word, names
// a secret ("DB_PASSWORD_PROD", "TOKEN_SIGNING_KEY", "WEBSITE_AUTH_ENCRYPTION_KEY").
bool names_kind_of_value(std::string_view name);

// A name inside a value, percent escapes decoded ("api%5Fkey"), that names a secret and not only
// says which one ("SharedAccessKeyName", "SharedSecretIssuer").
bool is_secret_member_name(std::string_view name);

// The name of a query parameter, or of a pair before "=", that a secret stands under: a secret
// member name (`is_secret_member_name`) or "code", percent escapes decoded ("?code=...": an Azure
// Function address's key).
bool is_secret_parameter_name(std::string_view name);

// "key" alone, in any letter case: the name of a key's value in a connection string
// ("Key=0123abcd"), but also of a setting's name in a list of names and values
// (`<add key="FeatureFlag" value="on"/>`, `{"key": "region", ...}`). Under it a plain name is no
// secret.
bool is_key_alone(std::string_view name);

// The longest value `is_plain_name` takes.
constexpr std::size_t kLongestPlainName = 64;

// A name such as a setting or a region has: at most `kLongestPlainName` characters that start
// with a letter, words of letters alone or of digits alone parted by "-", "_", ".", ":" or "/"
// ("FeatureFlag", "Orders:Db:Host", "orders-01"), none of them with the make of a token
// (`is_token_word`).
bool is_plain_name(std::string_view value);

// Whether a value's text, as its reader cut it out of the text it stands in, is worth hiding under
// a secret name: not blank, not a flag, and under "key" alone not a plain name. (A pair's reader
// judges its value where it starts, before it knows where it ends: `is_value_at_worth_hiding` in
// pairs.cpp.)
bool is_value_text_worth_hiding(std::string_view name, std::string_view value);

}  // namespace zolm::features::secret_forms
