#include "features/secrets/forms/name_value_lists.hpp"

#include <vector>

#include "base/text.hpp"
#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/lone_keys.hpp"
#include "features/secrets/forms/names.hpp"
#include "features/secrets/forms/yaml_values.hpp"

namespace zolm::features::secret_forms {

bool NameValueMembers::read(std::string_view member, std::string_view text, Span place) {
    const std::string_view value = trim(text);
    const bool holds = !value.empty() && !is_flag(value);
    if (equals_lower(member, "securevalue")) {
        if (holds) secret_place_ = place;
        return holds;
    }
    if (equals_lower(member, "name") || equals_lower(member, "key")) {
        secret_name_ = names_secret(value);
        if (is_key_alone(member)) {
            key_ = true;
            key_text_ = value;
            key_place_ = place;
        } else {
            name_seen_ = true;
        }
    } else if (equals_lower(member, "value")) {
        value_seen_ = true;
        value_ = holds;
        value_place_ = place;
    } else {
        return false;
    }
    if (!secret_name_ || !value_) return false;
    secret_place_ = value_place_;
    return true;
}

std::optional<Span> NameValueMembers::lone_key_place(std::string_view parent) const {
    if (!key_ || value_seen_) return std::nullopt;
    const bool key = name_seen_ ? is_value_text_worth_hiding("key", key_text_)
                                : is_key_under_lone_key(parent, key_text_);
    return key ? std::optional(key_place_) : std::nullopt;
}

namespace {

// Where the value of the member whose ":" ends at `from`, on a line that ends at `line_end`, with
// its key at `column`, stands: on the key's line (`line_value`); on the lines below where nothing
// but a comment or a block scalar's header follows the ":" (`value_below`), for a member named
// "value" or "secureValue" alone ("value: |\n  s3cret"), else nowhere (an empty span).
Span member_value(std::string_view text, std::string_view member, std::size_t from,
                  std::size_t line_end, std::size_t column) {
    if (const auto below = value_below_name(text, from, past_blanks(text, from))) {
        if (!equals_lower(member, "value") && !equals_lower(member, "securevalue"))
            return {line_end, line_end};
        return value_below(text, line_end, column, *below);
    }
    const std::string_view value = line_value(text, from, line_end);
    const auto at = static_cast<std::size_t>(value.data() - text.data());
    return {at, at + value.size()};
}

// A mapping being read: the column its keys stand at, the key of the line above it that holds
// it (empty at the top), and its members so far.
struct Mapping {
    std::size_t column = 0;
    std::string_view parent;
    NameValueMembers members;
};

// Finds what a mapping left holds once its members are all read: a key without a value beside it.
void leave(const Mapping& mapping, Spans& found) {
    if (const auto key = mapping.members.lone_key_place(mapping.parent)) found.push_back(*key);
}

}  // namespace

void find_secret_yaml_lists(std::string_view text, Spans& found) {
    std::vector<Mapping> open;  // the mappings the line being read may belong to, innermost last
    std::string_view last_member;  // the key of the last key line read
    for (std::size_t line = 0; line < text.size();) {
        const std::size_t line_end = end_of_line(text, line);
        std::size_t next_line = line_end + 1;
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
                leave(open.back(), found);
                open.pop_back();
            }
            if (open.empty() || open.back().column != column)
                open.push_back({column, last_member, {}});
            NameValueMembers& members = open.back().members;
            const std::string_view member = text.substr(key + quote, key_end - key - quote);
            last_member = member;
            const Span value = member_value(text, member, joiner + 1, line_end, column);
            if (members.read(member, text.substr(value.first, value.second - value.first), value))
                found.push_back(members.secret_place());
            // The lines a value below its key holds are its own, not more keys.
            if (value.second > line_end) next_line = end_of_line(text, value.second) + 1;
        }
        line = next_line;
    }
    for (const Mapping& mapping : open)
        leave(mapping, found);
}

}  // namespace zolm::features::secret_forms
