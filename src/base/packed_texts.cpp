#include "base/packed_texts.hpp"

#include <algorithm>
#include <cstdint>

namespace zolm {

PackedTexts::PackedTexts(std::initializer_list<std::string_view> texts) {
    for (const std::string_view text : texts)
        add(text);
}

PackedTexts::PackedTexts(const std::vector<std::string>& texts) {
    std::size_t total = 0;
    for (const auto& text : texts)
        total += text.size();
    bytes_.reserve(total);
    ends_.reserve(texts.size());
    for (const auto& text : texts)
        add(text);
}

void PackedTexts::add(std::string_view text) {
    bytes_ += text;
    ends_.push_back(bytes_.size());
}

void PackedTexts::add(std::string_view first, std::string_view second) {
    bytes_ += first;
    add(second);
}

namespace {

// A text's first eight bytes as a number that orders as they do (the first byte highest, a
// missing byte as zero): most comparisons of a sort are settled by it, without reading the texts.
std::uint64_t leading_bytes(std::string_view text) {
    std::uint64_t key = 0;
    for (std::size_t at = 0; at < 8; ++at) {
        key <<= 8;
        if (at < text.size()) key |= static_cast<unsigned char>(text[at]);
    }
    return key;
}

}  // namespace

PackedTexts PackedTexts::sorted_each_once() const {
    // Ordered by their leading bytes, then by their length, and only where both meet by their
    // whole bytes: equal texts stand together.
    struct Entry {
        std::uint64_t leading;
        std::uint32_t size;
        std::uint32_t at;
    };
    std::vector<Entry> entries(size());
    for (std::size_t at = 0; at < size(); ++at) {
        const std::string_view text = (*this)[at];
        entries[at] = {leading_bytes(text), static_cast<std::uint32_t>(text.size()),
                       static_cast<std::uint32_t>(at)};
    }
    std::sort(entries.begin(), entries.end(), [this](const Entry& a, const Entry& b) {
        if (a.leading != b.leading) return a.leading < b.leading;
        if (a.size != b.size) return a.size < b.size;
        return (*this)[a.at] < (*this)[b.at];
    });
    PackedTexts sorted;
    sorted.bytes_.reserve(bytes_.size());
    sorted.ends_.reserve(size());
    for (std::size_t at = 0; at < entries.size(); ++at) {
        const std::string_view text = (*this)[entries[at].at];
        if (!sorted.empty() && sorted[sorted.size() - 1] == text) continue;
        sorted.add(text);
    }
    return sorted;
}

}  // namespace zolm
