#pragma once
// A setting's value written as JSON, as the secret rule reads it (`secret_setting`).

#include <string_view>

namespace zolm::features::secret_forms {

// Reads a JSON string's text for a secret, as the rule reads a whole value's text.
using TextRule = bool (*)(std::string_view text);

// Whether the value is a JSON object or array, whole; anything else, a text that only looks like
// JSON ("{'password': 'x'}", a trailing comma) included, is read as text.
bool is_json_document(std::string_view value);

// Whether the JSON document holds, at any depth, a member under a secret name with a value in it (a
// string that holds something other than a flag, a number, or an object or an array holding one;
// under a secret name, any of them counts), an object with a name under "name" or "key" and a value
// under "value" that hold a secret (`NameValueMembers`), or a string that carries a secret as
// `secret_text` reads it. The nesting is as deep as the JSON reader lets a document be.
bool has_secret_json(std::string_view document, TextRule secret_text);

}  // namespace zolm::features::secret_forms
