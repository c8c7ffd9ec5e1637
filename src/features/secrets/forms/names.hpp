#pragma once
// The names that say a secret stands under them, as the secret rule reads a setting's name and
// the names inside its value (`secret_setting`): a pair's, a JSON member's, an XML element's or
// attribute's, a command line's flag.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace zolm::features::secret_forms {

// Whether a name holds a secret word (see `names_secret`), whatever its last word says: a service
// names where a secret goes so ("aeg-sas-key"). The readers ask `names_secret`.
bool has_secret_name(std::string_view name);

// The last word of a name, its words parted at anything but a letter or a digit and where a
// capital follows a small letter or a digit a letter ("Type" in "AzureWebJobsSecretStorageType",
// "credential" in "AzureWebJobsStorage__credential"); empty for a name without letters or digits.
std::string_view last_name_word(std::string_view name);

// The one test of a name, whatever reads it: a setting's, a JSON member's, a pair's, a command
// line's flag's, a YAML key's, an XML element's or attribute's, a request's header's; percent
// escapes decoded ("api%5Fkey"). True when a value under the name is a secret:
// - the name holds a secret word, whatever its case or separators: key, secret, password, pass, pw,
//   pin, cert, salt, auth, authorization, token, cred, creds, credential, connection string, hmac,
//   psk, mnemonic, seed phrase, Passwort, Kennwort, the words for a password or a key in other
//   languages (senha, contraseña, clave, mot de passe, wachtwoord, hasło, şifre...: a letter with a
//   mark also reads as its base letter, "ŞİFRE" as "SIFRE"), and a one-time code's: otp, totp, cvv,
//   cvc, mfa code, sms code, verification code, 2fa ("Authorization", "Ocp-Apim-Subscription-Key",
//   "PSK", "smsCode", "2FA_CODE"). Key, password, secret and token also run into other words, as in
//   "hmac_keyval", and the whole words into a name in capitals, as in "DBPASS", but not into
//   ordinary words such as "Keyboard", "Monkey", "KeyVaultName", "Keycloak", "SearchTokenizer",
//   "SecretaryEmail", "KANSAS", "Enclave", "Parole" or "Hotpot"; pass, pw and creds run into a name
//   in small letters too, as in "dbpass", "rootpw" or "dbcreds", but "compass", "bypass" and the
//   like are words of their own. A key that is no credential names none: where a record is stored
//   or sorted, where a message is routed, an object's name, a key that a page or an app publishes
//   ("PartitionKey", "RoutingKey", "S3ObjectKey", "RecaptchaSiteKey", "StripePublishableKey",
//   "Idempotency-Key");
// - or its last word is "cookie": an Erlang node's ("RELEASE_COOKIE") or a request's ("Cookie",
//   "Set-Cookie"); followed by another word it names a cookie's setting ("CookieName",
//   "SessionCookieSameSite"); or "sk", a secret key abbreviated ("STRIPE_SK");
// - and its last word does not say what kind of value it holds. Such a last word is a type, a
//   provider, an address, a path, a file or a folder, a duration, an expiry, a period or a time, an
//   id, a name, a mode, a method, a switch, a version, a region, a domain or a hint, a length, a
//   size or a count, an algorithm or a hasher, a policy, permissions, scopes or roles, a level, a
//   thumbprint, a fingerprint, a serial or a subject, a commit, a digest, a checksum or a nonce, an
//   accessor (Vault's handle on a secret id), a use or how many uses, a header's name, who signs a
//   token and for whom (issuer, audience, authority, instance), a callback, a redirect, a page or
//   an origin, a host, a server, a port, an address, a service or a realm, a protocol, a strategy,
//   a scheme, a mechanism or a source, an action, a format, options or parameters, a JSON document,
//   a template, a prefix, a column, a store, a cache, a database, a location, a reference, a class
//   or a module, a date, a switch's state (enabled, disabled, required), rounds, a usage, a
//   delimiter or a separator, an alias, a filter ("AzureWebJobsSecretStorageType", "TokenLifetime",
//   "KeyRotationPeriod", "AuthMethod", "AUTH_AUTHORITY", "AuthLevel", "TokenFormat",
//   "PasswordHasher", "SECRET_STORE", "KeyPrefix", "secretKeyRef", "CertificateThumbprint",
//   "keyId", "passwordLength", "KeyVersion", "AUTH_SERVER", "SALT_ROUNDS", "KeyUsage",
//   "OAuthBearerLoginModule"), an "s" after it allowed ("AuthProviders", "TokenUrls"), which also
//   says which key or secret is meant rather than holding it ("KeyVaultSecretName",
//   "SharedAccessKeyName", "SharedSecretIssuer"); run together in one letter case, after a secret
//   word ("sharedaccesskeyname", "TOKENENDPOINT"); or an authorization by claims, an expiry's time
//   or a serial number ("WEBSITE_AUTH_AAD_CLAIMS_AUTHORIZATION", "ClientSecretExpiresOn",
//   "CertificateSerialNumber");
// - and it does not set the level of a logging category, whatever the category's words
//   ("AzureFunctionsJobHost__logging__logLevel__Function.Auth").
// But "id" says a kind only where the words before it do not say secret: Vault's AppRole
// "secret_id" is the credential ("VAULT_SECRET_ID"; not "ROLE_ID", "ClientSecretId" nor
// "secret_id_accessor").
// Under a name that is none the value decides, as under a plain name. A secret word last, or
// followed by any other word, names a secret ("DB_PASSWORD_PROD", "TOKEN_SIGNING_KEY",
// "WEBSITE_AUTH_ENCRYPTION_KEY"). Linear in the name's length.
bool names_secret(std::string_view name);

