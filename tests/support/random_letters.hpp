#pragma once
// Texts drawn from the first few letters of the alphabet, for the tests that hold a search to a
// plain one: over so few letters, needles overlap, nest and repeat.

#include <cstddef>
#include <random>
#include <string>

namespace zolm::testing {

// `length` letters, each one of the first `letters`.
inline std::string random_letters(std::mt19937& random, std::size_t letters, std::size_t length) {
    std::uniform_int_distribution<std::size_t> letter(0, letters - 1);
    std::string text(length, ' ');
    for (char& c : text)
        c = static_cast<char>('a' + letter(random));
    return text;
}

// Up to `longest` letters, each one of the first `letters`.
inline std::string random_letters_up_to(std::mt19937& random, std::size_t letters,
                                        std::size_t longest) {
    return random_letters(random, letters,
                          std::uniform_int_distribution<std::size_t>(0, longest)(random));
}

}  // namespace zolm::testing
