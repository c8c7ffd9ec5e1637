#pragma once
// The values of a JSON document that no strict parser reads but lenient ones do (a trailing comma,
// comments, strings in single quotes, names without quotes), read as such a parser reads them, so
// that what a server echoes of them decoded is known: "Pa55\"w0rd!x" as `Pa55"w0rd!x`,
// "caf\u00e9-2024!x" as "café-2024!x".

#include <string_view>

#include "features/api_test/request_body_values.hpp"

namespace zolm::features {

// Calls `use` with each string and number of a document in that lenient form, under the name of
// the member that holds it or holds the array it stands in, strings decoded ("\"", "\'", "\\",
// "\/", "\b", "\f", "\n", "\r", "\t", "\uXXXX" and pairs of them; any other escaped character as
// itself; a line break after "\" left out), numbers as written; and gives true. Gives false,
// having called nothing, where the text is not one such document (an object or an array, "//"
// and "/* */" comments and white space around and between its parts), or where it nests deeper
// than the strict reader reads (records::kMaxJsonDepth). Two passes over the text: one that reads
// it, one that calls `use`.
bool for_each_lenient_json_value(std::string_view text, const BodyValueUse& use);

}  // namespace zolm::features
