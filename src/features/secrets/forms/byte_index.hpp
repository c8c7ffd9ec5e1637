#pragma once
// A table's entries found by a byte of theirs (a word by its first or last letter, an issuer's
// mark by its first or second byte): the entries that have a byte there are one look-up away, so
// a reader compares a text only with the few entries that may stand in it, however many there are.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace zolm::features::secret_forms {

// N entries of a table, each filed under a byte of its own: entry k is bit k % 64 of word k / 64
// of a set.
template <std::size_t N>
class ByteIndex {
  public:
    // A set of the entries, a bit each.
    using Entries = std::array<std::uint64_t, (N + 63) / 64>;

    // Files entry `k` under the byte.
    constexpr void add(char byte, std::size_t k) {
        by_byte_[static_cast<unsigned char>(byte)][k / 64] |= std::uint64_t{1} << (k % 64);
    }

    // The entries filed under the byte.
    constexpr const Entries& operator[](char byte) const {
        return by_byte_[static_cast<unsigned char>(byte)];
    }

    // The entries in both sets.
    static constexpr Entries both(const Entries& one, const Entries& other) {
        Entries common{};
        for (std::size_t word = 0; word < common.size(); ++word)
            common[word] = one[word] & other[word];
        return common;
    }

    static constexpr bool none(const Entries& entries) {
        for (const std::uint64_t bits : entries) {
            if (bits != 0) return false;
        }
        return true;
    }

    // Whether `test` holds for one of the entries, asked of each entry's number in their order
    // until it does.
    template <typename Test>
    static bool any_of(const Entries& entries, Test test) {
        for (std::size_t word = 0; word < entries.size(); ++word) {
            for (std::uint64_t bits = entries[word]; bits != 0; bits &= bits - 1) {
                if (test(64 * word + static_cast<std::size_t>(std::countr_zero(bits)))) return true;
            }
        }
        return false;
    }

  private:
    std::array<Entries, 256> by_byte_{};
};

}  // namespace zolm::features::secret_forms
