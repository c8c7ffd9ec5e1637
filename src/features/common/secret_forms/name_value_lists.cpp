#include "features/common/secret_forms/name_value_lists.hpp"

#include <vector>

#include "base/text.hpp"
#include "features/common/secret_forms/chars.hpp"
#include "features/common/secret_forms/names.hpp"

namespace zolm::features::secret_forms {

bool NameValueMembers::read(std::string_view member, std::string_view text, Span place) {
    const std::string_view value = trim(text);
    const bool holds = !value.empty() && !is_flag(value);
    if (equals_lower(member, "securevalue")) {
        if (holds) secret_place_ = place;
        return holds;
    }
    if (equals_lower(member, "name") || equals_lower(member, "key")) {
        secret_name_ = is_secret_member_name(value);
    } else if (equals_lower(member, "value")) {
        value_ = holds;
        value_place_ = place;
    } else {
        return false;
    }
    if (!secret_name_ || !value_) return false;
    secret_place_ = value_place_;
    return true;
}

namespace {

// A mapping being read: the column its keys stand at and its members so far.
struct Mapping {
    std::size_t column = 0;
    NameValueMembers members;
};

}  // namespace

void find_secret_yaml_lists(std::string_view text, Spans& found) {
    std::vector<Mapping> open;  // the mappings the line being read may belong to, innermost last
    for (std::size_t line = 0; line < text.size();) {
        const std::size_t line_end = run_end(text, line, [](char c) { return !is_line_end(c); });
        const std::size_t next_line = line_end + 1;
        std::size_t key = past_blanks(text, line);
        // "- " starts a list item, whose first key starts a mapping.
        bool item = false;
        while (key + 1 < line_end && text[key] == '-' && blank_size(text, key + 1) > 0) {
            item = true;
            key = past_blanks(text, key + 1);
        }
        const std::size_t quote = key < line_end && is_quote(text[key]) ? 1 : 0;
        const std::size_t key_end = run_end(text, key + quote, is_name_char);
        const std::size_t joiner = past_blanks(text, key_end + quote);
        const bool is_key_line = key_end > key + quote && joiner < line_end &&
                                 text[joiner] == ':' &&
                                 (joiner + 1 == line_end || blank_size(text, joiner + 1) > 0);
        if (is_key_line) {
            const std::size_t column = key - line;
            while (!open.empty() &&
                   (open.back().column > column || (item && open.back().column == column))) {
                open.pop_back();
            }
            if (open.empty() || open.back().column != column) open.push_back({column, {}});
            NameValueMembers& members = open.back().members;
            const std::string_view value =
                without_quotes(trim(text.substr(joiner + 1, line_end - joiner - 1)));
            const std::size_t value_at = static_cast<std::size_t>(value.data() - text.data());
            if (members.read(text.substr(key + quote, key_end - key - quote), value,
                             {value_at, value_at + value.size()})) {
                found.push_back(members.secret_place());
            }
        }
        line = next_line;
    }
}

}  // namespace zolm::features::secret_forms
