#pragma once
// Keys kept as hex digits, as a value that stands whole under a name holds one: a setting's value,
// a JSON member's string, a pair's value, an XML element's text (`secret_setting`).

#include <cstddef>
#include <string_view>

#include "base/replace_spans.hpp"
#include "features/secrets/forms/value_name.hpp"

namespace zolm::features::secret_forms {

// The fewest hex digits of a key that stands whole under a name: 128 bits.
constexpr std::size_t kShortestHexKeyAlone = 32;

// Whether a name says its value is an id, a version, a digest or the like by its last word
// (`names_kind_of_value`: "BuildCommitId", "CmkKeyVersion", "sha256" as "sha" and its digits):
// hex digits under it are no key.
bool names_hex_id(std::string_view name);

// The size of an app id as Wolfram|Alpha issues one at `at`: 6 capitals and digits, "-" and 10
// more ("DEMO12-3456789ABC"); 0 where none stands there. A key under an app id's name
// (`names_app_id`), a name's elsewhere.
std::size_t wolfram_app_id_size(std::string_view text, std::size_t at);

// A value that stands whole under a name is a key in hex where it is `kShortestHexKeyAlone` hex
// digits or more and nothing else, under a name that does not say it holds an id or a digest
// (`names_hex_id`); under an app id's name (`names_app_id`) so is Wolfram|Alpha's app id, 6 and 10
// capitals and digits parted by "-". Inside a text, hex digits of one letter case read as an id or
// a digest (a run, a trace, a commit); standing whole under a name, as a signing or an encryption
// key is kept, they are a key: the value's place decides before its make. The rules judge a value
// handed over whole so (secret_rules.hpp); the readers below find one in a text.

// The size of the key in hex that stands whole at `at` under `name`: hex
// digits from there up to what ends a value (the text's end, a line end, white space, a quote, a
// separator ";", ",", "&", or the "<" of a tag, "}" or "]"), or Wolfram|Alpha's app id under an
// app id's name; 0 where none does. Reads the run of hex digits once.
std::size_t hex_key_alone_size(std::string_view name, std::string_view text, std::size_t at);

// Whether the value at `at` may hold keys in hex that stand whole (`find_hex_keys_alone`): it
// opens a list, or its first element starts, past its quote, with `kShortestHexKeyAlone` hex
// digits or with an app id's make. Most values are told by their first characters.
bool may_hold_hex_keys_alone(std::string_view text, std::size_t at);

// Finds the keys in hex that stand whole under `name` in the value at `at`: the value itself
// (`hex_key_alone_size`), or each element of a list, each in quotes or not, parted by "," and
// blanks ("k1,k2"), or in brackets by "," and white space, as YAML's flow style and TOML write a
// list ("[k1, k2]", `["k1", "k2"]`), each found inside its quotes. Without brackets the list ends
// at its first element that is no such key; in brackets such an element is passed over, up to one
// that holds a line end, a bracket, a brace, "=" or ":", where the reading ends. Returns where the
// reading ends: past the list's "]" where it closes, else past the last key found; `at` where none
// is found. The name is read once, where a key is found.
std::size_t find_hex_keys_alone(const ValueName& name, std::string_view text, std::size_t at,
                                Spans& found);

}  // namespace zolm::features::secret_forms
