#pragma once
// What the activity log keeps out of a logged answer to a request, as the server received it:
// every value a person typed of 8 characters or more (`typed_texts`, and the Basic credentials as
// a lenient server decodes them) and, apart, each word of 8 characters or more of those
// (`value_words`); each in every spelling an answer may give it: those of `add_spellings`, and as
// a page or an XML document writes it (`markup_escapes`).

#include <set>
#include <string>
#include <vector>

#include "basic_credentials.hpp"
#include "markup_escapes.hpp"
#include "raw_http_server.hpp"
#include "request_echo.hpp"
#include "value_words.hpp"

namespace zolm::testing {

struct FloorTexts {
    std::vector<std::string> values;
    std::vector<std::string> words;  // those that are not values themselves
};

inline FloorTexts floor_texts(const RawRequest& request) {
    std::vector<std::string> texts = typed_texts(request);
    for (const auto& header : request.headers()) {
        if (ascii_lower(header.name) != "authorization") continue;
        if (const auto credentials = lenient_basic_credentials(header.value)) {
            texts.push_back(credentials->user);
            texts.push_back(credentials->password);
        }
    }
    std::set<std::string> values;
    for (auto& text : texts)
        if (character_count(text) >= kShortestTypedValue) values.insert(std::move(text));
    std::set<std::string> words;
    for (const auto& value : values) {
        for (auto& word : value_words(value, kShortestTypedValue))
            if (!values.contains(word)) words.insert(std::move(word));
    }
    return {{values.begin(), values.end()}, {words.begin(), words.end()}};
}

// The texts of 8 characters or more in each spelling an answer may give them, each once.
inline std::vector<std::string> answer_spellings(const std::vector<std::string>& texts) {
    std::set<std::string> spellings;
    for (const auto& text : texts) {
        if (character_count(text) < kShortestTypedValue) continue;
        add_spellings(text, spellings);
        std::vector<std::string> pieces = ascii_runs(text, kShortestTypedValue);
        pieces.push_back(text);
        for (const auto& piece : pieces) {
            spellings.insert(aspnet_html_encoded(piece));
            spellings.insert(go_html_escaped(piece));
            spellings.insert(xml_escaped(piece));
        }
    }
    return {spellings.begin(), spellings.end()};
}

}  // namespace zolm::testing
