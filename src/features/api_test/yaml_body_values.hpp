#pragma once
// The values of a YAML body (a Kubernetes manifest, an application's settings), read as a YAML
// parser gives them to a server: a server that validates the document echoes its values, so they
// stay out of a logged answer; its keys ("apiVersion", "kind", "metadata") are no values.

#include <string_view>

#include "features/api_test/request_body_values.hpp"

namespace zolm::features {

// Calls `use` with each value of a YAML text (one document or several after "---") and gives true:
// - a value on its key's line, without its quotes or a comment after it ("host: db  # primary"),
//   under the key;
// - a block scalar ("password: |") or a plain value on the lines below its key: its lines without
//   their indentation, joined by line breaks and, for a value of more than one line, each line
//   alone, under the key;
// - a list item's value ("- orders-api"), under the key the list stands under.
// Keys, comments and document markers give none. Gives false, having called nothing, where a
// line that is not blank, a comment or a marker is none of these (a text that is no YAML), or
// where no line holds a key. Two passes over the text: one that reads it, one that calls `use`;
// a value below its key is read once, as part of its key's line.
bool for_each_yaml_value(std::string_view text, const BodyValueUse& use);

}  // namespace zolm::features
