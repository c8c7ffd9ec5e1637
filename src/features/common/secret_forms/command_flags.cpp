#include "features/common/secret_forms/command_flags.hpp"

#include "features/common/secret_forms/chars.hpp"
#include "features/common/secret_forms/names.hpp"

namespace zolm::features::secret_forms {

namespace {

// A flag's name: letters, digits, "_", "-" and ".".
bool is_flag_name_char(char c) {
    return is_letter_or_digit(c) || c == '_' || c == '-' || c == '.';
}

// Whether the flag whose "-" starts at `at` is under a secret name and holds a value.
bool flag_holds_secret(std::string_view text, std::size_t at) {
    const std::size_t name = option_name_start(text, at);
    if (name == std::string_view::npos) return false;
    const std::size_t name_end = run_end(text, name, is_flag_name_char);
    std::size_t value = name_end;
    if (value < text.size() && text[value] == '=')
        ++value;
    else if (blank_size(text, value) > 0)
        value = past_blanks(text, value);
    else
        return false;
    if (value == text.size() || is_white_space_at(text, value) || text[value] == '-') return false;
    std::size_t value_end = value;
    while (value_end < text.size() && !is_white_space_at(text, value_end) &&
           value_end - value <= kLongestPlainName) {
        ++value_end;
    }
    std::string_view word = text.substr(value, value_end - value);
    if (word.size() >= 2 && is_quote(word.front()) && word.back() == word.front())
        word = word.substr(1, word.size() - 2);
    const std::string_view flag = text.substr(name, name_end - name);
    return holds_something(flag, word) && is_secret_member_name(flag);
}

}  // namespace

bool has_secret_command_flag(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (starts_word(text, i) && flag_holds_secret(text, i)) return true;
    }
    return false;
}

}  // namespace zolm::features::secret_forms
