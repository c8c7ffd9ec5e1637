#include "features/secrets/forms/secret_parents.hpp"

#include "base/text.hpp"
#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/names.hpp"
#include "features/secrets/forms/secret_rules.hpp"
#include "features/secrets/forms/value_name.hpp"
#include "features/secrets/forms/yaml_values.hpp"

namespace zolm::features::secret_forms {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The names of the parents whose entries are secrets, in lower case.
constexpr std::string_view kValueNames[] = {"secrets", "credentials", "passwords"};

// Where the name of a parent whose entries are secrets ends, where one starts at `at` in the lower
// case text; npos where none does.
std::size_t parent_name_end(std::string_view lower, std::size_t at) {
    if (at == lower.size() || (lower[at] != 's' && lower[at] != 'c' && lower[at] != 'p'))
        return npos;
    for (const std::string_view parent : kValueNames) {
        if (lower.substr(at).starts_with(parent)) return at + parent.size();
    }
    return npos;
}

// Whether a line starts a section: its text in brackets ("[secrets]", "[Jwt]").
bool starts_section(std::string_view text, const Line& line) {
    return !line.blank() && text[line.text] == '[';
}

// Reads the entries of the section whose header line ends at `end`, and finds their secrets, its
// lines walked by `lines`. Returns where the next section's line starts, or the text's end.
std::size_t read_section(std::string_view text, std::size_t end, LineWalk& lines, Spans& found) {
    for (std::size_t at = next_line_start(text, end); at < text.size();) {
        const Line line = lines.line_at(at);
        if (starts_section(text, line)) return line.start;
        at = next_line_start(text, line.end);
        const std::size_t name_end = name_run_end(text, line.text);
        const std::size_t joiner = past_blanks(text, name_end);
        if (name_end == line.text || joiner == line.end ||
            (text[joiner] != '=' && text[joiner] != ':'))
            continue;
        const std::string_view value = line_value(text, joiner + 1, line.end);
        if (judge_entry(ValueName(text.substr(line.text, name_end - line.text)),
                        Stands::SecretsParent, value))
            found.push_back(place_in(text, value));
    }
    return text.size();
}

// Whether the "[" at `open` and the "]" right before `close` stand alone on their line, blanks and
// a comment after them allowed.
bool is_section_line(std::string_view text, std::size_t open, std::size_t close) {
    const std::size_t before = blanks_start(text, open);
    const std::size_t after = past_blanks(text, close);
    return (before == 0 || is_line_end(text[before - 1])) &&
           (after == text.size() || is_line_end(text[after]) || text[after] == '#' ||
            text[after] == ';');
}

}  // namespace

bool is_plain_entry(std::string_view name) {
    const std::string_view last = last_name_word(name);
    return names_kind_of_value(name, last) || equals_lower(last, "user") ||
           equals_lower(last, "username") || equals_lower(last, "login") ||
           equals_lower(last, "email");
}

void find_secret_ini_sections(std::string_view text, std::string_view lower, Spans& found) {
    LineWalk lines(text);
    for (std::size_t open = lower.find('['); open != npos; open = lower.find('[', open)) {
        open =
            run_end(lower, open, [](char c) { return c == '['; }) - 1;  // the name follows the last
        const std::size_t name_end = parent_name_end(lower, open + 1);
        if (name_end == npos || name_end == lower.size() || lower[name_end] != ']' ||
            !is_section_line(text, open, name_end + 1)) {
            ++open;
            continue;
        }
        open = read_section(text, end_of_line(text, name_end), lines, found);
    }
}

}  // namespace zolm::features::secret_forms
