#include "features/secrets/forms/prose.hpp"

#include <algorithm>
#include <cstddef>

#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/names.hpp"

namespace zolm::features::secret_forms {

namespace {

// The most of a text `is_prose_at` reads: a sentence longer than that is not told from a value.
constexpr std::size_t kLongestProse = 240;

// The words of failure that an error code holds, in small letters.
constexpr std::string_view kFailureWords[] = {
    "bad",     "denied",    "error",        "expired",      "failed",    "failure",     "forbidden",
    "illegal", "incorrect", "insufficient", "invalid",      "malformed", "mismatch",    "missing",
    "not",     "rejected",  "revoked",      "unauthorized", "unknown",   "unsupported", "wrong"};

bool is_failure_word(std::string_view word) {
    return std::any_of(std::begin(kFailureWords), std::end(kFailureWords),
                       [&](std::string_view failure) { return equals_lower(word, failure); });
}

// Whether the "." at `at` ends a sentence: the text's end, a blank or a line end follows it.
bool ends_sentence(std::string_view text, std::size_t at) {
    return text[at] == '.' && (at + 1 == text.size() || is_white_space_at(text, at + 1));
}

}  // namespace

bool is_written_word(std::string_view word) {
    if (word.empty() || !std::all_of(word.begin(), word.end(), is_letter)) return false;
    const bool rest_small = std::all_of(word.begin() + 1, word.end(), is_lower);
    return rest_small || std::all_of(word.begin(), word.end(), is_upper);
}

bool is_error_code(std::string_view name) {
    std::size_t words = 0;
    bool failure = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        const bool ends = i == name.size() || !is_letter_or_digit(name[i]) ||
                          (i > start && starts_name_part(name, i));
        if (!ends) continue;
        if (i > start) {
            ++words;
            failure |= is_failure_word(name.substr(start, i - start));
        }
        if (i == name.size()) break;
        start = is_letter_or_digit(name[i]) ? i : i + 1;
    }
    return words >= 2 && failure;
}

bool is_prose_at(std::string_view text, std::size_t at) {
    std::size_t words = 0;
    std::size_t small_words = 0;
    for (std::size_t i = at; i < text.size() && i - at <= kLongestProse;) {
        const std::size_t end = run_end(text, i, is_letter);
        const std::string_view word = text.substr(i, end - i);
        if (!is_written_word(word)) return false;
        ++words;
        if (word.size() >= 3 && is_lower(word[0])) ++small_words;
        if (end == text.size()) return false;
        if (text[end] == '.') return ends_sentence(text, end) && words >= 3 && small_words >= 2;
        i = text[end] == ',' ? end + 1 : end;
        if (i == text.size() || text[i] != ' ') return false;
        ++i;
    }
    return false;
}

bool is_secret_names_list_at(std::string_view text, std::size_t at) {
    std::size_t names = 0;
    bool names_secret = false;
    for (std::size_t i = at; i < text.size() && i - at <= kLongestProse;) {
        const std::size_t end = run_end(text, i, is_token_word_char);
        const std::string_view name = text.substr(i, end - i);
        if (!is_plain_name(name)) return false;
        ++names;
        names_secret = names_secret || has_secret_name(name);
        if (end == text.size()) return false;
        if (text[end] == '.') return ends_sentence(text, end) && names >= 2 && names_secret;
        if (text.substr(end, 2) != ", ") return false;
        i = end + 2;
    }
    return false;
}
}  // namespace zolm::features::secret_forms
