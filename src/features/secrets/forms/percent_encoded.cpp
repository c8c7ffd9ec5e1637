#include "features/secrets/forms/percent_encoded.hpp"

#include "base/text.hpp"
#include "features/secrets/forms/chars.hpp"

namespace zolm::features::secret_forms {

namespace {

// Whether a percent escape ("%" and two hex digits) stands at `at`.
bool escape_at(std::string_view text, std::size_t at) {
    return text[at] == '%' && at + 2 < text.size() && is_hex_digit(text[at + 1]) &&
           is_hex_digit(text[at + 2]);
}

}  // namespace

PercentDecoded::PercentDecoded(std::string_view text) {
    // Most texts hold no "%": one search tells. Past the first, each character is looked at once.
    std::size_t first = text.find('%');
    if (first == std::string_view::npos) return;
    while (first < text.size() && !escape_at(text, first))
        ++first;
    if (first == text.size()) return;
    escapes_ = true;
    blanked_ = text;
    decoded_.reserve(text.size());
    from_.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        from_.push_back(i);
        if (escape_at(text, i)) {
            decoded_.push_back(static_cast<char>(hex_digit_value(text[i + 1]) * 16 +
                                                 hex_digit_value(text[i + 2])));
            blanked_[i + 1] = '%';
            blanked_[i + 2] = '%';
            i += 2;
        } else {
            decoded_.push_back(text[i] == '+' ? ' ' : text[i]);
        }
    }
    from_.push_back(text.size());
}

}  // namespace zolm::features::secret_forms
