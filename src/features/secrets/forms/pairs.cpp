#include "features/secrets/forms/pairs.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "base/text.hpp"
#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/hex_keys.hpp"
#include "features/secrets/forms/jdbc_addresses.hpp"
#include "features/secrets/forms/lone_keys.hpp"
#include "features/secrets/forms/names.hpp"
#include "features/secrets/forms/prose.hpp"
#include "features/secrets/forms/public_values.hpp"
#include "features/secrets/forms/quotes.hpp"
#include "features/secrets/forms/value_name.hpp"
#include "features/secrets/forms/yaml_values.hpp"

namespace zolm::features::secret_forms {

namespace {

// A pair's name: a name's characters and percent escapes ("api%5Fkey"). One look-up a byte, as
// each joiner reads its name back byte by byte.
constexpr auto kPairNameBytes =
    byte_table([](unsigned char c) { return is_name_char(static_cast<char>(c)) || c == '%'; });

bool is_pair_name_char(char c) {
    return kPairNameBytes[static_cast<unsigned char>(c)];
}

// Where a pair's name whose characters in ASCII start at `start` starts with the letters past ASCII
// before them (`name_run_start`: "HASŁO" where "O" starts).
std::size_t pair_name_start_in_letters(std::string_view text, std::size_t start) {
    return name_run_start(text, start, 0, [](char c) { return is_pair_name_char(c); });
}

// Whether a pair's name names a secret by `Judge` in either of its readings: whole, letters past
// ASCII in it ("HASŁO"), or as its characters in ASCII after the last of those ("O").
template <bool (*Judge)(std::string_view)>
bool names_secret_read_either_way(std::string_view name) {
    if (Judge(name)) return true;
    const std::size_t ascii = run_start(name, name.size(), 0, is_ascii);
    return ascii > 0 && ascii < name.size() && Judge(name.substr(ascii));
}

// What ends a flag or a plain name written without quotes at `at`: the separators of pairs
// ("Encrypt=yes;", "ssl=True,abortConnect=False", "?x=true&y=1"), blanks and line ends.
bool ends_word(std::string_view text, std::size_t at) {
    return is_pair_separator(text[at]) || is_white_space_at(text, at);
}
// What may follow a closing quote: a separator, the end of an object, a list or the arguments of a
// call ("login(password: \"x\")"), blanks, line ends.
bool ends_quoted(std::string_view text, std::size_t at) {
    return at == text.size() ||
           std::string_view(";,}])").find(text[at]) != std::string_view::npos ||
           is_white_space_at(text, at);
}

// Whether the name that starts at `start` before the ":" at `joiner` is part of an address, not a
// pair's name: a host after "//" that a port follows ("https://auth.contoso.com:8443"), or, where
// the name is in ASCII quotes (`quoted`), the last segment of an address's path, as an HTTP client quotes
// the address it failed to reach (`Post "https://chat.contoso.com/hooks/token": dial tcp ...`).
// The quoted text is read back from the name to its opening quote, which the closing quote of any
// name read before stands at or before: each stretch is read back once.
bool is_address_part(std::string_view text, std::size_t start, std::size_t joiner, bool quoted) {
    if (start == 0 || text[start - 1] != '/') return false;
    if (start >= 2 && text[start - 2] == '/') {
        const std::size_t port_end = run_end(text, joiner + 1, is_digit);
        if (port_end > joiner + 1 && (port_end == text.size() || !is_name_char(text[port_end])))
            return true;
    }
    if (!quoted) return false;
    std::size_t opening = start - 1;
    while (opening > 0 && !is_quote(text[opening - 1]) && !is_white_space_at(text, opening - 1))
        --opening;
    return text.substr(opening, start - opening).find("://") != std::string_view::npos;
}

// Whether the end of an XML tag, ">" or "/>", stands at `at`, blanks before it allowed: after a
// closing quote it ends an attribute's value (`<add value='west' key='Region'/>`).
bool ends_tag(std::string_view text, std::size_t at) {
    const std::size_t end = past_blanks(text, at);
    return end < text.size() && (text[end] == '>' || text.substr(end).starts_with("/>"));
}

// Whether the end of an object or a list, "}" or "]", that stands at `at` ends it there: the text's
// end, a line end, a separator or another end follows it, blanks before them allowed ("'x'}",
// "'x'],"); not the "]" of "'a']b", which is more of the value.
bool ends_list(std::string_view text, std::size_t at) {
    const std::size_t next = past_blanks(text, at + 1);
    return next == text.size() ||
           std::string_view(";,}]\r\n").find(text[next]) != std::string_view::npos;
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
    // The pair's name takes plain values (`takes_plain_values`: "key" alone, "code"): a plain
    // value under it holds nothing, as a flag does (`holds_plain_value`).
    bool takes_plain_values = false;
    std::string_view name;  // the pair's name
    // Such a pair joined by ":", as YAML writes a selector's label or a region ("- key: West
    // Europe"), or any other such name ("code=1012 AB"): plain words parted by blanks hold nothing
    // either, up to the next pair ("code=NL lang=en"). After "key=" a blank ends the plain name
    // ("key=region west" holds a key).
    bool plain_words_run_to_next_pair = false;
    // The pair follows "?" or "#": it is an address's query or fragment parameter, and "&" ends
    // its value.
    bool in_query = false;
    // Such a pair, or one after "&", in a JDBC address ("jdbc:mysql://db/orders?user=app&password=
    // iHc>F2o0"): its driver takes the value as it is written, not encoded, so only "&", white
    // space or a line end ends it, and a quote, "<", ">" or a brace is the value's own.
    bool in_jdbc_query = false;
    // The pair stands in a YAML flow mapping opened on its line and joined by ":" ("{password:
    // x, host: y}"): a "," or the "}" that closes the mapping ends a value without quotes
    // (`ends_flow_value`).
    bool in_flow = false;
    // The pair is "key" alone joined by "=" and starts its line, as an INI section, a TOML table
    // or a configuration's dump writes a setting's key ("[Jwt]\nKey = ...",
    // "Jwt:Key = ..."): its value is judged as a lone key under `parent`, the section or the name
    // before ":" (`is_key_under_lone_key`).
    bool lone_key = false;
    const ValueName* parent = nullptr;

    // Whether a comment may end the value: where blanks or line ends part the pairs, as YAML, INI
    // and environment files write them ("password: x  # rotated"); not in an address's query.
    bool takes_comments() const { return !in_query && (parted_by == 0 || parted_by == ' '); }
    // Whether the value is a query's or a form's, which encode quotes, "<", ">" and white space:
    // one ends it ("?code=KEY\">Found</a>", "&amp;sig=AbC%2B...\">").
    bool is_encoded() const { return in_query || parted_by == '&'; }
    // Whether what stands at `at` ends a value without quotes in a flow mapping (`in_flow`).
    bool ends_flow_value(std::string_view text, std::size_t at) const {
        return in_flow && (text[at] == ',' || (text[at] == '}' && ends_list(text, at)));
    }
    // Whether what stands at `at` ends the value as its encoding does (`is_encoded`): white space,
    // and but in a JDBC address's query (`in_jdbc_query`) a quote, a backtick, "<", ">", or a ")"
    // that closes the word, as prose closes a bracket around an address ("error sending request
    // for url (https://…&sig=…): …").
    bool ends_encoded(std::string_view text, std::size_t at) const {
        return is_encoded() &&
               (is_white_space_at(text, at) ||
                (!in_jdbc_query && (is_quote(text[at]) || text[at] == '`' || text[at] == '<' ||
                                    text[at] == '>' || closes_word_bracket(text, at))));
    }
    // Whether a ")" at `at` ends its word: the text's end, white space, a quote or a "<" follows
    // it, or a ":", "," or "." that they follow.
    static bool closes_word_bracket(std::string_view text, std::size_t at) {
        if (text[at] != ')') return false;
        std::size_t next = at + 1;
        if (next < text.size() && (text[next] == ':' || text[next] == ',' || text[next] == '.'))
            ++next;
        return next == text.size() || is_white_space_at(text, next) || is_quote(text[next]) ||
               text[next] == '<';
    }
    // The longest word that holds nothing here.
    std::size_t longest_word_without_secret() const {
        return takes_plain_values ? kLongestPlainName : kLongestFlag;
    }
    // Whether a word that starts with `c` may hold nothing here: any under a name that takes plain
    // values, else a flag alone (`holds_no_secret`).
    bool may_start_value_without_secret(char c) const {
        return takes_plain_values || may_start_flag(c);
    }
    // Whether a whole value holds nothing here: a flag or, under a name that takes plain values,
    // a plain one ("key=region", "?code=NL"); under any other name the value is not read again.
    bool holds_no_secret(std::string_view word) const {
        if (is_flag(word)) return true;
        if (lone_key) return !is_key_under_lone_key(*parent, word);
        return takes_plain_values && holds_plain_value(name, word);
    }
};

// Whether a pair's name and "=" start at `at` ("user=app", "Encrypt = yes").
bool starts_pair(std::string_view text, std::size_t at) {
    const std::size_t name_end = run_end(text, at, is_pair_name_char);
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

// Whether what follows a separator at `at` ends a pair list or starts the next pair, blanks
// before it allowed: the text's end, a line end, the end of an object or a list ("'', }"), or a
// name, quoted or not, and its "=" or ":" (", abortConnect=False", ", 'x': 1", `, \"x\": 1`).
bool ends_or_starts_pair(std::string_view text, std::size_t at) {
    const std::size_t name = past_quote(text, past_blanks(text, at));
    if (name == text.size() || is_line_end(text[name]) || text[name] == '}' || text[name] == ']') {
        return true;
    }
    const std::size_t name_end = run_end(text, name, is_pair_name_char);
    const std::size_t joiner = past_blanks(text, past_quote(text, name_end));
    return name_end > name && joiner < text.size() && (text[joiner] == '=' || text[joiner] == ':');
}

// Whether a flag, an empty pair of quotes or, under "key" alone, a plain name that ends at `end`,
// where a separator, a blank, a line end or the text's end follows it, is the whole value. A ";",
// "," or "&" right after it ends it when it is the one that parts the pairs, or the next pair or
// the end of the list follows it ("ssl=True,abortConnect=False", "Password=no;Server=db"); else it
// is more of the value ("Password=True,Love;"). Blanks after it change nothing in a query's or a
// form's value (`PairPlace::is_encoded`), or when a line end, the text's end or the separator
// that parts the pairs follows them ("Encrypt=yes ;"), or the next pair's name and "=" where
// blanks part the pairs ("ssl=true user=app"), or a command line's next
// option there ("sqlcmd --save-password=true --dry-run"), or a comment where the value may end at
// one ("password: yes  # for now"). Anything else after the blanks is more of the value: a
// passphrase whose first word is a flag ("Password=True Love 4ever;", "password: yes I do",
// "--password=true secret").
bool is_whole_value(std::string_view text, std::size_t end, const PairPlace& place) {
    if (end == text.size()) return true;
    if (const char c = text[end]; is_pair_separator(c)) {
        return c == place.parted_by || ends_or_starts_pair(text, end + 1);
    }
    if (blank_size(text, end) == 0 || place.is_encoded()) return true;
    const std::size_t next = past_blanks(text, end);
    if (next == text.size() || is_line_end(text[next])) return true;
    if (place.takes_comments() && text[next] == '#') return true;
    if (place.parted_by != ' ') return place.parted_by != 0 && text[next] == place.parted_by;
    return starts_pair(text, next) || option_name_start(text, next) != std::string_view::npos;
}

// `value_without_secret` of a value in the typographic quote of `opening` bytes at `at`. This and
// the reading in quotes below are kept out of line, as most values are told before them.
[[gnu::noinline]] std::optional<Span> typographic_quoted_value_without_secret(
    std::string_view text, std::size_t at, std::size_t opening, const PairPlace& place) {
    const std::size_t start = at + opening;
    const std::size_t close =
        typographic_closing_quote(text, at, place.longest_word_without_secret());
    if (close == std::string_view::npos) return std::nullopt;
    if (close > start && !place.holds_no_secret(text.substr(start, close - start)))
        return std::nullopt;
    const std::size_t after = close + opening;
    if (ends_tag(text, after) || (ends_quoted(text, after) && is_whole_value(text, after, place)))
        return Span{start, close};
    return std::nullopt;
}

// `value_without_secret` of a value in the quote, escaped or not, of `opening` bytes at `at`.
[[gnu::noinline]] std::optional<Span> quoted_value_without_secret(std::string_view text,
                                                                  std::size_t at,
                                                                  std::size_t opening,
                                                                  const PairPlace& place) {
    const char quote = text[at + opening - 1];
    const std::size_t start = at + opening;
    // A word that may hold nothing starts right inside the quotes, or they close there.
    if (start < text.size() && text[start] != '\\' && text[start] != quote &&
        !place.may_start_value_without_secret(text[start]))
        return std::nullopt;
    const std::size_t longest = place.longest_word_without_secret();
    for (std::size_t i = start; i < text.size() && i - start <= longest; ++i) {
        if (text[i] != '\\' && text[i] != quote) continue;
        const std::size_t close = i + opening;
        if (quote_size(text, i) != opening || text[close - 1] != quote) return std::nullopt;
        if (i > start && !place.holds_no_secret(text.substr(start, i - start))) return std::nullopt;
        if (ends_tag(text, close) ||
            (ends_quoted(text, close) && is_whole_value(text, close, place)))
            return Span{start, i};
        return std::nullopt;
    }
    return std::nullopt;
}

// `value_without_secret` of a value without quotes whose first character may start a word that
// holds nothing.
std::optional<Span> word_without_secret(std::string_view text, std::size_t at,
                                        const PairPlace& place) {
    const std::size_t longest = place.longest_word_without_secret();
    std::size_t end = at;
    while (end < text.size() && end - at <= longest && !place.ends_encoded(text, end) &&
           !place.ends_flow_value(text, end) &&
           (!ends_word(text, end) ||
            (place.plain_words_run_to_next_pair && text[end] == ' ' && end + 1 < text.size() &&
             is_letter(text[end + 1]) && !starts_pair(text, end + 1)))) {
        ++end;
    }
    if (place.holds_no_secret(text.substr(at, end - at)) && is_whole_value(text, end, place))
        return Span{at, end};
    return std::nullopt;
}

// Where the value that starts at `at` holds nothing, read from there as far as it takes to tell, as
// its end is not known yet (`is_value_text_worth_hiding` judges a value's text cut out already):
// nothing, an empty pair of quotes or a word that holds nothing where it stands
// (`PairPlace::holds_no_secret`), each as the whole value (`is_whole_value`, or before the end of an
// XML tag, `ends_tag`), gives where the word stands, inside its quotes (empty for nothing); a value
// worth hiding gives none. Inside quotes only the closing quote, escaped as the opening one is
// (`quote_size`), ends a value: a doubled quote or one escaped otherwise belongs to it
// ("\"\"\"a;b\"", "'\\'x'", `\"a\\\"b\"`). Without quotes only a line end, the text's end or, in a
// pair that follows a ";" or starts the text, a ";" that ends it (`ends_empty_value`) leave a value
// empty: a "#", "?", "&" or "," at its start belongs to it, and so does a ";" after "," or a blank
// ("a cache:6380,password=;x", "host=pg password=;x"). Whatever reads otherwise (a quote that never
// closes, text right after the closing one) is worth hiding. Looks at no more than the longest word
// that holds nothing of it, and past such a word, empty quotes or a ";" at the blanks and the name
// that follow them. Most values are told at their first character, which opens no quote and may
// start no word that holds nothing; kept out of line, as the pass over the text meets it at every
// pair.
[[gnu::noinline]] std::optional<Span> value_without_secret(std::string_view text, std::size_t at,
                                                           const PairPlace& place) {
    if (at == text.size() || (place.in_jdbc_query && text[at] == '&')) return Span{at, at};
    // A JDBC address's query holds no quotes: a quote there is the value's own.
    if (!place.in_jdbc_query) {
        if (const std::size_t opening = typographic_quote_size(text, at); opening > 0)
            return typographic_quoted_value_without_secret(text, at, opening, place);
        if (const std::size_t opening = quote_size(text, at); opening > 0)
            return quoted_value_without_secret(text, at, opening, place);
    }
    if ((place.after_semicolon && text[at] == ';' && ends_empty_value(text, at)) ||
        is_line_end(text[at])) {
        return Span{at, at};
    }
    if (!place.may_start_value_without_secret(text[at])) return std::nullopt;
    return word_without_secret(text, at, place);
}

// Where a value, or the text after its closing quote, that goes on at `from` ends: at a line end,
// the text's end, or where the pairs part: at the separator that parts them (";", "," or "&", and
// "&" after "?" or "#"); where blanks part them, at the blanks before the next pair's name and "="
// or a command line's next option (see `is_whole_value`); where a comment may end it, at the
// blanks before a "#" ("password: x  # rotated"; "pass#word" is a word of its own). Elsewhere a
// separator may be the value's own ("DB_PASSWORD=a;b" in an environment file), so the value runs
// to its line's end; in a YAML flow mapping, a "," or its closing "}" ends it too ("{password:
// x}"). A value in a query or after a "&" ends at a quote, "<", ">" or white space, which a query
// or a form would have encoded; in a JDBC address's query, which its driver takes as written, at
// white space only (`PairPlace::in_jdbc_query`). Blanks before that end are left out, but nothing
// before `from`.
std::size_t value_end(std::string_view text, std::size_t from, const PairPlace& place) {
    const char parted_by = place.parted_by == 0 && place.in_query ? '&' : place.parted_by;
    const bool comments = place.takes_comments();
    std::size_t end = from;
    while (end < text.size() && !is_line_end(text[end])) {
        if (place.ends_encoded(text, end)) break;
        if ((parted_by == ' ' || comments) && blank_size(text, end) > 0) {
            const std::size_t next = past_blanks(text, end);
            if (comments && next < text.size() && text[next] == '#') return end;
            if (parted_by == ' ' &&
                (next == text.size() || is_line_end(text[next]) || starts_pair(text, next) ||
                 option_name_start(text, next) != std::string_view::npos)) {
                return end;
            }
            end = next;
            continue;
        }
        if (parted_by != ' ' && parted_by != 0 && text[end] == parted_by) break;
        if (place.ends_flow_value(text, end)) break;
        ++end;
    }
    return blanks_start(text, end, from);
}

// Where a separator that parts a line's pairs stands, and which it is.
struct Separator {
    std::size_t at = 0;
    char mark = 0;
};

// The first separator at or after `from`, on its line, after which another pair's name and "="
// stand, blanks between allowed: ";", ",", "&" or blanks ("Password=p4ss;Server=db",
// "password=abc123xyz host=db"); none (its `mark` 0, at the line's end) where no such one stands.
// Reads the line from `from` once, and each name after a separator up to its "=" or what ends it;
// the tests it makes of each byte are compiled into it.
[[gnu::flatten]] Separator first_separator(std::string_view text, std::size_t from) {
    std::size_t i = from;
    while (i < text.size() && !is_line_end(text[i])) {
        if (blank_size(text, i) > 0) {
            const std::size_t next = past_blanks(text, i);
            if (next < text.size() && starts_pair(text, next)) return {i, ' '};
            i = next;
            continue;
        }
        if (is_pair_separator(text[i]) && starts_pair(text, past_blanks(text, i + 1))) {
            return {i, text[i]};
        }
        ++i;
    }
    return {i, 0};
}

// Where the values of one text's pairs stand, each read from its start to its end: the pairs are
// read from the left, and a value never starts inside the one found before it, so the searches for
// where each ends read the text a few times at most.
class PairValues {
  public:
    explicit PairValues(std::string_view text) : text_(text) {}

    // Where the value that starts at `at`, which is worth hiding, stands: inside its quotes where
    // the quoted text is the whole value, the end of the text, of a line, of an XML tag, of an
    // object or a list, or the pairs' separator right after the closing quote; else from its start
    // to its end (`value_end`) after its closing quote, or, where none closes it, after its
    // opening quote. A value in braces, as ODBC and JDBC write one ("{p;w}", a "}" in it
    // doubled), ends after its closing brace, and where the braces hold the whole value, it is
    // what they hold, as a server quotes it ("p;w"). A value in a JDBC address's query is taken
    // as written, from its start to its end, whatever it starts with. Never empty.
    Span at(std::size_t at, const PairPlace& place) {
        if (place.in_jdbc_query) return {at, value_end(text_, at + 1, place)};
        if (const std::size_t opening = typographic_quote_size(text_, at); opening > 0) {
            const std::size_t start = at + opening;
            const std::size_t close = closing_typographic_quote(at);
            if (close == std::string_view::npos) return {at, value_end(text_, start, place)};
            const std::size_t after = close + opening;
            const bool whole = ends_tag(text_, after) ||
                               (ends_quoted(text_, after) && is_whole_value(text_, after, place));
            if (whole && close > start) return {start, close};
            return {at, value_end(text_, after, place)};
        }
        if (const std::size_t opening = quote_size(text_, at); opening > 0) {
            const std::size_t start = at + opening;
            const std::size_t close = closing_quote(text_, start, text_[start - 1], opening - 1);
            if (close == std::string_view::npos) return {at, value_end(text_, start, place)};
            const std::size_t after = close + opening;
            const bool list_end =
                after < text_.size() && (text_[after] == '}' || text_[after] == ']');
            const bool whole =
                ends_tag(text_, after) ||
                (list_end ? ends_list(text_, after)
                          : ends_quoted(text_, after) && is_whole_value(text_, after, place));
            if (whole && close > start) return {start, close};
            return {at, value_end(text_, after, place)};
        }
        const std::size_t close = text_[at] == '{' ? closing_brace(at + 1) : std::string_view::npos;
        if (close == std::string_view::npos) return {at, value_end(text_, at + 1, place)};
        const std::size_t end = value_end(text_, close + 1, place);
        return end == close + 1 && close > at + 1 ? Span{at + 1, close} : Span{at, end};
    }

    // The separator that parts the pairs of a pair whose value starts at `at` where nothing before
    // it says (the pair starts its line, or follows neither a separator nor blanks): the first
    // after which another pair stands on the line (`first_separator`); else none, and the value
    // runs to its line's end ("Password=True Love 4ever", "DB_PASSWORD=a;b"). The pairs are read
    // from the left: a search is made again only past the separator the last one found.
    char separator_from(std::size_t at) {
        if (at < separator_from_ || at > separator_.at) {
            separator_ = first_separator(text_, at);
            separator_from_ = at;
        }
        return separator_.mark;
    }

  private:
    // Where the typographic quote that closes the one at `open` stands, on its line
    // (`typographic_closing_quote`). Where a search finds none, none stands for a later opening
    // of its kind before that line's end either, which is not searched again.
    std::size_t closing_typographic_quote(std::size_t open) {
        Span& none = is_double_typographic_quote(text_, open) ? no_double_close_ : no_single_close_;
        if (open >= none.first && open < none.second) return std::string_view::npos;
        const std::size_t close = typographic_closing_quote(text_, open, std::string_view::npos);
        if (close == std::string_view::npos) none = {open, end_of_line(text_, open)};
        return close;
    }

    // Where the "}" that closes a value in braces whose text starts at `from` stands
    // (`first_single`). Where a search finds none, none stands after any later start either: a
    // start follows a "{", so the "}" after it are paired as they are after the earlier start.
    std::size_t closing_brace(std::size_t from) {
        if (from >= no_brace_from_) return std::string_view::npos;
        const std::size_t close = first_single(text_, from, '}');
        if (close == std::string_view::npos) no_brace_from_ = from;
        return close;
    }

    std::string_view text_;
    std::size_t no_brace_from_ = std::string_view::npos;  // where a search found no "}"
    Span no_double_close_;  // from where to where a search found no closing ” (or “)
    Span no_single_close_;  // from where to where a search found no closing ’ (or ‘)
    std::size_t separator_from_ = std::string_view::npos;  // where the last separator search began
    Separator separator_;                                  // what it found
};

// Whether a pair's name may end right before the joiner at `at`: where a name's character, a
// quote, a blank or the last byte of a typographic quote or of a Unicode space stands there. Most
// joiners that follow no name are let go at the byte before them (":::", "a://").
bool may_end_name(std::string_view text, std::size_t at) {
    if (at == 0) return false;
    const char c = text[at - 1];
    return is_pair_name_char(c) || is_quote(c) ||
           is_ascii_white_space(static_cast<unsigned char>(c)) ||
           static_cast<unsigned char>(c) >= 0x80;
}

// The INI section or TOML table that a line stands in, the name of the last line before it, or
// of it, that opens one ("[Jwt]", "[tool.jwt]", blanks before the "[" allowed). Asked only where
// a lone key needs its section, and for lines further on each time: the lines are read once, from
// where the last question left them, and each section's name is judged once for all its keys.
class Sections {
  public:
    explicit Sections(std::string_view text) : text_(text) {}

    const ValueName& of_line(std::size_t line_start) {
        while (read_to_ <= line_start && read_to_ < text_.size()) {
            const std::size_t open = past_blanks(text_, read_to_);
            if (open < text_.size() && text_[open] == '[') {
                const std::size_t end = run_end(text_, open + 1, is_name_char);
                if (end < text_.size() && text_[end] == ']')
                    section_ = ValueName(text_.substr(open + 1, end - open - 1));
            }
            read_to_ = next_line_start(text_, end_of_line(text_, read_to_));
        }
        return section_;
    }

  private:
    std::string_view text_;
    std::size_t read_to_ = 0;  // the start of the first line not read yet
    ValueName section_;
};

// The characters the pass over a text stops at: a joiner ("=", ":"), a line end, a brace.
constexpr auto kPassMarks = byte_set("=:\r\n{}");

// Where the first of `kPassMarks` at or after `from` stands that the pass reads, a joiner after no
// name (":::", "===") passed over; the text's size where none does. Its own loop over the bytes
// between, which holds nothing of the pass in its registers.
[[gnu::always_inline]] inline std::size_t next_pass_mark(std::string_view text, std::size_t from) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    for (; from < size; ++from) {
        const char c = data[from];
        if (kPassMarks[static_cast<unsigned char>(c)] &&
            ((c != '=' && c != ':') || may_end_name(text, from)))
            break;
    }
    return from;
}

// The YAML flow mappings open on the line the pass reads, innermost last ("secretKeyRef: {name:
// db, key: password}"). A plain value under "key" alone in one (`value_without_secret`) is judged
// when the mapping closes or its line ends, as in a mapping written on its lines
// (`NameValueMembers::lone_key_place`): where no member named "name" or "value" stands beside it,
// as a key under the name whose value the mapping is (`is_key_under_lone_key`: "Jwt: {Key:
// super-secret-key-for-signing}"); beside one it says which key of a thing that member names, as
// Kubernetes takes a value from one, or names a setting in a list ("{key: region, value:
// westeurope}"), and holds nothing. Mappings nested deeper than `kDeepestFollowed` are counted,
// not followed, so what is kept does not grow with the text.
class FlowMappings {
  public:
    bool any_open() const { return depth_ > 0; }

