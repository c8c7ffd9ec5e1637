#include "features/common/secret_forms/pairs.hpp"

#include "base/text.hpp"
#include "features/common/secret_forms/chars.hpp"
#include "features/common/secret_forms/names.hpp"

namespace zolm::features::secret_forms {

namespace {

// A pair's name: letters, digits, "_", "-", "." and percent escapes ("api%5Fkey").
bool is_name_char(char c) {
    return is_letter_or_digit(c) || c == '_' || c == '-' || c == '.' || c == '%';
}

// What ends a flag or a plain name written without quotes at `at`: the separators of pairs
// ("Encrypt=yes;", "ssl=True,abortConnect=False", "?x=true&y=1"), blanks and line ends.
bool ends_word(std::string_view text, std::size_t at) {
    return std::string_view(";,&").find(text[at]) != std::string_view::npos ||
           is_white_space_at(text, at);
}
// What may follow a closing quote: a separator, the end of an object or a list, blanks, line ends.
bool ends_quoted(std::string_view text, std::size_t at) {
    return at == text.size() || std::string_view(";,}]").find(text[at]) != std::string_view::npos ||
           is_white_space_at(text, at);
}

// Whether the end of an XML tag, ">" or "/>", stands at `at`, blanks before it allowed: after a
// closing quote it ends an attribute's value (`<add value='west' key='Region'/>`).
bool ends_tag(std::string_view text, std::size_t at) {
    const std::size_t end = past_blanks(text, at);
    return end < text.size() && (text[end] == '>' || text.substr(end).starts_with("/>"));
}

// Where a pair stands and what it is named, which tell how its value may end and what it may
// be and still hold nothing.
struct PairPlace {
    // The pair follows a ";" or starts the text: a ";" at its value's start may leave it empty.
    bool after_semicolon = false;
    // What parts it from the pair before: ";", "," or "&" ("Server=db; Password=x"), a blank
    // where blanks alone stand between a value and its name and "=" joins it ("host=pg ssl=true"),
    // or nothing (the text's or a line's start, anything else).
    char parted_by = 0;
    // The pair is named "key" alone: a plain name under it holds nothing, as a flag does.
    bool key_alone = false;

