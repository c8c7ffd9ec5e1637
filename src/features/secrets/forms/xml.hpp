#pragma once
// XML inside a setting's value, as the secret rule reads it (`secret_setting`).

#include <string_view>

#include "base/replace_spans.hpp"

namespace zolm::features::secret_forms {

// Finds the secrets of the XML elements in the text, each value as the rules judge it
// (secret_rules.hpp):
// - the text of an element named by a secret name (`names_secret`), or whose "name" or
//   "key" attribute gives one, or of its CDATA section, or else of a `value` element right inside
//   it, trimmed, where it is worth hiding under a name judged secret (`Stands::JudgedSecret`):
//   not blank, not a flag
//   ("<credentials><username>app</username><password>s3cret</password></credentials>",
//   `<entry key="db.password">s3cret</entry>`, `<setting name="DbPassword"
//   serializeAs="String"><value>s3cret</value></setting>`; not "<password></password>");
// - the value that a sibling names with a secret name (`NameValueMembers`), among an element's
//   attributes (`<add key="DbPassword" value="s3cret"/>`, `<Parameter Name="Db_Password"
//   DefaultValue="s3cret"/>`) or among the elements right inside one, each element's text its
//   value (`<property><name>db.password</name><value>s3cret</value></property>`, a property
//   list's `<key>ApiSecret</key><string>s3cret</string>`);
// - the `value` attribute of an element named by a secret name (`<password value="s3cret"/>`);
// - the text of a "key" element alone that is a key under the element that holds it
//   (`Stands::LoneKey`: "<Jwt><Key>...</Key></Jwt>"), unless the element right after it is
//   a sibling whose value it names (`are_sibling_names`), and of any other element a key in hex
//   that stands whole (`hex_key_alone_size`: "<partner><value>ec37...</value></partner>");
// - the text of each element right inside one named "secrets", "credentials" or "passwords", in
//   any letter case, that holds no element, as an entry of a parent named for secrets
//   (`Stands::SecretsParent`: `<secrets><partner>...</partner><user>app</user></secrets>`).
// Names and values are judged decoded and as spelled, a secret reading of either winning, and
// found as spelled, references in them ("P&amp;ss"). The XML is read wherever it stands in the text (`XmlReading::anywhere`: fragments,
// prose around, markup cut short, what comments and CDATA sections hold), once; each element's
// name is judged once, while it is open, for all it holds.
void find_secret_xml(std::string_view text, Spans& found);

}  // namespace zolm::features::secret_forms