    // A pair named `name` whose value starts at `at`: a mapping opened there is its value.
    void value_named(std::size_t at, std::string_view name) {
        named_at_ = at;
        name_ = name;
    }

    // A "{" at `at` opens a mapping.
    void open(std::size_t at) {
        if (depth_ < kDeepestFollowed)
            open_[depth_] = {.parent = at == named_at_ ? name_ : std::string_view()};
        ++depth_;
    }

    // A member of the innermost mapping, and where its value stands if it holds nothing.
    void read_member(std::string_view member, const std::optional<Span>& nothing) {
        if (depth_ == 0 || depth_ > kDeepestFollowed) return;
        Mapping& mapping = open_[depth_ - 1];
        if (is_key_alone(member)) {
            if (nothing) mapping.key = *nothing;
        } else if (equals_lower(member, "name") || equals_lower(member, "value")) {
            mapping.named = true;
        }
    }

    // A "}" closes the innermost mapping.
    void close(std::string_view text, Spans& found) {
        if (depth_ == 0) return;
        --depth_;
        if (depth_ >= kDeepestFollowed) return;
        const Mapping& mapping = open_[depth_];
        const auto [from, to] = mapping.key;
        if (!mapping.named && to > from &&
            is_key_under_lone_key(mapping.parent, text.substr(from, to - from))) {
            found.push_back(mapping.key);
        }
    }

