#pragma once
// Which app settings hold a secret, worked out once when the settings are read
// (`app_setting_checks`) for every view that shows a setting's value: the app settings view masks
// the value, the health checks' fix commands hold a placeholder instead. The same finder says
// where in a text the secrets stand, for every text the program masks them in.

#include <string_view>

#include "base/replace_spans.hpp"

namespace zolm::features {

// True for a value to keep hidden, one in which `secret_spans` finds a secret: a non-blank value
// other than a flag and other than a value that is public whatever it looks like (a Key Vault
// reference that is the whole value, an App Configuration reference, "managedidentity" under a name
// whose last word is "credential", certificate thumbprints under WEBSITE_LOAD_CERTIFICATES), under
// a name with a secret-sounding word whatever its case or separators (key, secret, password, pass,
// pw, pin, cert, salt, auth, authorization, token, cred, creds, credential, connection string...;
// key, password, secret and token also run into other words, as in "hmac_keyval", and the whole
// words into a name in capitals, as in "DBPASS", but not into ordinary words such as "Keyboard",
// "Monkey", "KeyVaultName", "Keycloak" or "SearchTokenizer") unless the name's last word says what
// kind of value it holds (Type, Provider, Uri, Url, Path, Hours, Minutes, Seconds, Days, Ttl, Id,
// ClientId, TenantId, Tenants, Name, Mode, Enabled, Version, Region, Length, Size, Count,
// Algorithm, Header, Issuer, Audience, Audiences, Endpoint, Scheme, Action:
// "AzureWebJobsSecretStorageType", "WEBSITE_AUTH_TOKEN_REFRESH_HOURS", "PASSWORD_MIN_LENGTH"),
// where the value decides as under a plain name; or carrying a
// secret by what the value is made of, whatever its name. White space is the program's own
// (`white_space_size`): a no-break or another Unicode space is a blank wherever the readers look
// for one. Each form has its reader in secret_forms/:
// - pairs under such a name that hold something: a name and a value joined by "=" or ":", blanks or
//   quotes around either (escaped too, as in JSON written inside a JSON string), between ";", ",",
//   "&", "?", "#", blanks or line ends ("Password = p@ss", "host=pg password=x", "Authorization:
//   Basic ...", "?code=...", "{'apiKey': 'x',}"), a quoted value also before the end of an XML tag
//   ("<add value='west' key='Region'/>"), or after a ":" that ends its line, on the lines below as
//   YAML writes it ("password:\n  s3cret"), but not one that only names a key
//   ("SharedAccessKeyName=...") nor a flag that is the whole value ("TrustServerCertificate=no",
//   "sqlcmd --save-password=true --dry-run"; "Password=True Love 4ever" holds a passphrase), nor a
//   plain name under "key" alone ("key=region" names a setting);
// - addresses with a password in their user information ("scheme://user:password@host": past
//   http and https it runs to the last "@", whatever it holds; with http and https it may hold a
//   "://") or a user alone with the make of a token ("https://ghp_...@github.com/"), and web
//   addresses whose path holds a token (a webhook's);
// - a JSON object or array with a member under such a name that holds a value at any depth (a
//   string that is a flag holds none: {"password": "TRUE"}), or a string that carries a secret as
//   a text would;
// - lists of names and values, in JSON, YAML or XML attributes, with a secret name under "name" or
//   "key" and a value under "value" (`[{"name": "DB_PASSWORD", "value": "..."}]`,
//   `<add key="DbPassword" value="..."/>`) or any name and a value under "secureValue"
//   (`[{"name": "DB", "secureValue": "..."}]`), and XML elements under a secret name, their own or
//   their "name" or "key" attribute's, with text in them or in a `value` element inside them
//   ("<password>...</password>", `<entry key="db.password">...</entry>`, `<setting
//   name="DbPassword"><value>...</value></setting>`);
// - command lines' flags under such a name with a value ("--password s3cret");
// - Oracle's connect strings ("app/s3cret@//ora.example.org:1521/ORCL", JDBC's thin driver, a
//   password in double quotes with "@" or "/" in it);
// - private keys in armour (PEM, OpenSSH, OpenPGP), SAS signatures, Basic and Bearer credentials
//   and tokens wherever they stand: a word of 20 characters or more of random capitals, small
//   letters and digits, letters alone too ("ghp_...", "xoxb-...", "hf_...", after "=" under any
//   name, in a sentence, as XML or YAML text), and keys of 32 characters or more, bare or in one
//   pair of quotes as az prints a key, their pieces between "/", "-" or "_" mixing capitals, small
//   letters and digits at random, but not the host names, paths, names in camel case and words
//   parted by "-" that look like one, names with a region, a version or a plan's SKU after
//   capitals included ("DefaultResourceGroup-EUS2", "EastUS2LinuxDynamicPlan", "ASP-rgops-P2v3");
//   a public key's or a certificate's armour, whole, carries no pair and no token
//   ("...DEuPw3w==").
// Linear in the value's length, whatever it holds.
bool is_secret_setting(std::string_view name, std::string_view value);

// The stretches of `value` (offsets into it as given) that hold a secret, merged and in order:
// under a secret name whose last word does not say what kind of value it holds, the whole value
// without the white space around it; else each span a form's reader finds: a pair's value (inside
// its quotes, or up to the separator that parts the pairs, a line end or the text's end; a YAML
// value's lines below its name), an address's password, a user with the make of a token and a web
// address path's token, a token alone wherever it stands, without the quotes around it, the
// credentials after "Bearer"
// or "Basic" and a blank, a shared access signature's "sig", a private key's armour from its BEGIN
// line to its END line (or the text's end), an XML element's text or that of the `value` element
// inside it, the value or "secureValue" member of a list of names and values, a JSON member's value
// (a string's text inside its quotes, a number's, an object's or an array's), a command line flag's
// value and an Oracle connect string's password. Empty when nothing is secret: a blank value, a
// flag, a public value (a Key Vault reference that is the whole value, an App Configuration
// reference, "managedidentity" under a credential's name, thumbprints under
// WEBSITE_LOAD_CERTIFICATES).
Spans secret_spans(std::string_view name, std::string_view value);

// A setting's name read once, for the many values that may stand under it (the elements of an
// array under one JSON member): `secret_spans(value)` gives what secret_spans(name, value) does at
// the cost of reading the value alone, however long the name. The name's text must outlive it.
class SettingName {
  public:
    explicit SettingName(std::string_view name);
    Spans secret_spans(std::string_view value) const;

  private:
    std::string_view name_;
    std::string_view last_word_;
    // A secret name whose last word does not say what kind of value it holds: its values are
    // secret whole.
    bool names_secret_;
};

}  // namespace zolm::features
