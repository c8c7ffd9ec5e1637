#include "features/secrets/forms/name_value_lists.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/text.hpp"
#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/hex_keys.hpp"
#include "features/secrets/forms/lone_keys.hpp"
#include "features/secrets/forms/marked_secrets.hpp"
#include "features/secrets/forms/names.hpp"
#include "features/secrets/forms/secret_parents.hpp"
#include "features/secrets/forms/value_name.hpp"
#include "features/secrets/forms/yaml_values.hpp"

namespace zolm::features::secret_forms {

namespace {

// Siblings of which one names the value the other holds, as each syntax writes a setting kept as
// a name and a value: {"name": "DB_PASSWORD", "value": "..."}. Members' names in lower case.
struct SiblingNames {
    std::string_view name;
    std::string_view value;
};
constexpr SiblingNames kSiblingNames[] = {
    {"name", "value"},                      // a container's environment, an app's settings
    {"key", "value"},                       // .NET's <add key=...>, a Java properties entry
    {"id", "value"},                        // WiX's <Property Id=... Value=...>
    {"variable", "value"},                  // a pipeline's variables
    {"name", "defaultvalue"},               // Service Fabric's application parameters
    {"parameterkey", "parametervalue"},     // CloudFormation's parameters
    {"param-name", "param-value"},          // web.xml's context and init parameters
    {"env-entry-name", "env-entry-value"},  // web.xml's environment entries
    {"key", "string"},                      // a property list's <key> and <string>
};

// The table's spelling of a member's name where it stands on the side `side` of a row; empty
// where it stands on none.
std::string_view sibling_word(std::string_view member, std::string_view SiblingNames::*side) {
    for (const SiblingNames& row : kSiblingNames)
        if (equals_lower(member, row.*side)) return row.*side;
    return {};
}

bool are_siblings(std::string_view name, std::string_view value) {
    return std::ranges::any_of(kSiblingNames, [&](const SiblingNames& row) {
        return row.name == name && row.value == value;
    });
}

}  // namespace

bool are_sibling_names(std::string_view name, std::string_view value) {
    return are_siblings(sibling_word(name, &SiblingNames::name),
                        sibling_word(value, &SiblingNames::value));
}

bool NameValueMembers::takes(std::string_view member) {
    return equals_lower(member, "securevalue") ||
           !sibling_word(member, &SiblingNames::name).empty() ||
           !sibling_word(member, &SiblingNames::value).empty();
}

bool NameValueMembers::read(std::string_view member, std::string_view text, Span place) {
    return read(member, text, place, text);
}

bool NameValueMembers::read(std::string_view member, std::string_view text, Span place,
                            std::string_view spelled) {
    const std::string_view value = trim(text);
    const std::string_view as_spelled = trim(spelled);
    const bool differs = as_spelled != value;
    const auto holds_something = [](std::string_view v) { return !v.empty() && !is_flag(v); };
    const bool holds = holds_something(value) || (differs && holds_something(as_spelled));
    if (equals_lower(member, "securevalue")) {
        if (holds) secret_place_ = place;
        return holds;
    }
    // Once a name and its value are read, the next name or value starts another pair, as a
    // property list's dictionary writes its entries one after the other.
    const bool pair_read = are_siblings(name_word_, value_word_);
    if (const std::string_view word = sibling_word(member, &SiblingNames::name); !word.empty()) {
        if (pair_read) value_word_ = {};
        name_word_ = word;
        secret_name_ = names_secret(value) || (differs && names_secret(as_spelled));
        name_seen_ = name_seen_ || word == "name";
        if (is_key_alone(member)) {
            key_ = true;
            key_text_ = value;
            key_place_ = place;
        }
    } else if (const std::string_view word = sibling_word(member, &SiblingNames::value);
               !word.empty()) {
        if (pair_read) name_word_ = {};
        value_word_ = word;
        value_seen_ = true;
        value_ = holds;
        value_place_ = place;
    } else {
        return false;
    }
    if (!secret_name_ || !value_ || !are_siblings(name_word_, value_word_)) return false;
    secret_place_ = value_place_;
    return true;
}

std::optional<Span> NameValueMembers::lone_key_place(const ValueName& parent) const {
    if (!key_ || value_seen_) return std::nullopt;
    const bool key = name_seen_ ? is_value_text_worth_hiding("key", key_text_)
                                : is_key_under_lone_key(parent, key_text_);
    return key ? std::optional(key_place_) : std::nullopt;
}

namespace {

// Where the value of the member whose ":" ends at `from`, on a line that ends at `line_end`, with
// its key at `column`, stands: on the key's line (`line_value`); on the lines below where `how`
// says they hold it (`value_below`), for a member named "value" or "secureValue", or where `below`
// says so, else nowhere (an empty span).
Span member_value(std::string_view text, std::string_view member, std::size_t from,
                  std::size_t line_end, std::size_t column, const std::optional<ValueBelow>& how,
                  bool below) {
    if (how) {
        if (!below && !equals_lower(member, "value") && !equals_lower(member, "securevalue"))
            return {line_end, line_end};
        return value_below(text, line_end, column, *how);
    }
    return place_in(text, line_value(text, from, line_end));
}

// A mapping being read: the column its keys stand at, whether a list item's "- " starts it, and
// its members so far. The key that holds it is the last key of the mapping open before it.
struct Mapping {
    std::size_t column = 0;
    bool item = false;
    // It stands right below a secret name: its entries are secrets, or in a list item, its value.
    bool marked = false;
    NameValueMembers members;
    MarkedMembers marked_members;
    // Its last key, where its value stands on the lines below: a mapping or a list there holds its
    // entries where it is a secret name; "secrets" itself, whose list names them. Judged once for
    // all the mappings and items below it.
    ValueName last_key_over_lines;

