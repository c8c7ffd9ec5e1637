#pragma once
// Many texts kept one after the other in one buffer, each known by where it ends: no allocation a
// text, and read in order at the speed of memory. A request's needles are hundreds of thousands
// of short texts, all read for every answer masked; kept one string each, in an order other than
// the one they were made in, each costs a cache miss.

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace zolm {

class PackedTexts {
  public:
    PackedTexts() = default;
    PackedTexts(std::initializer_list<std::string_view> texts);
    // Texts kept one string each: a table's, a caller's list.
    PackedTexts(const std::vector<std::string>& texts);  // NOLINT(google-explicit-constructor)

    void add(std::string_view text);
    // The text made of `first` and then `second`.
    void add(std::string_view first, std::string_view second);

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view operator[](std::size_t at) const {
        const std::size_t start = at == 0 ? 0 : ends_[at - 1];
        return std::string_view(bytes_).substr(start, ends_[at] - start);
    }

    // The same texts, each once, ordered by their first eight bytes, then by their length, then by
    // the rest: texts that begin alike stand together, and a trie made of them in that order finds
    // the nodes they share hot in the cache.
    PackedTexts sorted_each_once() const;

    class Iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        Iterator() = default;
        Iterator(const PackedTexts* texts, std::size_t at) : texts_(texts), at_(at) {}
        std::string_view operator*() const { return (*texts_)[at_]; }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++at_;
            return before;
        }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }

      private:
        const PackedTexts* texts_ = nullptr;
        std::size_t at_ = 0;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

    friend bool operator==(const PackedTexts&, const PackedTexts&) = default;

  private:
    std::string bytes_;
    std::vector<std::size_t> ends_;  // where each text ends in bytes_
};

}  // namespace zolm
