#pragma once
// 64-bit FNV-1a: a quick fingerprint of some bytes, for file names and stamps (never a secret's).

#include <cstdint>
#include <string_view>

namespace zolm {

constexpr std::uint64_t fnv1a_64(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

}  // namespace zolm