    bool last_key_marks() const { return last_key_over_lines.names_secret(); }
    bool last_key_names() const { return equals_lower(last_key_over_lines.text(), "secrets"); }
};

// Leaves the innermost mapping open and finds what it holds once its members are all read: a key
// without a value beside it, under the key of the line above that holds it (the last key of the
// mapping open before it; none at the top), a value that its members mark secret.
void leave_innermost(std::vector<Mapping>& open, Spans& found) {
    const Mapping& mapping = open.back();
    const ValueName none;
    const ValueName& parent = open.size() > 1 ? open[open.size() - 2].last_key_over_lines : none;
    if (const auto key = mapping.members.lone_key_place(parent)) found.push_back(*key);
    if (const auto value = mapping.marked_members.marked_value_place()) found.push_back(*value);
    open.pop_back();
}

// Leaves the mappings that a line at `column` closes: those further in, and a list item's at the
// same column where the line starts another item.
void leave_closed(std::vector<Mapping>& open, std::size_t column, bool item, Spans& found) {
    while (!open.empty() && (open.back().column > column || (item && open.back().column == column)))
        leave_innermost(open, found);
}

// Reads one member of the innermost mapping, its key at `key` and its ":" at `joiner`, and finds
// the secret it holds. Returns where its value ends.
std::size_t read_member(std::string_view text, Mapping& mapping, std::size_t key,
                        std::size_t joiner, std::size_t line_end, Spans& found) {
    const std::size_t quote = is_quote(text[key]) ? 1 : 0;
    const std::string_view member =
        text.substr(key + quote, run_end(text, key + quote, is_name_char) - key - quote);
    const bool entry = mapping.marked && !mapping.item;
    const auto below = value_below_name(text, joiner + 1, past_blanks(text, joiner + 1));
    const Span value =
        member_value(text, member, joiner + 1, line_end, mapping.column, below, entry);
    const std::string_view value_text = text.substr(value.first, value.second - value.first);
    if (mapping.members.read(member, value_text, value))
        found.push_back(mapping.members.secret_place());
    const std::string_view held = trim(value_text);
    const bool holds = !held.empty() && !is_flag(held);
    mapping.marked_members.read(member, value_text, equals_lower(held, "true"), holds, value);
    if (holds && ((entry && !is_plain_entry(member) && is_value_text_worth_hiding(member, held)) ||
                  (mapping.marked && mapping.item && equals_lower(member, "value"))))
        found.push_back(value);
    mapping.last_key_over_lines = ValueName(below && !below->block ? member : std::string_view());
    return value.second;
}

}  // namespace

void find_secret_yaml_lists(std::string_view text, const ValueName& name, Spans& found) {
    std::vector<Mapping> open;  // the mappings the line being read may belong to, innermost last
    LineWalk lines(text);
    for (std::size_t at = 0; at < text.size();) {
        const Line line = lines.line_at(at);
        at = next_line_start(text, line.end);
        std::size_t key = line.text;
        // "- " starts a list item, whose first key starts a mapping.
        bool item = false;
        while (key + 1 < line.end && text[key] == '-' && blank_size(text, key + 1) > 0) {
            item = true;
            key = past_blanks(text, key + 1);
        }
        const std::size_t column = key - line.start;
        const std::size_t joiner = key_joiner(text, key, line.end);
        if (joiner == std::string_view::npos) {
            // A list's item that is neither a mapping nor a list: below a secret name, one of its
            // values.
            if (!item || key == line.end || text[key] == '#') continue;
            leave_closed(open, line.column(), false, found);
            const Span value = place_in(text, line_value(text, key, line.end));
            const std::string_view value_text =
                text.substr(value.first, value.second - value.first);
            // A key in hex under the name the list stands under: the setting's at the top.
            const ValueName& list = open.empty() ? name : open.back().last_key_over_lines;
            if (!list.text().empty() && is_hex_key_alone(list, value_text)) {
                found.push_back(value);
                continue;
            }
            if (open.empty() || open.back().last_key_names() || !open.back().last_key_marks())
                continue;
            if (!value_text.empty() && !is_flag(value_text)) found.push_back(value);
            continue;
        }
        leave_closed(open, column, item, found);
        if (open.empty() || open.back().column != column) {
            const bool marked = !open.empty() && open.back().last_key_marks();
            open.push_back({.column = column, .item = item, .marked = marked});
        }
        const std::size_t value_end = read_member(text, open.back(), key, joiner, line.end, found);
        // The lines a value below its key holds are its own, not more keys.
        if (value_end > line.end) at = next_line_start(text, end_of_line(text, value_end));
    }
    while (!open.empty())
        leave_innermost(open, found);
}

}  // namespace zolm::features::secret_forms
