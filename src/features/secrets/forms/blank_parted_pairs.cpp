#include "features/secrets/forms/blank_parted_pairs.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/names.hpp"

namespace zolm::features::secret_forms {

namespace {

// Redis's directives that a password follows: the server's own, and the one it gives its master.
constexpr std::string_view kPasswordDirectives[] = {"requirepass", "masterauth"};

// The longest name of a line of a name and a value.
constexpr std::size_t kLongestName = 128;

bool is_password_directive(std::string_view name) {
    return std::find(std::begin(kPasswordDirectives), std::end(kPasswordDirectives), name) !=
           std::end(kPasswordDirectives);
}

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

// Whether a word reads as one of prose: letters alone, in one case or capitalised ("expired",
// "Santa", "PASSWORD").
bool reads_as_word(std::string_view word) {
    if (word.empty() || !std::all_of(word.begin(), word.end(), is_letter)) return false;
    const std::string_view rest = word.substr(1);
    return std::all_of(rest.begin(), rest.end(), is_lower) ||
           std::all_of(word.begin(), word.end(), is_upper);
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

// Whether a line of the name, a secret name or a password directive, and the value holds a secret.
bool pair_secret(std::string_view name, std::string_view value) {
    const bool directive = is_password_directive(name);
    if (!directive && ((reads_as_word(name) && reads_as_word(value)) || holds_pairs(value)))
        return false;
    return is_value_text_worth_hiding(name, value);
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
            if (keyword->word == "password") passwords.push_back(place_in(text, value));
        }
        if (words.at_end()) break;
        keyword = netrc_keyword(words.next());
        if (keyword == nullptr) return false;
    }
    found.insert(found.end(), passwords.begin(), passwords.end());
    return true;
}

// The places that may hold a blank right after a word, in order: a blank, or a byte that may
// start a Unicode space, after a byte that is no ASCII white space. Eight places are tried at once,
// since most of a text's blanks stand in indentation, and many lines hold none.
class BlanksAfterWords {
  public:
    explicit BlanksAfterWords(std::string_view text) : text_(text) {}

    // The first such place at or after `from`, at or after the last one asked for; the text's
    // size where none stands.
    std::size_t next(std::size_t from) {
        for (;;) {
            for (; places_ != 0; places_ &= places_ - 1) {
                const std::size_t place =
                    block_ + static_cast<std::size_t>(std::countr_zero(places_)) / 8;
                if (place >= from) {
                    places_ &= places_ - 1;
                    return place;
                }
            }
            block_ = std::max(block_ + 8, from);
            if (block_ + 8 > text_.size()) break;
            places_ = places_in_block();
        }
        // The last places, fewer than eight, one at a time.
        for (std::size_t at = std::max<std::size_t>(from, 1); at < text_.size(); ++at) {
            if (blank_size(text_, at) > 0 && !is_white_space_at(text_, at - 1)) return at;
        }
        return text_.size();
    }

  private:
    std::uint64_t places_in_block() const {
        const std::uint64_t blanks =
            bytes_equal_to(text_, block_, ' ') | bytes_equal_to(text_, block_, '\t') |
            bytes_equal_to(text_, block_, '\v') | bytes_equal_to(text_, block_, '\f') |
            bytes_equal_to(text_, block_, '\xC2') | bytes_equal_to(text_, block_, '\xE1') |
            bytes_equal_to(text_, block_, '\xE2') | bytes_equal_to(text_, block_, '\xE3');
        if (blanks == 0) return 0;
        const std::size_t before = block_ - 1;
        return blanks &
               ~(bytes_equal_to(text_, before, ' ') | bytes_equal_to(text_, before, '\t') |
                 bytes_equal_to(text_, before, '\n') | bytes_equal_to(text_, before, '\v') |
                 bytes_equal_to(text_, before, '\f') | bytes_equal_to(text_, before, '\r'));
    }

    std::string_view text_;
    std::size_t block_ = 1 - 8;  // where the eight places looked at last start; a blank at the
                                 // text's start follows none
    std::uint64_t places_ = 0;   // the places of that block not yet given, each as its high bit
};

// Where the run of a name's characters that ends at `end` starts, looked at no further back than
// one character past the longest name.
std::size_t name_run_start(std::string_view text, std::size_t end) {
    const std::size_t stop = end > kLongestName + 1 ? end - kLongestName - 1 : 0;
    std::size_t at = end;
    while (at > stop && is_name_char(text[at - 1]))
        --at;
    return at;
}

}  // namespace

void find_blank_parted_pairs(std::string_view text, Spans& found) {
    LineWalk lines(text);
    std::size_t netrc_end = std::string_view::npos;  // where the last line read as netrc's ends
    BlanksAfterWords blanks(text);
    for (std::size_t blank = blanks.next(0); blank < text.size(); blank = blanks.next(blank + 1)) {
        // Both start with a name, then a blank: the name of a line's first word.
        const std::size_t name_start = name_run_start(text, blank);
        if (name_start == blank || blank - name_start > kLongestName ||
            blank_size(text, blank) == 0)
            continue;
        const std::size_t line_start = blanks_start(text, name_start);
        if (line_start > 0 && !is_line_end(text[line_start - 1])) continue;
        const Line line = lines.line_at(line_start);
        // netrc's entry goes on where only blank lines part this line from its last.
        const bool in_netrc_entry =
            netrc_end != std::string_view::npos && past_white_space(text, netrc_end) == line.text;
        netrc_end = std::string_view::npos;
        const std::string_view name = text.substr(name_start, blank - name_start);
        if (netrc_keyword(name) != nullptr && read_netrc_line(text, line, in_netrc_entry, found)) {
            netrc_end = line.end;
        } else if (is_password_directive(name) || names_secret(name)) {
            LineWords words(text, line);
            words.next();
            const std::string_view value = words.next();
            if (words.at_end() && !value.empty() && pair_secret(name, value))
                found.push_back(place_in(text, value));
        }
        blank = line.end;
    }
}

}  // namespace zolm::features::secret_forms
