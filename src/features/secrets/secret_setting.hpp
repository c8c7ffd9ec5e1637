#pragma once
// Which app settings hold a secret, worked out once when the settings are read
// (`app_setting_checks`) for every view that shows a setting's value: the app settings view masks
// the value, the health checks' fix commands hold a placeholder instead. The same finder says
// where in a text the secrets stand, for every text the program masks them in.

#include <string_view>

#include "base/replace_spans.hpp"

namespace zolm::features {

// The finder reads a value in this order, whatever it holds, and stays linear in its length:
// - a blank value, a flag ("true", "no") or a value that is public whatever it looks like (a Key
//   Vault reference that is the whole value...: forms/public_values.hpp) hides nothing;
// - under a secret name (`names_secret` in forms/names.hpp: "DbPassword", "SMTP_PASS", "apikey")
//   the whole value is the secret; a name whose last word says what kind of value it holds
//   ("AzureWebJobsSecretStorageType", "KeyVaultSecretName", "TokenLifetime") is no secret name,
//   and the value decides as under a plain name;
// - a whole value of 32 hex digits or more, in quotes or not, is a key unless the name's last word
//   says what kind of value it holds ("BuildCommitId"); inside a text, hex digits of one letter
//   case read as an id or a digest;
// - else each form's reader in forms/ finds the secrets that form holds, whatever the name, each
//   header saying what its reader takes and where each secret it finds stands: a JSON document
//   (json.hpp), its strings read as text; a text is read, in this order, for the credentials a
//   word announces (announced_credentials.hpp), private keys in armour (armoured_keys.hpp),
//   addresses (addresses.hpp), long tokens (tokens.hpp) and pairs (pairs.hpp, with a YAML value
//   below its name, yaml_values.hpp), XML (xml.hpp), lists of names and values and the entries
//   below a secret name in YAML (name_value_lists.hpp), lines of a name and a value parted by
//   blanks, netrc's among them (blank_parted_pairs.hpp), command lines' flags, written out or as a
//   list of words (command_flags.hpp), Oracle's connect strings (oracle.hpp), a user and a
//   password before "@" with no scheme, Go's MySQL DSN among them (user_passwords.hpp), values
//   that what stands around them marks secret, a Kubernetes secret's entries, a named value marked
//   secret, an ARM template's secure parameter or Kafka's JAAS users (marked_secrets.hpp), and
//   the entries of an INI section or an XML element named for secrets (secret_parents.hpp), all
//   with the characters of chars.hpp and each name read by the one test of names.hpp;
// - where the text holds percent escapes, the readers read it as written with the escapes' hex
//   digits left out, and again decoded once, and what they find there stands for the escapes it
//   was decoded from (percent_encoded.hpp);
// - what the readers find is merged: the stretches in order, those that overlap joined into one.

// True for a value to keep hidden: one in which `secret_spans` finds a secret.
bool is_secret_setting(std::string_view name, std::string_view value);

// The stretches of `value` (offsets into it as given) that hold a secret, merged and in order,
// each the secret alone as a server that echoes it would write it again: under a secret name the
// whole value without the white space around it, else what each reader finds. Empty when nothing
// is secret.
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
    // A secret name (`names_secret`): its values are secret whole.
    bool names_secret_;
    // The name's last word says what kind of value it holds ("BuildCommitId"): a whole value of hex
    // digits under it is an id, not a key.
    bool names_kind_;
};

}  // namespace zolm::features
