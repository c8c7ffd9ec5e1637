#pragma once
// A private key in the armour that PEM, OpenSSH and OpenPGP write around it, as the secret rule
// reads it (`secret_setting`).

#include <string_view>

namespace zolm::features::secret_forms {

// Whether the lower-cased value holds a line that opens a private key's armour: "-----begin ",
// a label that holds "private key", and "-----" on the same line ("-----BEGIN PRIVATE
// KEY-----", "-----BEGIN RSA PRIVATE KEY-----", "-----BEGIN PGP PRIVATE KEY BLOCK-----"). A
// public key or a certificate is none. Each label is read up to the next "-----" or line end.
bool has_private_key_armour(std::string_view lower);

}  // namespace zolm::features::secret_forms
