#include "features/secrets/forms/percent_encoded.hpp"

#include <bit>

#include "base/text.hpp"
#include "features/secrets/forms/chars.hpp"

namespace zolm::features::secret_forms {

namespace {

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
    std::string& decoded = decoded_.text();
    std::string& blanked = blanked_.text();
    blanked.assign(text);
    decoded.reserve(text.size());
    blocks_.resize(text.size() / 64 + 1);
    read_percent_decoded(text, true, [&](char byte, std::size_t at, std::size_t taken) {
        if (taken > 1) {
            blocks_[decoded.size() / 64].escapes |= std::uint64_t{1} << (decoded.size() % 64);
            blanked[at + 1] = '%';
            blanked[at + 2] = '%';
        }
        decoded.push_back(byte);
    });
    blocks_.resize(decoded.size() / 64 + 1);
    std::size_t escapes = 0;
    for (Block& block : blocks_) {
        block.escapes_before = escapes;
        escapes += static_cast<std::size_t>(std::popcount(block.escapes));
    }
}

std::size_t PercentDecoded::written(std::size_t at) const {
    const Block& block = blocks_[at / 64];
    const std::uint64_t before = block.escapes & ((std::uint64_t{1} << (at % 64)) - 1);
    return at + 2 * (block.escapes_before + static_cast<std::size_t>(std::popcount(before)));
}

}  // namespace zolm::features::secret_forms
