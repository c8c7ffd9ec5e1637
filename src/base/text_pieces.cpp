#include "base/text_pieces.hpp"

#include <algorithm>
#include <bit>
#include <utility>

namespace zolm {

namespace {

// About 32 bits a byte of text: with two bits set for each of its runs of three and four bytes,
// a run found nowhere is taken for one that stands somewhere about once in seventy.
constexpr std::size_t kHashedBitsPerByte = 32;

// A run of three or four bytes as a number, its length in the high half.
std::uint64_t piece_key(std::uint32_t last_bytes, std::size_t length) {
    const std::uint32_t bytes = length == 3 ? last_bytes & 0xFFFFFF : last_bytes;
    return (std::uint64_t{length} << 32) | bytes;
}

// Two places in the table for a piece, each from the high bits of a product (a multiplicative
// hash), which depend on all of the key's bits.
std::pair<std::size_t, std::size_t> places(std::uint64_t key, std::size_t mask) {
    const auto first = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32);
    const auto second = static_cast<std::size_t>((key * 0xC2B2AE3D27D4EB4FULL) >> 32);
    return {first & mask, second & mask};
}

void set_bit(std::vector<std::uint64_t>& bits, std::size_t at) {
    bits[at / 64] |= std::uint64_t{1} << (at % 64);
}

bool has_bit(const std::vector<std::uint64_t>& bits, std::size_t at) {
    return (bits[at / 64] >> (at % 64)) & 1;
}

}  // namespace

TextPieces::TextPieces(std::size_t bytes)
    : pairs_(std::size_t{1} << 10),
      hashed_(std::bit_ceil(std::max<std::size_t>(bytes * kHashedBitsPerByte, 64)) / 64),
      hashed_mask_(hashed_.size() * 64 - 1) {}

void TextPieces::add(std::string_view text) {
    longest_text_ = std::max(longest_text_, text.size());
    std::uint32_t last = 0;  // the last four bytes read, the newest lowest
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        last = (last << 8) | byte;
        bytes_.set(byte);
        if (at >= 1) set_bit(pairs_, last & 0xFFFF);
        for (std::size_t length = 3; length <= std::min<std::size_t>(at + 1, 4); ++length) {
            const auto [first, second] = places(piece_key(last, length), hashed_mask_);
            set_bit(hashed_, first);
            set_bit(hashed_, second);
        }
    }
}

bool TextPieces::has_hashed(std::uint64_t piece) const {
    const auto [first, second] = places(piece, hashed_mask_);
    return has_bit(hashed_, first) && has_bit(hashed_, second);
}

std::size_t TextPieces::longest_possible_start(std::string_view needle) const {
    const std::size_t most = std::min(needle.size(), longest_text_);
    std::uint32_t last = 0;
    for (std::size_t at = 0; at < most; ++at) {
        const auto byte = static_cast<unsigned char>(needle[at]);
        last = (last << 8) | byte;
        const bool stands = at == 0 ? bytes_.test(byte)
                            : at == 1
                                ? has_bit(pairs_, last & 0xFFFF)
                                : has_hashed(piece_key(last, std::min<std::size_t>(at + 1, 4)));
        if (!stands) return at;
    }
    return most;
}

}  // namespace zolm
