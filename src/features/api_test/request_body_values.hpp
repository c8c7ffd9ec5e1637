#pragma once
// The values a request's body carries, each with the name it stands under, as a server that echoes
// the body may write them out again one by one: the request tester and the trigger panel keep
// them out of a logged answer.

#include <string>
#include <string_view>
#include <vector>

namespace zolm::features {

struct BodyValue {
    std::string name;   // the member's or the pair's name; empty in an array or a plain body
    std::string value;  // a string's text, a number as written, a pair's value form-decoded
};

// The leaves of a JSON document (its strings and numbers, each under the name of the member that
// holds it or holds the array it stands in); else, for a body of "name=value" pairs parted by
// "&", each pair form-decoded; else the whole body without the white space around it. None for a
// blank body. Linear in the body's length.
std::vector<BodyValue> request_body_values(std::string_view body);

}  // namespace zolm::features