    // The longest word that holds nothing here.
    std::size_t longest_empty() const { return key_alone ? kLongestPlainName : kLongestFlag; }
    // Whether a whole value holds nothing here: a flag or, under "key" alone, a plain name.
    bool holds_nothing(std::string_view word) const {
        return is_flag(word) || (key_alone && is_plain_name(word));
    }
};

// Whether a pair's name and "=" start at `at` ("user=app", "Encrypt = yes").
bool starts_pair(std::string_view text, std::size_t at) {
    const std::size_t name_end = run_end(text, at, is_name_char);
    const std::size_t joiner = past_blanks(text, name_end);
    return name_end > at && joiner < text.size() && text[joiner] == '=';
}

// Whether the ";" at `at`, where a value starts in a pair that follows a ";" or starts the text,
// leaves the value empty: the text's end, a line end or the next pair follows it, blanks allowed
// ("Password=;Encrypt=yes"). Else it is the value's first character ("DB_PASSWORD=;x y").
bool ends_empty_value(std::string_view text, std::size_t at) {
    const std::size_t next = past_blanks(text, at + 1);
    return next == text.size() || is_line_end(text[next]) || starts_pair(text, next);
}

// The size of the quote at `at`: a quote, or one escaped with "\" once or more (`\"`, `\\\"`), as
// JSON written inside a JSON string has them (`{\"password\": \"x\"}`); 0 where none stands.
std::size_t quote_size(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && text[end] == '\\')
        ++end;
    return end < text.size() && is_quote(text[end]) ? end + 1 - at : 0;
}

// Past the quote at `at`, escaped or not; `at` where none stands.
std::size_t past_quote(std::string_view text, std::size_t at) {
    return at + quote_size(text, at);
}

// Whether what follows a separator at `at` ends a pair list or starts the next pair, blanks
// before it allowed: the text's end, a line end, the end of an object or a list ("'', }"), or a
// name, quoted or not, and its "=" or ":" (", abortConnect=False", ", 'x': 1", `, \"x\": 1`).
bool ends_or_starts_pair(std::string_view text, std::size_t at) {
    const std::size_t name = past_quote(text, past_blanks(text, at));
    if (name == text.size() || is_line_end(text[name]) || text[name] == '}' || text[name] == ']') {
        return true;
    }
    const std::size_t name_end = run_end(text, name, is_name_char);
    const std::size_t joiner = past_blanks(text, past_quote(text, name_end));
    return name_end > name && joiner < text.size() && (text[joiner] == '=' || text[joiner] == ':');
}

// Whether a flag, an empty pair of quotes or, under "key" alone, a plain name that ends at `end`,
// where a separator, a blank, a line end or the text's end follows it, is the whole value. A ";",
// "," or "&" right after it ends it when it is the one that parts the pairs, or the next pair or
// the end of the list follows it ("ssl=True,abortConnect=False", "Password=no;Server=db"); else it
// is more of the value ("Password=True,Love;"). Blanks after it change nothing when a line end, the
// text's end or the separator that parts the pairs follows them ("Encrypt=yes ;"), or the next
// pair's name and "=" where blanks part the pairs ("ssl=true user=app"), or a command line's next
// option there ("sqlcmd --save-password=true --dry-run"). Anything else after the blanks is more of
// the value: a passphrase whose first word is a flag ("Password=True Love 4ever;", "password: yes I
// do", "--password=true secret").
bool is_whole_value(std::string_view text, std::size_t end, char parted_by) {
    if (end == text.size()) return true;
    if (const char c = text[end]; c == ';' || c == ',' || c == '&') {
        return c == parted_by || ends_or_starts_pair(text, end + 1);
    }
    if (blank_size(text, end) == 0) return true;
    const std::size_t next = past_blanks(text, end);
    if (next == text.size() || is_line_end(text[next])) return true;
    if (parted_by != ' ') return parted_by != 0 && text[next] == parted_by;
    return starts_pair(text, next) || option_name_start(text, next) != std::string_view::npos;
}

// Whether the value that starts at `at` holds something: not nothing, an empty pair of quotes or a
// word that holds nothing where it stands (`PairPlace::holds_nothing`), each as the whole value
// (`is_whole_value`, or before the end of an XML tag, `ends_tag`). Inside quotes only the closing
// quote, escaped as the opening one is (`quote_size`), ends a value: a doubled quote or one escaped
// otherwise belongs to it ("\"\"\"a;b\"", "'\\'x'", `\"a\\\"b\"`). Without quotes only a line end,
// the text's end or, in a pair that follows a ";" or starts the text, a ";" that ends it
// (`ends_empty_value`) leave a value empty: a "#", "?", "&" or "," at its start belongs to it, and
// so does a ";" after "," or a blank ("a cache:6380,password=;x", "host=pg password=;x"). Whatever
// reads otherwise (a quote that never closes, text right after the closing one) holds something.
// Looks at no more than the longest word that holds nothing of it, and past such a word, empty
// quotes or a ";" at the blanks and the name that follow them.
bool holds_value(std::string_view text, std::size_t at, const PairPlace& place) {
    if (at == text.size()) return false;
    const std::size_t longest = place.longest_empty();
    if (const std::size_t opening = quote_size(text, at); opening > 0) {
        const char quote = text[at + opening - 1];
        const std::size_t start = at + opening;
        for (std::size_t i = start; i < text.size() && i - start <= longest; ++i) {
            if (text[i] != '\\' && text[i] != quote) continue;
            const std::size_t close = i + opening;
            if (quote_size(text, i) != opening || text[close - 1] != quote) return true;
            if (i > start && !place.holds_nothing(text.substr(start, i - start))) return true;
            if (ends_tag(text, close)) return false;
            return !ends_quoted(text, close) || !is_whole_value(text, close, place.parted_by);
        }
        return true;
    }
    if ((place.after_semicolon && text[at] == ';' && ends_empty_value(text, at)) ||
        is_line_end(text[at])) {
        return false;
    }
    std::size_t end = at;
    while (end < text.size() && !ends_word(text, end) && end - at <= longest)
        ++end;
    return !place.holds_nothing(text.substr(at, end - at)) ||
           !is_whole_value(text, end, place.parted_by);
}

// Whether a pair whose ":" ends its line, at `line_end`, holds a value on the lines below: the
// next line that is not blank starts further in than the pair's name, at `name_column`, both
// counted in bytes ("password:\n  s3cret", "- password:\n    s3cret"; not "db:\n  password:\n
// host: pg").
bool holds_value_below(std::string_view text, std::size_t line_end, std::size_t name_column) {
    std::size_t indent = 0;
    for (std::size_t i = line_end; i < text.size();) {
        if (is_line_end(text[i])) {
            indent = 0;
            ++i;
        } else if (const std::size_t blank = blank_size(text, i)) {
            indent += blank;
            i += blank;
        } else {
            return indent > name_column;
        }
    }
    return false;
}

// Whether a pair's name, percent escapes decoded, is "code": a Function address's key before "=".
bool is_code(std::string_view name) {
    return equals_lower(name, "code") ||
           (name.find('%') != std::string_view::npos && equals_lower(percent_decode(name), "code"));
}

// The name of a pair: whether it names a secret, or is "code" before "=".
bool is_secret_pair_name(std::string_view name, char joiner) {
    return (joiner == '=' && is_code(name)) || is_secret_member_name(name);
}

}  // namespace

// Each joiner looks back over its own name and ahead over the longest word that holds nothing
// there; the one joiner of a line that ends it looks ahead over the blanks to the next line's first
// character, and takes its name's column from the start of its line, which the pass keeps as it
// goes (a line ends at a line feed or a carriage return). So no stretch of the text is read more
// than a few times.
bool has_secret_pair(std::string_view text) {
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char joiner = text[i];
        if (is_line_end(joiner)) line_start = i + 1;
        if (joiner != '=' && joiner != ':') continue;
        std::size_t end = i;
        while (const std::size_t blank = blank_size_before(text, end))
            end -= blank;
        if (end > 0 && is_quote(text[end - 1])) {
            --end;
            while (end > 0 && text[end - 1] == '\\')
                --end;
        }
        std::size_t start = end;
        while (start > 0 && is_name_char(text[start - 1]))
            --start;
        if (start == end) continue;
        const std::string_view name = text.substr(start, end - start);
        std::size_t before = start;
        while (const std::size_t blank = blank_size_before(text, before))
            before -= blank;
        PairPlace place{.after_semicolon = before == 0 || text[before - 1] == ';',
                        .key_alone = is_key_alone(name)};
        if (before > 0 && std::string_view(";,&").find(text[before - 1]) != std::string_view::npos)
            place.parted_by = text[before - 1];
        else if (joiner == '=' && before > 0 && before < start && !is_line_end(text[before - 1]))
            place.parted_by = ' ';
        const std::size_t value = past_blanks(text, i + 1);
        // The name's column, with its quote if it has one.
        std::size_t column = start - line_start;
        if (column > 0 && is_quote(text[start - 1])) --column;
        const bool holds = joiner == ':' && value < text.size() && is_line_end(text[value])
                               ? holds_value_below(text, value, column)
                               : holds_value(text, value, place);
        if (holds && is_secret_pair_name(name, joiner)) return true;
    }
    return false;
}

}  // namespace zolm::features::secret_forms
