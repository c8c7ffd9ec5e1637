#include "features/secrets/forms/blank_parted_pairs.hpp"

#include <algorithm>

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

}  // namespace

void find_blank_parted_pairs(std::string_view text, Spans& found) {
    LineWalk lines(text);
    bool in_netrc_entry = false;  // the line before that is not blank is netrc's
    for (std::size_t at = 0; at < text.size();) {
        const Line line = lines.line_at(at);
        at = next_line_start(text, line.end);
        if (line.blank()) continue;
        // Both start with a name, then a blank.
        const std::size_t longest = std::min(line.end, line.text + kLongestName + 1);
        const std::size_t name_end = run_end(text.substr(0, longest), line.text, is_name_char);
        if (name_end == line.text || name_end == longest || blank_size(text, name_end) == 0) {
            in_netrc_entry = false;
            continue;
        }
        const std::string_view name = text.substr(line.text, name_end - line.text);
        if (netrc_keyword(name) != nullptr && read_netrc_line(text, line, in_netrc_entry, found)) {
            in_netrc_entry = true;
            continue;
        }
        in_netrc_entry = false;
        if (!is_password_directive(name) && !names_secret(name)) continue;
        LineWords words(text, line);
        words.next();
        const std::string_view value = words.next();
        if (words.at_end() && !value.empty() && pair_secret(name, value))
            found.push_back(place_in(text, value));
    }
}

}  // namespace zolm::features::secret_forms
