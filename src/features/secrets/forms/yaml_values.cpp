#include "features/secrets/forms/yaml_values.hpp"

#include "base/text.hpp"
#include "features/secrets/forms/chars.hpp"

namespace zolm::features::secret_forms {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// Whether nothing but blanks and a comment stand from `at` to the line's end.
bool only_comment_from(std::string_view text, std::size_t at) {
    const std::size_t next = past_blanks(text, at);
    return next == text.size() || is_line_end(text[next]) ||
           (text[next] == '#' && blank_size_before(text, next) > 0);
}

// The indentation indicator of a block scalar's header whose indicators start at `at`, right
// after its "|" or ">", 0 where none stands; none where what follows is no header's.
std::optional<std::size_t> block_scalar_indicator(std::string_view text, std::size_t at) {
    std::size_t indicator = 0;
    bool chomping = false;
    std::size_t i = at;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (indicator == 0 && c >= '1' && c <= '9') {
            indicator = static_cast<std::size_t>(c - '0');
        } else if (!chomping && (c == '+' || c == '-')) {
            chomping = true;
        } else {
            break;
        }
    }
    if (i < text.size() && !is_line_end(text[i]) && blank_size(text, i) == 0) return std::nullopt;
    if (!only_comment_from(text, i)) return std::nullopt;
    return indicator;
}

// Whether a YAML list item starts at `at`: "-" and a blank or the line's end ("- x", not "--x").
bool starts_list_item(std::string_view text, std::size_t at) {
    return at < text.size() && text[at] == '-' &&
           (at + 1 == text.size() || is_line_end(text[at + 1]) || blank_size(text, at + 1) > 0);
}

// Where the ":" of a YAML key that starts at `key`, on a line that ends at `line_end`, stands: a
// name (`is_name_char`), in quotes or not, blanks, then ":" and a blank or the line's end ("data:",
// "tls.key: |", "\"name\": x"); npos where none does ("http://x", "a:b", "Correct horse: x").
std::size_t key_joiner(std::string_view text, std::size_t key, std::size_t line_end) {
    const std::size_t quote = key < line_end && is_quote(text[key]) ? 1 : 0;
    const std::size_t key_end = run_end(text, key + quote, is_name_char);
    const std::size_t joiner = past_blanks(text, key_end + quote);
    if (key_end == key + quote || joiner >= line_end || text[joiner] != ':') return npos;
    return joiner + 1 == line_end || blank_size(text, joiner + 1) > 0 ? joiner : npos;
}

}  // namespace

std::optional<ValueBelow> value_below_name(std::string_view text, std::size_t from,
                                           std::size_t at) {
    const char first = at < text.size() ? text[at] : '\n';
    if (is_line_end(first) || (first == '#' && at > from)) return ValueBelow{};
    if (first != '|' && first != '>') return std::nullopt;
    const auto indicator = block_scalar_indicator(text, at + 1);
    if (!indicator) return std::nullopt;
    return ValueBelow{.block = true, .indicator = *indicator};
}

Span value_below(std::string_view text, std::size_t line_end, std::size_t name_column,
                 const ValueBelow& how) {
    Span value{line_end, line_end};
    // How far in a block scalar's lines stand; 0 until its first line says.
    std::size_t block_indent = how.indicator > 0 ? name_column + how.indicator : 0;
    std::size_t indent = 0;
    bool quoted = false;  // a plain value's text starts with a quote: a "#" in it is its own
    for (std::size_t i = line_end; i < text.size();) {
        if (is_line_end(text[i])) {
            indent = 0;
            ++i;
            continue;
        }
        if (const std::size_t blank = blank_size(text, i)) {
            indent += blank;
            i += blank;
            continue;
        }
        const std::size_t end = end_of_line(text, i);
        if (!how.block && text[i] == '#') {
            if (value.first != line_end) break;
            i = end;
            continue;
        }
        if (indent <= name_column || (how.block && block_indent > 0 && indent < block_indent))
            break;
        if (block_indent == 0) block_indent = indent;
        if (value.first == line_end) {
            if (!how.block && (starts_list_item(text, i) || key_joiner(text, i, end) != npos))
                break;
            value.first = i;
            quoted = is_quote(text[i]);
        }
        if (!how.block && !quoted) {
            if (const std::size_t comment = comment_start(text, i, end); comment < end) {
                value.second = blanks_start(text, comment);
                break;
            }
        }
        value.second = blanks_start(text, end);
        i = end;
    }
    return value;
}

std::string_view line_value(std::string_view text, std::size_t from, std::size_t line_end) {
    std::string_view value = trim(text.substr(from, line_end - from));
    // A "," after the closing quote, as JSON5 and a flow mapping's lines end a member ("Key:
    // 'x',"), is no part of the value.
    if (value.size() > 2 && value.back() == ',' && is_quote(value.front()) &&
        value[value.size() - 2] == value.front())
        value.remove_suffix(1);
    if (!value.empty() && is_quote(value.front())) return without_quotes(value);
    return trim(text.substr(from, comment_start(text, from, line_end) - from));
}

}  // namespace zolm::features::secret_forms
