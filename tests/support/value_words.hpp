#pragma once
// The words of a typed value, as the activity log's floor parts them: at white space, quotes and
// "; , & = : ( ) [ ] { } < >".

#include <string>
#include <string_view>
#include <vector>

namespace zolm::testing {

inline bool parts_words(char c) {
    return std::string_view(" \t\r\n\f\v\"';,&=:()[]{}<>").find(c) != std::string_view::npos;
}

// The words of `shortest` characters or more (a UTF-8 byte that continues a character does not
// count), each as often as it stands.
inline std::vector<std::string> value_words(std::string_view text, std::size_t shortest) {
    std::vector<std::string> words;
    std::size_t start = 0;
    std::size_t characters = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !parts_words(text[i])) {
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++characters;
            continue;
        }
        if (characters >= shortest) words.emplace_back(text.substr(start, i - start));
        start = i + 1;
        characters = 0;
    }
    return words;
}

}  // namespace zolm::testing
