#include "features/secrets/forms/command_flags.hpp"

#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/names.hpp"

namespace zolm::features::secret_forms {

namespace {

// Where the value that starts at `at` stands: inside its quotes when it starts with one that
// closes on its line ("'p ss'"), else up to the next white space.
Span value_place(std::string_view text, std::size_t at) {
    const char quote = text[at];
    if (is_quote(quote)) {
        const std::size_t close =
            run_end(text, at + 1, [quote](char c) { return c != quote && !is_line_end(c); });
        if (close < text.size() && text[close] == quote) return {at + 1, close};
    }
    return {at, word_end(text, at)};
}

// The value of the flag whose "-" starts at `at`, where the flag is under a secret name and its
// value is worth hiding; none (an empty span) elsewhere.
Span flag_secret(std::string_view text, std::size_t at) {
    const std::size_t name = option_name_start(text, at);
    if (name == std::string_view::npos) return {};
    const std::size_t name_end = run_end(text, name, is_name_char);
    std::size_t value = name_end;
    if (value < text.size() && text[value] == '=')
        ++value;
    else if (blank_size(text, value) > 0)
        value = past_blanks(text, value);
    else
        return {};
    if (value == text.size() || is_white_space_at(text, value) || text[value] == '-') return {};
    std::size_t value_end = value;
    while (value_end < text.size() && !is_white_space_at(text, value_end) &&
           value_end - value <= kLongestPlainName) {
        ++value_end;
    }
    const std::string_view word = without_quotes(text.substr(value, value_end - value));
    const std::string_view flag = text.substr(name, name_end - name);
    if (!is_value_text_worth_hiding(flag, word) || !names_secret(flag)) return {};
    return value_place(text, value);
}

}  // namespace

void find_secret_command_flags(std::string_view text, Spans& found) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!starts_word(text, i)) continue;
        if (const Span value = flag_secret(text, i); value.second > value.first)
            found.push_back(value);
    }
}

}  // namespace zolm::features::secret_forms