    // A line end closes every mapping open on the line.
    void close_all(std::string_view text, Spans& found) {
        depth_ = std::min(depth_, kDeepestFollowed);
        while (depth_ > 0)
            close(text, found);
    }

  private:
    static constexpr std::size_t kDeepestFollowed = 8;
    struct Mapping {
        std::string_view parent;  // the name whose value it is; empty for none
        Span key;                 // where a plain value under "key" stands; empty for none
        bool named = false;       // a member named "name" or "value" stands in it
    };
    std::array<Mapping, kDeepestFollowed> open_{};
    std::size_t depth_ = 0;
    std::size_t named_at_ = std::string_view::npos;
    std::string_view name_;
};

}  // namespace

// Each joiner looks back over its own name and ahead over the longest word that holds nothing
// there; a joiner whose value is on the lines below looks ahead over the lines of its value, up
// to the first line that holds none, and takes its name's column from the start of its line,
// which the pass keeps as it goes (a line ends at a line feed or a carriage return), and where a
// comment follows it, its line's end, which the pass finds once a line. The separator of the
// first pair of a line is searched for past the last one found only (`PairValues::separator_from`).
// A secret value is read to its end, and a joiner inside it is part of it, not a pair of its own.
// So no stretch of the text is read more than a few times.
void find_secret_pairs(std::string_view text, Spans& found) {
    // A text without a joiner holds no pair: a JSON document's strings are mostly words and names.
    if (text.find('=') == std::string_view::npos && text.find(':') == std::string_view::npos)
        return;
    PairValues values(text);
    // Whether a pair's name names a secret ("code" too before "=").
    NameVerdicts<names_secret_read_either_way<is_secret_parameter_name>> parameter_verdicts;
    NameVerdicts<names_secret_read_either_way<names_secret>> name_verdicts;
    std::size_t line_start = 0;
    std::size_t line_end = 0;         // where the line of the last YAML name read ends
    std::size_t last_secret_end = 0;  // where the last secret value found ends
    FlowMappings flows;               // the braces opened and not closed on the line
    // Where the last secret value that only a name's reading in its letters found ends: a joiner
    // inside it is read as its name's characters in ASCII read it, and so are the values they find.
    std::size_t letters_secret_end = 0;
    Sections sections(text);
    JdbcAddresses jdbc(text);
    ValueName name_before_key;  // "Jwt" of "Jwt:Key = ...", which a lone key's place points at
    for (std::size_t i = next_pass_mark(text, 0); i < text.size();
         i = next_pass_mark(text, i + 1)) {
        const char joiner = text[i];
        if (joiner != '=' && joiner != ':') {
            if (is_line_end(joiner)) {
                line_start = i + 1;
                flows.close_all(text, found);
            } else if (joiner == '{') {
                flows.open(i);
            } else {
                flows.close(text, found);
            }
            continue;
        }
        // A joiner here follows what may end a name (`next_pass_mark`).
        if (i < last_secret_end) continue;
        std::size_t end = blanks_start(text, i);
        const bool quoted = end > 0 && is_quote(text[end - 1]);
        if (quoted) {
            --end;
            while (end > 0 && text[end - 1] == '\\')
                --end;
        } else {
            end -= typographic_quote_size_before(text, end);
        }
        std::size_t start = end;
        while (start > 0 && is_pair_name_char(text[start - 1]))
            --start;
        if (start == end || (joiner == ':' && is_address_part(text, start, i, quoted))) continue;
        const std::string_view name = text.substr(start, end - start);
        const std::size_t before = blanks_start(text, start);
        PairPlace place{
            .after_semicolon = before == 0 || text[before - 1] == ';',
            .takes_plain_values = takes_plain_values(name),
            .name = name,
            .in_query = before > 0 && (text[before - 1] == '?' || text[before - 1] == '#'),
            .in_flow = joiner == ':' && flows.any_open()};
        // "key" alone takes plain values: most names are let go before they are read as it.
        const bool key_alone = place.takes_plain_values && is_key_alone(name);
        place.plain_words_run_to_next_pair =
            place.takes_plain_values && (joiner == ':' || !key_alone);
        // A YAML or JSON5 mapping's "key:" is judged by the reader of mappings, which knows the
        // members beside it (name_value_lists.hpp); in a flow mapping, when it closes
        // (`FlowMappings`).
        if (joiner == '=' && key_alone) {
            const std::size_t first = past_blanks(text, line_start);
            const std::size_t name_start = start - (start > 0 && is_quote(text[start - 1]) ? 1 : 0);
            std::size_t prefix = start;
            if (start > 0 && text[start - 1] == ':') {
                prefix = start - 1;
                while (prefix > first && is_pair_name_char(text[prefix - 1]))
                    --prefix;
            }
            place.lone_key = name_start == first || (prefix == first && prefix < start - 1);
            if (prefix < start) {
                name_before_key = ValueName(text.substr(prefix, start - 1 - prefix));
                place.parent = &name_before_key;
            } else {
                place.parent = &sections.of_line(line_start);
            }
        }
        // "&amp;", as HTML writes an address's "&", parts the pairs as "&" does.
        if (before > 0 && is_pair_separator(text[before - 1]))
            place.parted_by = text.substr(0, before).ends_with("&amp;") ? '&' : text[before - 1];
        else if (joiner == '=' && before > 0 && before < start && !is_line_end(text[before - 1]))
            place.parted_by = ' ';
        place.in_jdbc_query =
            joiner == '=' && (place.in_query || place.parted_by == '&') && jdbc.hold(start);
        // Go's ":=" and PHP's or Ruby's "=>" join as one after a blank, or between quotes
        // ("client_token := \"...\"", "'secret_key' => '...'", "'secret_key'=>'...'");
        // "password=>x" and "Pwd=> x" hold ">x" and "> x".
        const bool two_byte_joiner =
            i + 1 < text.size() &&
            ((joiner == ':' && text[i + 1] == '=') || (joiner == '=' && text[i + 1] == '>')) &&
            (blank_size_before(text, i) > 0 ||
             (is_quote(text[i - 1]) && i + 2 < text.size() && is_quote(text[i + 2])));
        const std::size_t joiner_end = i + (two_byte_joiner ? 2 : 1);
        const std::size_t value = past_blanks(text, joiner_end);
        if (joiner == ':' && value < text.size() && text[value] == '{')
            flows.value_named(value, name);
        // The name is read in a name's characters in ASCII, which say where the pair stands. Where
        // letters past ASCII stand before them ("HASŁO" of "x;HASŁO=...", whose ASCII reading is
        // "O"), it is judged with them too, outside a value that only they found: either reading
        // that names a secret makes the value one.
        std::string_view judged = name;
        if (start >= 2 && starts_name_letter(text, start - 2) && i >= letters_secret_end) {
            const std::size_t letters = pair_name_start_in_letters(text, start);
            judged = text.substr(letters, end - letters);
        }
        // Whether the name names a secret, asked where it decides: most pairs hold a value that is
        // nothing (a flag) and are let go before their name is read.
        const auto names_a_secret = [&] {
            return joiner == '=' ? parameter_verdicts(judged) : name_verdicts(judged);
        };
        // A key in hex that stands whole ("PartnerValue=ec37...", "value: 'ec37...'"), its quotes
        // left out, or each of a list of them ("partners: [ec37..., 9f86...]"): under any other
        // name, the value holds no more; under a secret name, its value is read on as such, which
        // a list on the lines below its "[" is not ("keys = [\n  \"ec37...\",\n]"). Most values
        // are let go at their first characters, before the name is read.
        if (may_hold_hex_keys_alone(text, value)) {
            if (const std::size_t keys_end =
                    find_hex_keys_alone(ValueName(name), text, value, found);
                keys_end > value && !names_a_secret()) {
                last_secret_end = keys_end;
                continue;
            }
        }
        // A pair that nothing before parts from the one before: the separator after it says,
        // which is searched for under a secret name only.
        if (joiner == '=' && place.parted_by == 0 && !place.in_query) {
            if (!names_a_secret()) continue;
            place.parted_by = values.separator_from(value);
        }
        const auto below = joiner == ':' ? value_below_name(text, joiner_end, value) : std::nullopt;
        Span secret{};
        if (below && names_a_secret()) {
            // The name's column, with its quote if it has one.
            std::size_t column = start - line_start;
            if (column > 0 && is_quote(text[start - 1])) --column;
            if (line_end <= i) line_end = end_of_line(text, i);
            secret = value_below(text, line_end, column, *below);
        }
        // A "#" right after the ":" that no value below follows starts the value, as an INI
        // file's value may ("password: #abc"); so does one right after a "=".
        const bool read_on_line = !below || (!below->block && secret.second == secret.first &&
                                             value < text.size() && text[value] == '#');
        // A sentence after an error code and ": " is its message, not a credential
        // ("MalformedToken: The credentials contained in ... format."), and so is a list of where
        // secrets go after a name that is a word of a sentence ("... the following authorization
        // signature: aeg-sas-token, aeg-sas-key."). A secret name that stands as a setting's, first
        // on its line or after a separator, keeps its whole value, whatever it reads as
        // ("DB_PASSWORD: Blue-Sky, Red-Token."), and so does a pair after "=" ("password: Correct
        // horse battery staple."). Either starts with a letter, which is looked at first.
        const auto message = [&] {
            const bool in_sentence =
                before < start && before > line_start && is_letter(text[before - 1]);
            return joiner == ':' && value > joiner_end && value < text.size() &&
                   is_letter(text[value]) &&
                   ((is_prose_at(text, value) && is_error_code(name)) ||
                    (in_sentence && is_secret_names_list_at(text, value)));
        };
        const std::optional<Span> nothing =
            read_on_line ? value_without_secret(text, value, place) : std::nullopt;
        if (place.in_flow) flows.read_member(name, nothing);
        if (read_on_line && !nothing && names_a_secret() && !message())
            secret = values.at(value, place);
        if (secret.second > secret.first) {
            if (!is_placeholder_in(text, secret)) found.push_back(secret);
            const bool named_in_letters_alone =
                judged.size() > name.size() &&
                !(joiner == '=' ? is_secret_parameter_name(name) : names_secret(name));
            (named_in_letters_alone ? letters_secret_end : last_secret_end) = secret.second;
        }
    }
    flows.close_all(text, found);
}

}  // namespace zolm::features::secret_forms
