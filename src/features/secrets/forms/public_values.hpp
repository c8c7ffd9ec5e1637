#pragma once
// Setting values that are public whatever they look like, which the secret rule lets go before it
// reads them (`secret_setting`), and the placeholders that stand for a secret kept elsewhere,
// which no reader takes for the secret itself.

#include <optional>
#include <string_view>

#include "base/replace_spans.hpp"

namespace zolm::features::secret_forms {

// Whether a whole value, trimmed, only names or points at a secret kept elsewhere, as a template or
// a platform fills it in:
// - a variable: "${NAME}", "$(NAME)", "%NAME%" (letters, digits, "_", and "." or "-" but in
//   "%NAME%", a letter or "_" first: "${DB_PASSWORD}", "${db.password}", "$(OrdersApiKey)"), a
//   GitHub Actions expression "${{ secrets.NAME }}", a shell's "$NAME" in capitals
//   ("$DB_PASSWORD"; not "$ecretPass"), "${env:NAME}" and "$env:NAME", the tokens a release
//   pipeline replaces, "#{NAME}#" and "__NAME__", a template's "{{ path }}" piped to functions
//   ("{{ .Values.db.password | b64enc }}", "{{DB_PASSWORD}}"); "${NAME:-default}" where the
//   default holds nothing under the variable's name ("${LOG_LEVEL:-Information}"; not
//   "${DB_PASSWORD:-changeme}", whose default is the password);
// - an ARM expression in "[ ]" or a Bicep one in "${ }" that fetches a value at deployment: names,
//   indexes and calls of parameters, variables, listKeys, listSecrets, reference, resourceId...,
//   their arguments such expressions or quoted names ("[parameters('dbPassword')]",
//   "[listKeys(resourceId('Microsoft.Storage/storageAccounts', 'st'), '2022-09-01').keys[0].value]",
//   "${st.listKeys().keys[0].value}"); not "[base64('hunter2')]";
// - words in braces or angle brackets that name a secret (`names_secret`), as documents write
//   what to put there: each of small letters, of capitals or a capital and small letters, parted by
//   single "_", "-", "." or blanks ("{your_password}", "<password>", "<client secret>",
//   "<YOUR-API-KEY>"); not "{Ab1!x9}" nor "{KFvWBW-b}" (ODBC's braces around a password) nor
//   "<S3cr3t!>";
// - a Key Vault reference: "@Microsoft.KeyVault(", pairs "VaultName=", "SecretName=" and
//   "SecretVersion=" (names) or "SecretUri=" (an https address without user information), parted
//   by ";" with blanks allowed around each, and ")" last, the value's only one
//   ("@Microsoft.KeyVault(VaultName=kv; SecretName=db-password)");
// - an App Configuration reference: "@Microsoft.AppConfiguration(", pairs "Endpoint=" (an https
//   address without user information), "Key=" and "Label=", and ")" as above; its "Key" names a
//   key of the store.
// Linear in the value's length.
bool is_placeholder(std::string_view value);

// Where the default of a shell's reference to a variable stands in it: "x" of
// "${DB_PASSWORD:-x}" or "${DB_PASSWORD-x}" (offsets into `value`); none for any other value. A
// reference whose default is a secret shows as a reference with its default hidden.
std::optional<Span> shell_default_place(std::string_view value);

// Whether the stretch of the text that a reader found as a value is a placeholder
// (`is_placeholder`), read also with the braces right around it where they stand, as a pair's
// reader leaves ODBC's braces out of its value ("Password={your_password}").
bool is_placeholder_in(std::string_view text, Span value);

// Whether the trimmed value is public material under any name: public keys or certificates in
// armour, whole, one or a bundle of them with blank lines and "#" comments between ("# DigiCert
// Global Root G2\n-----BEGIN CERTIFICATE-----"), or SSH's public keys, known hosts and
// fingerprints (`is_ssh_public_material`).
bool is_public_material(std::string_view value);

// Whether the trimmed value only points at a secret kept elsewhere or names something public:
// - a placeholder (`is_placeholder`);
// - public material (`is_public_material`), under any name;
// - under a name that says it holds a digest (`names_digest`) and names no secret, a digest's
//   shape: hex digits, pairs of them parted by ":", base64 of a digest's length, an algorithm's
//   name before them, Azure's "0x" ETag, in quotes or after "W/" ("ContentMd5" =
//   "ndTkYSaMgDT1yFZOFVxnpg==", "SSL_CERT_FINGERPRINT" = "3E:07:19:...", "nonce"), no issuer's
//   marked token;
// - under a name whose last words say a key that its owner publishes, "site key", "publishable
//   key" or "public key" ("RecaptchaSiteKey", "StripePublishableKey"), one word of token
//   characters that no issuer marks as a secret token (`marked_token_size`);
// - Application Insights' authentication string: "Authorization=AAD", with ";ClientId=" and a
//   client id after it for a user-assigned identity;
// - under a name whose last word (`last_word`, as `last_name_word` gives it) is "credential" (the
//   credential a connection signs in with, "AzureWebJobsStorage__credential"), "managedidentity"
//   or "workloadidentity": a switch to the app's identity, as "true" is;
// - under WEBSITE_LOAD_CERTIFICATES (the certificates the platform loads into the app), "*" or
//   certificate thumbprints (40 hex digits) parted by ",", under WEBSITE_LOAD_ROOT_CERTIFICATES
//   thumbprints, and under a name whose last word is "thumbprint" or "thumbprints"
//   ("CertificateThumbprint"), thumbprints: a thumbprint is a hash of a public certificate.
bool is_public_value(std::string_view name, std::string_view last_word, std::string_view value);

}  // namespace zolm::features::secret_forms
