#include "features/secrets/forms/blank_parted_pairs.hpp"

#include <algorithm>
#include <cstdint>

#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/names.hpp"
#include "features/secrets/forms/prose.hpp"
#include "features/secrets/forms/public_values.hpp"
#include "features/secrets/forms/secret_rules.hpp"
#include "features/secrets/forms/value_name.hpp"

namespace zolm::features::secret_forms {

namespace {

// Redis's directives that a password follows: the server's own, and the one it gives its master.
constexpr std::string_view kPasswordDirectives[] = {"requirepass", "masterauth"};

// The longest name of a line of a name and a value.
constexpr std::size_t kLongestName = 128;

// netrc's keywords, each with whether a value follows it.
struct NetrcKeyword {
    std::string_view word;
    bool takes_value;
};
constexpr NetrcKeyword kNetrcKeywords[] = {
    {"machine", true}, {"default", false}, {"login", true}, {"password", true}, {"account", true},
};

const NetrcKeyword* netrc_keyword(std::string_view word) {
    const auto* keyword = std::find_if(std::begin(kNetrcKeywords), std::end(kNetrcKeywords),
                                       [word](const NetrcKeyword& k) { return k.word == word; });
    return keyword == std::end(kNetrcKeywords) ? nullptr : keyword;
}

// Whether a value is itself made of pairs, whose secrets the pairs' reader finds each alone: a "="
// with more after it ("sr=orders&sig=...&se=1", "Server=db;Password=..."; not base64's "==" at
// the end).
bool holds_pairs(std::string_view value) {
    const std::size_t joiner = value.find('=');
    return joiner != std::string_view::npos &&
           value.find_first_not_of('=', joiner) != std::string_view::npos;
}

// The words of one line, read one at a time.
class LineWords {
  public:
    LineWords(std::string_view text, const Line& line)
        : text_(text), at_(line.text), end_(line.end) {}

    // The next word; empty at the line's end.
    std::string_view next() {
        const std::size_t from = at_;
        at_ = std::min(word_end(text_, at_), end_);
        const std::string_view word = text_.substr(from, at_ - from);
        at_ = past_blanks(text_, at_);
        return word;
    }
    bool at_end() const { return at_ >= end_; }

  private:
    std::string_view text_;
    std::size_t at_;
    std::size_t end_;
};

// Whether a line of a first word and a value reads as prose or holds pairs, where the first word
// is no password directive: both words as prose writes them ("password expired"), a value made
// of pairs, which the pairs' reader reads, or a joiner alone, a pair with nothing after it
// ("PASSWORD  =  ").
bool reads_as_other_than_pair(std::string_view name, std::string_view value) {
    return !is_password_directive(name) &&
           ((is_written_word(name) && is_written_word(value)) || holds_pairs(value) ||
            value == "=" || value == ":" || value == ":=" || value == "=>");
}

// Reads a line as netrc's, where it is one, and finds its passwords: true where it is.
bool read_netrc_line(std::string_view text, const Line& line, bool in_entry, Spans& found) {
    LineWords words(text, line);
    const std::string_view first = words.next();
    if (!in_entry && first != "machine" && first != "default") return false;
    const NetrcKeyword* keyword = netrc_keyword(first);
    if (keyword == nullptr) return false;
    Spans passwords;
    for (;;) {
        if (keyword->takes_value) {
            const std::string_view value = words.next();
            if (value.empty()) return false;
            if (keyword->word == "password" && !is_placeholder(value))
                passwords.push_back(place_in(text, value));
        }
        if (words.at_end()) break;
        keyword = netrc_keyword(words.next());
        if (keyword == nullptr) return false;
    }
    found.insert(found.end(), passwords.begin(), passwords.end());
    return true;
}

// The places of the 8 at `at` (past the text's first) where a blank may start right after a name's
// character, each as its high bit: " ", "\t" to "\f" or a byte past ASCII (where a Unicode space
// starts) after a byte from "-" to "z" but ":" to "@" (a name's characters, and a few others that
// seldom stand before a blank). Some of them hold none; none is left out.
std::uint64_t places_of_blanks_after_names(std::string_view text, std::size_t at) {
    const std::uint64_t blanks = bytes_equal_to(text, at, ' ') |
                                 bytes_between(text, at, '\t', '\f') | bytes_past_ascii(text, at);
    if (blanks == 0) return 0;
    const std::size_t before = at - 1;
    return blanks & bytes_between(text, before, '-', 'z') & ~bytes_between(text, before, ':', '@');
}

// The first place at or after `from` where a blank starts right after a name's character; the
// text's size where none does. Eight places are looked at once, since most of a text's blanks
// stand in indentation or after punctuation, and many texts hold none.
std::size_t next_blank_after_name(std::string_view text, std::size_t from) {
    return find_place(
        text, std::max<std::size_t>(from, 1),
        [text](std::size_t at) { return places_of_blanks_after_names(text, at); },
        [text](std::size_t at) { return blank_size(text, at) > 0 && is_name_char(text[at - 1]); });
}

// Where the name that ends at `end` starts (`name_run_start`: letters past ASCII in it too,
// "hasło"), looked at no further back than one character past the longest name.
std::size_t line_name_start(std::string_view text, std::size_t end) {
    return name_run_start(text, end, end > kLongestName + 1 ? end - kLongestName - 1 : 0);
}

}  // namespace

bool is_password_directive(std::string_view name) {
    return std::find(std::begin(kPasswordDirectives), std::end(kPasswordDirectives), name) !=
           std::end(kPasswordDirectives);
}

void find_blank_parted_pairs(std::string_view text, Spans& found) {
    LineWalk lines(text);
    std::size_t netrc_end = std::string_view::npos;  // where the last line read as netrc's ends
    // Each line is read from its first blank after a name, and left at once for the next.
    for (std::size_t from = 0;;) {
        const std::size_t blank = next_blank_after_name(text, from);
        if (blank == text.size()) return;
        // Both start with a name, then a blank: the name of a line's first word. Where the blank
        // ends no such name, it stands after the line's first word, as every blank after it on
        // its line does.
        const std::size_t name_start = line_name_start(text, blank);
        const std::size_t line_start = blanks_start(text, name_start);
        if (blank - name_start > kLongestName ||
            (line_start > 0 && !is_line_end(text[line_start - 1]))) {
            from = end_of_line(text, blank) + 1;
            continue;
        }
        const Line line = lines.line_at(line_start);
        // netrc's entry goes on where only blank lines part this line from its last.
        const bool in_netrc_entry =
            netrc_end != std::string_view::npos && past_white_space(text, netrc_end) == line.text;
        netrc_end = std::string_view::npos;
        const std::string_view name = text.substr(name_start, blank - name_start);
        if (netrc_keyword(name) != nullptr && read_netrc_line(text, line, in_netrc_entry, found)) {
            netrc_end = line.end;
        } else {
            // Under any other name, a value after a name that starts with a letter; the line's
            // words are read only where one may stand ("-----BEGIN PRIVATE KEY-----" is let go at
            // its first character).
            const ValueName judged(name);
            const bool secret_name = is_password_directive(name) || judged.names_secret();
            if (secret_name || is_letter(name.front())) {
                LineWords words(text, line);
                words.next();
                const std::string_view value = words.next();
                if (words.at_end() && !value.empty() &&
                    (secret_name ? !reads_as_other_than_pair(name, value) &&
                                       judge_entry(judged, Stands::FirstWord, value)
                                 : static_cast<bool>(judge_entry(judged, Stands::Own, value))))
                    found.push_back(place_in(text, value));
            }
        }
        from = line.end + 1;
    }
}

}  // namespace zolm::features::secret_forms
