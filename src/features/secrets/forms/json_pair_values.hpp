#pragma once
// A JSON document standing as a pair's value inside a text, as an environment or configuration
// dump writes one ("SETTINGS=[{\"name\": \"DB_PASSWORD\", \"value\": \"...\"}]", "settings:
// {...}"): read as a setting's value that is a JSON document is (json.hpp), under the pair's name.

#include <string_view>

#include "base/replace_spans.hpp"
#include "features/secrets/forms/json.hpp"

namespace zolm::features::secret_forms {

// Finds the secrets of each JSON object or array that follows a name and "=" or ":" (blanks
// around them allowed), as `find_secret_json` finds them under that name, its strings' texts read
// by `secret_text`. The document runs to the bracket that closes it, past line ends; one whose
// brackets never close is none. A document inside another one's stretch is read as part of it
// only, so each byte is scanned for brackets once.
void find_pair_json_values(std::string_view text, TextRule secret_text, Spans& found);

}  // namespace zolm::features::secret_forms
