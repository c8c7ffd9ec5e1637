#pragma once
// Values that a parent named for secrets holds, under names that say nothing of a secret, as the
// secret rule reads them (`secret_setting`): the entries of an INI or TOML section named "secrets",
// "credentials" or "passwords". (An XML element's of those names are read with XML's other
// secrets: `find_secret_xml`; a YAML mapping's or list's, below any secret name, with the lists of
// names and values: `YamlListSecrets`.)

#include <string_view>

#include "base/replace_spans.hpp"

namespace zolm::features::secret_forms {

// Whether an entry under a parent that holds secrets holds something else, by its name: a name whose
// last word says what kind of value it holds (`names_kind_of_value`: "username", "file",
// "keyId"), or a user's ("user", "login", "email").
bool is_plain_entry(std::string_view name);

// Finds the value of each entry of an INI or TOML section named "secrets", "credentials" or
// "passwords", in any letter case ("[secrets]\npartner = ..."): a line of a name, "=" or ":" and a
// value, its quotes or a comment after a blank taken off, that the rules judge secret as an entry
// of a parent named for secrets (secret_rules.hpp, `Stands::SecretsParent`), up to the next
// section's line. `lower` is the text in lower case. Each section is read once.
void find_secret_ini_sections(std::string_view text, std::string_view lower, Spans& found);

}  // namespace zolm::features::secret_forms
