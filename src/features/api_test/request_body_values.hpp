#pragma once
// The values a request's body carries, each with the name it stands under, as a server that echoes
// the body may write them out again one by one: the request tester and the trigger panel keep
// them out of a logged answer.

#include <cstddef>
#include <functional>
#include <string_view>

namespace zolm::features {

// Called with a value and the name it stands under: the member's, the pair's or the field's; empty
// in an array at the top, in a plain body, or for a part without a name. Both views last for the
// call alone.
using BodyValueUse = std::function<void(std::string_view name, std::string_view value)>;

// Calls `use` with each value of a body (a byte-order mark before it left out):
// - the leaves of a JSON document (its strings and numbers, each under the name of the member that
//   holds it or holds the array it stands in);
// - else, for JSON lines (two lines or more, each a JSON document, blank lines aside: a bulk
//   endpoint's "application/x-ndjson"), the leaves of each line's document;
// - else, for JSON that only a lenient parser reads (a trailing comma, comments, single quotes),
//   its strings and numbers as such a parser reads them (for_each_lenient_json_value);
// - else, for a multipart body (its first line "--" and a boundary, which starts each part's line
//   again, "--" after it at the end; each part's headers hold its Content-Disposition), each
//   part's content under the "name" of its Content-Disposition;
// - else, for a body of "name=value" pairs parted by "&" and no white space, each pair
//   form-decoded;
// - else, for an XML document, its elements' text and its attributes' values, decoded
//   (for_each_xml_value), and for a YAML document, one that starts with "---" too, its values
//   (for_each_yaml_value): their markup and keys are no values;
// - else the whole body without the white space around it (any other text).
// None for a blank body. Linear in the body's length: a member's name is read in place, never
// copied for each value below it.
void for_each_body_value(std::string_view body, const BodyValueUse& use);

// For the readers of a body's form: reads the text with a `Reader(text, use)` (its `use` a
// pointer, none for a reader that only reads) once calling nothing, to know whether the text is
// of its form, and where it is, once more calling `use`; false where it is not.
template <typename Reader>
bool read_values_if_of_form(std::string_view text, const BodyValueUse& use) {
    if (!Reader(text, nullptr).read()) return false;
    Reader(text, &use).read();
    return true;
}

}  // namespace zolm::features
