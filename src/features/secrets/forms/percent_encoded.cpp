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

// Whether the text holds a percent escape. Most texts hold no "%": one search tells. Past a "%",
// a second hex digit missing rules out two places at once, and the next "%" is searched for
// where none stands ("%%%" is passed two by two, "100% sure" at once).
bool holds_escape(std::string_view text) {
    for (std::size_t at = text.find('%'); at != std::string_view::npos && at + 2 < text.size();) {
        if (!is_hex_digit(text[at + 2]))
            at += 2;
        else if (!is_hex_digit(text[at + 1]))
            at += 1;
        else
            return true;
        if (text[at] != '%') at = text.find('%', at);
    }
    return false;
}

}  // namespace

PercentDecoded::PercentDecoded(std::string_view text) {
    if (!holds_escape(text)) return;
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
