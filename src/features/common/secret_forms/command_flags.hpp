#pragma once
// A command line inside a setting's value, as the secret rule reads it (`secret_setting`).

#include <string_view>

namespace zolm::features::secret_forms {

// Whether the text holds a command line's flag under a secret name with a value: "-" or "--" at
// a word's start, the name (`is_secret_member_name`), then "=" or blanks and a value that holds
// something (`holds_something`, its quotes taken off) and is not the next flag ("--password
// s3cret", "--client-secret=s3cret", "-password 's3cret'"; not "--password --host db" nor
// "--password ''"). Each flag reads its own word, the blanks after it and no more of the next
// word than the longest value that holds nothing.
bool has_secret_command_flag(std::string_view text);

}  // namespace zolm::features::secret_forms
