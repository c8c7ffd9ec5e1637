#include "features/secrets/forms/json_pair_values.hpp"

#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/value_name.hpp"

namespace zolm::features::secret_forms {

namespace {

// The bytes that may open or close a string or a bracket.
constexpr auto kDocumentMarks = byte_table(
    [](char c) { return c == '"' || c == '\'' || c == '[' || c == ']' || c == '{' || c == '}'; });

// Where the object or array opening at `open` ends: past the bracket that closes it, brackets
// inside strings in double or single quotes (a backslash escaping the character after it) not
// counted; none where it never closes.
std::size_t document_end(std::string_view text, std::size_t open) {
    std::size_t depth = 0;
    for (std::size_t at = open; at < text.size(); ++at) {
        const char c = text[at];
        if (!kDocumentMarks[static_cast<unsigned char>(c)]) continue;
        if (c == '"' || c == '\'') {
            for (++at; at < text.size() && text[at] != c; ++at) {
                if (text[at] == '\\') ++at;
            }
            if (at >= text.size()) return std::string_view::npos;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (--depth == 0) {
            return at + 1;
        }
    }
    return std::string_view::npos;
}

}  // namespace

void find_pair_json_values(std::string_view text, TextRule secret_text, Spans& found) {
    // A document opens at a bracket and ends at a closing one: a text without both holds none.
    const auto holds_either = [text](char a, char b) {
        return text.find(a) != std::string_view::npos || text.find(b) != std::string_view::npos;
    };
    if (!holds_either(']', '}') || !holds_either('[', '{')) return;
    // Nothing before `read_to` starts a document: it was read as part of one, or as a name.
    std::size_t read_to = 0;
    for (std::size_t joiner = find_first_of(text, 0, '=', ':'); joiner < text.size();
         joiner = find_first_of(text, joiner + 1, '=', ':')) {
        const std::size_t open = past_blanks(text, joiner + 1);
        if (open >= text.size() || (text[open] != '[' && text[open] != '{') || open < read_to)
            continue;
        const std::size_t name_end = blanks_start(text, joiner, read_to);
        const std::size_t name_start = name_run_start(text, name_end, read_to);
        if (name_start == name_end) continue;
        const std::size_t end = document_end(text, open);
        if (end == std::string_view::npos) return;
        read_to = end;
        const ValueName name(text.substr(name_start, name_end - name_start));
        Spans in_document;
        if (!find_secret_json(name, text.substr(open, end - open), secret_text, in_document))
            continue;
        for (const auto& [from, to] : in_document)
            found.emplace_back(open + from, open + to);
    }
}

}  // namespace zolm::features::secret_forms
