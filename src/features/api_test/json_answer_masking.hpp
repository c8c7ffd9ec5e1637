#pragma once
// An answer that is one JSON document, masked so that it is still one: the stretches to mask may
// take in brackets and quotes (an array or a number under a secret name, a request's secret that
// the answer echoes with its quotes), and a log that keeps the document readable as JSON keeps
// them.

#include <string>
#include <string_view>

#include "base/replace_spans.hpp"

namespace zolm::features {

// The document with what `spans` cover (in order and apart) masked by `mask` token by token:
// inside a string, each run of its characters they cover, from the same span, as one mask within
// its quotes, an escape ("\u00e9", a pair of them) and a character past ASCII masked whole; a
// number or a word ("true", "null") they cover as the mask in quotes; its brackets, braces, colons,
// commas and white space kept. `document` is one that `records::json_text_error` accepts and that
// holds no NUL (which that reader takes for the text's end); any other text is read to its end
// all the same, its punctuation kept.
// `{"Password": ["x"]}` with its array covered gives `{"Password": ["••••••••"]}`.
std::string masked_json_document(std::string_view document, const Spans& spans,
                                 std::string_view mask);

}  // namespace zolm::features