// Whether a name says what kind of value it holds, whatever it holds: its last word (`last`, as
// `last_name_word` gives it), or the one before a last word of digits ("PackageSha256"), ends in a
// kind word (see `names_secret`), an "s" after it allowed ("BUILD_SOURCEVERSION", "BuildCommitId",
// "CmkKeyVersion"), or in a hash, a revision, a tag or an MD5 with its digits ("GIT_HASH",
// "SCM_REV", "ImageTag", "ContentMd5"), or its last two words are a kind phrase
// ("CertificateSerialNumber"). A value of hex digits under such a name is an id, a version or a
// digest, not a key. An app id's name (`names_app_id`) is none: vendors call their API keys so.
bool names_kind_of_value(std::string_view name, std::string_view last);

// Whether a name is an app id's, as vendors name the API keys they issue (OpenWeather's "appid",
// Open Exchange Rates' "app_id", Wolfram|Alpha's "appid"; "OPENWEATHER_APPID", "AppId"): its last
// word (`last`, as `last_name_word` gives it) is "appid", or "id" after "app". Entra's
// application ids are GUIDs, which no key in hex is.
bool names_app_id(std::string_view name, std::string_view last);

// Whether a name says it holds a digest of something: its last word (`last`, as `last_name_word`
// gives it), or the one before a last word of digits, ends in a hash, a revision, a tag, an MD5,
// a SHA, a digest, a checksum, a commit, a fingerprint, a thumbprint, a serial or a nonce, or its
// last words are "serial number" ("GIT_HASH", "ContentMd5", "ImageTag", "CertificateFingerprint",
// "CertificateSerialNumber").
bool names_digest(std::string_view name, std::string_view last);

// The name of a query parameter, or of a pair before "=", that a secret stands under: a secret
// name (`names_secret`) or "code", percent escapes decoded ("?code=...": an Azure Function
// address's key, where a plain value is a code of something else: `takes_plain_values`).
bool is_secret_parameter_name(std::string_view name);

// "key" alone, in any letter case: the name of a key's value in a connection string
// ("Key=0123abcd"), but also of a setting's name in a list of names and values
// (`<add key="FeatureFlag" value="on"/>`, `{"key": "region", ...}`) or of a label in a selector
// ("- key: app").
bool is_key_alone(std::string_view name);

// Whether a plain value (`is_plain_value`) under the name holds nothing, though the name may stand
// over a key: "key" alone (`is_key_alone`) and "code" ("?code=NL", "code=SKU-1234"; a Function's
// key is long and random), percent escapes decoded; and a value of the kind the name's last words
// say (`named_kind`: a user's name under "AUTH_USER", a record's key under "CacheKey").
bool takes_plain_values(std::string_view name);

// Whether a value under a name that takes plain values (`takes_plain_values`) holds nothing: under
// a name of a kind, a value of it (`is_of_named_kind`: "AUTH_USER=admin", "typeKey":
// "UnauthorizedRequestException"); under
// "key" alone a plain value (`is_plain_value`); under "code" a code as people write one, words
// parted by "-", "_" or ".", each of letters in one case or capitalised words run together, then
// digits, or of digits alone, at most 10 of them ("NL", "SKU-1234", "SUMMER2025",
// "AuthenticationFailed", an error's "7000215"; not "aBc1", "KyWqMLqOSbv" nor "Kx9m2Q").
bool holds_plain_value(std::string_view name, std::string_view value);

// The longest value `is_plain_value` takes.
constexpr std::size_t kLongestPlainName = 64;

// A name such as a setting or a region has: at most `kLongestPlainName` characters that start
// with a letter, words of letters alone or of digits alone parted by "-", "_", ".", ":" or "/"
// ("FeatureFlag", "Orders:Db:Host", "orders-01"), none of them with the make of a token.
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
// a secret name: not blank, not a flag, not a placeholder (`is_placeholder`: "${DB_PASSWORD}",
// "<your-password>"), and under a name that takes plain values (`takes_plain_values`) not a plain
// value (`holds_plain_value`). (A pair's reader judges its value where it starts, before it knows
// where it ends: `is_value_at_worth_hiding` in pairs.cpp.)
bool is_value_text_worth_hiding(std::string_view name, std::string_view value);

// The verdicts of a name test (`names_secret`, `is_secret_parameter_name`) on the names read last
// in one text, so that each name is judged once where names repeat: a text's pairs and members
// come with the same few names over and over (a list of objects, a connection string on each
// line). A verdict is filed by the name's length and last character, with a copy of the name, in
// one of a pair of slots: two names filed alike ("host" and "port") keep both verdicts, the one
// judged last in the first slot. A test may give more than a yes or a no: what a reader asks of a
// name, at once.
template <auto Judge>
class NameVerdicts {
    using Judged = std::invoke_result_t<decltype(Judge), std::string_view>;

  public:
    Judged operator()(std::string_view name) {
        if (name.empty()) return Judge(name);
        const std::size_t set =
            (name.size() * 31 + static_cast<unsigned char>(name.back())) % (kSlots / 2);
        Verdict& first = verdicts_[2 * set];
        if (first.name == name) return first.judged;
        Verdict& second = verdicts_[2 * set + 1];
        if (second.name == name) return second.judged;
        std::swap(first, second);
        return judge(first, name);
    }

  private:
    static constexpr std::size_t kSlots = 16;
    struct Verdict {
        std::string name;
        Judged judged{};
    };
    // Judges a name not filed yet, in the place of the verdict it takes: kept out of line, as most
    // names asked are filed.
    [[gnu::noinline]] static Judged judge(Verdict& verdict, std::string_view name) {
        verdict.name = name;
        verdict.judged = Judge(name);
        return verdict.judged;
    }

    std::array<Verdict, kSlots> verdicts_{};
};

}  // namespace zolm::features::secret_forms
