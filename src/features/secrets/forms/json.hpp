#pragma once
// A setting's value written as JSON, as the secret rule reads it (`secret_setting`).

#include <string_view>

#include "base/replace_spans.hpp"
#include "features/secrets/forms/value_name.hpp"

namespace zolm::features::secret_forms {

// Reads a JSON string's text for a secret, as the rule reads a whole value's text, under the name
// of the member it stands in (an array's elements under the array's): the stretches of the text
// that hold one.
using TextRule = Spans (*)(std::string_view text, const ValueName& name);

// Finds the secrets of a JSON document, at any depth, and says whether `document` is one: a JSON
// object or array, whole, strict or lenient as `syntax::read_json` reads one (comments, commas
// before a closing bracket, strings in single quotes, names and words without quotes, "\x"
// escapes: `{password: 'x7Kq...'}`, `// app settings\n[{name: 'DB_PASSWORD', value: '...'},]`;
// each comment's text read as `secret_text` reads a text; a name or a word without quotes written
// inside typographic ones read as the text inside them). Anything else (a second document, a
// string alone) is read as text, and nothing is found here. What it finds:
// - a string, or a word without quotes, that the rules judge secret under its member's name or,
//   an array's element, under the array's (secret_rules.hpp, `Stands::Own` and `Stands::List`:
//   under a secret name, a value worth hiding; a key in hex standing whole, `{"partner":
//   {"value": "ec37..."}}` holds one, `{"commitId": "..."}` none; not `{"key": "OPS-1234"}`),
//   inside its quotes;
// - the value of a member under a secret name (`names_secret`) that is a number, or an object or
//   an array holding something other than a flag;
// - the value of a pair of siblings of which one names the other's value with a secret name
//   (`NameValueMembers`: `[{"name": "DB_PASSWORD", "value": "..."}]`, `{"ParameterKey": ...,
//   "ParameterValue": ...}`), and the value under "key" of an object without a value beside it
//   where it is no plain value (`{"Jwt": {"Key": "...", "Issuer": "..."}}`, not `{"key":
//   "OPS-1234"}`);
// - the values that what stands around them marks secret (`MarkedMembers`: a Kubernetes secret's
//   "data", a named value with "secret": true or "isSecret": true, a "securestring" parameter's
//   "defaultValue", a Logic App's "Raw" authentication's "value"; an array's element after a
//   secret flag alone, `["--db-password", "..."]`, `is_secret_flag_alone`);
// - in a string, what `secret_text` finds in its decoded text, each where it stands in the string
//   as written, its escapes with it (`syntax::json_decoded_places`);
// The document's own elements stand under `name`, the setting's.
// The nesting is as deep as the JSON reader lets a document be (`syntax::kMostLevels`). The
// document is read once as strict JSON, and where it is none once more as lenient JSON; what is
// found is kept only where the reading took the whole text.
bool find_secret_json(const ValueName& name, std::string_view document, TextRule secret_text,
                      Spans& found);

}  // namespace zolm::features::secret_forms
