#pragma once
// Setting values that are public whatever they look like, which the secret rule lets go before it
// reads them (`secret_setting`).

#include <string_view>

namespace zolm::features::secret_forms {

// Whether the trimmed value only points at a secret kept elsewhere or names something public:
// - a Key Vault reference that is the whole value, nothing after its ")"
//   ("@Microsoft.KeyVault(VaultName=kv;SecretName=db-password)");
// - an App Configuration reference: "@Microsoft.AppConfiguration(", pairs "Endpoint=" (an address
//   without user information), "Key=" and "Label=" parted by ";", and ")"; its "Key" names a key
//   of the store;
// - under a name whose last word (`last_word`, as `last_name_word` gives it) is "credential" (the
//   credential a connection signs in with, "AzureWebJobsStorage__credential"), "managedidentity":
//   a switch to the app's identity, as "true" is;
// - under WEBSITE_LOAD_CERTIFICATES (the certificates the platform loads into the app), "*" or
//   certificate thumbprints (40 hex digits) parted by ",", and under a name whose last word is
//   "thumbprint" or "thumbprints" ("CertificateThumbprint"), thumbprints: a thumbprint is a hash
//   of a public certificate.
bool is_public_value(std::string_view name, std::string_view last_word, std::string_view value);

}  // namespace zolm::features::secret_forms
