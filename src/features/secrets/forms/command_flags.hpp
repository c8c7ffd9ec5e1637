#pragma once
// A command line inside a setting's value, as the secret rule reads it (`secret_setting`).

#include <string_view>

#include "base/replace_spans.hpp"

namespace zolm::features::secret_forms {

// Finds the value of each command line's flag under a secret name in the text: "-" or "--" at a
// word's start, the name (`names_secret`), then "=" or blanks and a value worth hiding
// (`is_value_text_worth_hiding`, its quotes taken off) that is not the next flag ("--password s3cret",
// "--client-secret=s3cret", "-password 's3cret'"; not "--password --host db" nor "--password
// ''"). The value runs to the next white space, or inside quotes to the closing quote on its line.
// Each flag reads its own word, the blanks after it and its value's word, or its quoted value up
// to the next quote of its kind: the text is read a few times at most.
void find_secret_command_flags(std::string_view text, Spans& found);

}  // namespace zolm::features::secret_forms
