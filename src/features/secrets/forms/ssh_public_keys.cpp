#include "features/secrets/forms/ssh_public_keys.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "base/text.hpp"
#include "features/secrets/forms/chars.hpp"

namespace zolm::features::secret_forms {

namespace {

// The key types SSH names, their certificates' "-cert-v01@openssh.com" forms aside.
constexpr std::string_view kKeyTypes[] = {"ssh-ed25519",
                                          "ssh-rsa",
                                          "ssh-dss",
                                          "ecdsa-sha2-nistp256",
                                          "ecdsa-sha2-nistp384",
                                          "ecdsa-sha2-nistp521",
                                          "sk-ssh-ed25519@openssh.com",
                                          "sk-ecdsa-sha2-nistp256@openssh.com"};

constexpr std::string_view kCertificateEnding = "-cert-v01@openssh.com";

bool is_key_type(std::string_view word) {
    if (const std::size_t at = word.find(kCertificateEnding);
        at != std::string_view::npos && at + kCertificateEnding.size() == word.size())
        word = word.substr(0, at);
    return std::find(std::begin(kKeyTypes), std::end(kKeyTypes), word) != std::end(kKeyTypes);
}

// The value of a base64 digit; -1 for any other character.
int base64_digit(char c) {
    if (is_upper(c)) return c - 'A';
    if (is_lower(c)) return c - 'a' + 26;
    if (is_digit(c)) return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Whether a key in base64 starts, decoded, with the key type's name as SSH writes it: its length
// in four bytes, then its characters ("AAAAC3NzaC1lZDI1NTE5" for "ssh-ed25519").
bool key_names_type(std::string_view key, std::string_view type) {
    if (run_end(key, 0, is_base64_char) != key.size()) return false;
    const std::size_t bytes = 4 + type.size();
    if (key.size() < (bytes + 2) / 3 * 4) return false;
    std::uint32_t bits = 0;
    std::size_t held = 0;  // bits held
    std::size_t read = 0;  // bytes decoded
    for (const char c : key) {
        const int digit = base64_digit(c);
        if (digit < 0) return false;
        bits = (bits << 6) | static_cast<std::uint32_t>(digit);
        held += 6;
        if (held < 8) continue;
        held -= 8;
        const auto byte = static_cast<unsigned char>((bits >> held) & 0xFF);
        const unsigned char wanted = read < 4
                                         ? static_cast<unsigned char>(read < 3 ? 0 : type.size())
                                         : static_cast<unsigned char>(type[read - 4]);
        if (byte != wanted) return false;
        if (++read == bytes) return true;
    }
    return false;
}

// A word of a comment after a key: letters, digits and ".", "_", "-", "@" or ":".
bool is_comment_word(std::string_view word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return is_name_char(c) || c == '@' || c == ':';
    });
}

// A host pattern list of known_hosts: hosts, addresses and "[host]:port" parted by ",", "*", "?"
// and "!" allowed, or a hashed host, "|1|" and two base64 words parted by "|".
bool is_host_patterns(std::string_view word) {
    if (word.starts_with("|1|")) {
        const std::string_view rest = word.substr(3);
        const std::size_t bar = rest.find('|');
        return bar != std::string_view::npos && bar > 0 && bar + 1 < rest.size() &&
               run_end(rest.substr(0, bar), 0, is_base64_char) == bar &&
               run_end(rest, bar + 1, is_base64_char) == rest.size();
    }
    return std::all_of(word.begin(), word.end(), [](char c) {
        return is_host_char(c) || c == ',' || c == '[' || c == ']' || c == ':' || c == '*' ||
               c == '?' || c == '!';
    });
}

// Whether the text is 16 pairs of hex digits parted by ":".
bool is_hex_pairs(std::string_view text) {
    constexpr std::size_t kPairs = 16;
    if (text.size() != kPairs * 3 - 1) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i % 3 == 2 ? text[i] != ':' : !is_hex_digit(text[i])) return false;
    }
    return true;
}

// The first `N` words of a line, parted by blanks, and their count: `N + 1` where the line holds
// more ("a b c" with `N` = 2 is "a", "b" and 3).
template <std::size_t N>
struct FirstWords {
    std::array<std::string_view, N> words{};
    std::size_t count = 0;
};

// Where the run of " " and "\t" that starts at `at` ends, eight bytes passed over at once: a line
// may pad its words with many.
std::size_t blanks_end(std::string_view line, std::size_t at) {
    for (; at + 8 <= line.size(); at += 8) {
        const std::uint64_t others =
            ~(bytes_equal_to(line, at, ' ') | bytes_equal_to(line, at, '\t')) & 0x8080808080808080;
        if (others != 0) return at + static_cast<std::size_t>(std::countr_zero(others)) / 8;
    }
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    return at;
}

template <std::size_t N>
FirstWords<N> words_of(std::string_view line) {
    FirstWords<N> result;
    for (std::size_t at = blanks_end(line, 0); at < line.size(); at = blanks_end(line, at)) {
        const std::size_t end = find_first_of(line, at, ' ', '\t');
        if (result.count == N) {
            result.count = N + 1;
            return result;
        }
        result.words[result.count++] = line.substr(at, end - at);
        at = end;
    }
    return result;
}

// The most words a key's line holds: a marker, hosts, the type, the key and a comment's words.
constexpr std::size_t kMostLineWords = 12;

// Whether a line is a public key (with known_hosts' hosts and marker before it) or a fingerprint
// (with the key type and its size before it), as `is_ssh_public_material` reads them; the line has
// no white space at its ends.
bool is_key_line(std::string_view line) {
    // A fingerprint alone says what it is by its algorithm: bare pairs of hex digits could be a
    // key's bytes. A line with no blank is one word, read whole without being split.
    if (line.find(' ') == std::string_view::npos && line.find('\t') == std::string_view::npos)
        return (line.starts_with("SHA256:") || line.starts_with("MD5:")) &&
               is_ssh_fingerprint(line);
    const auto [words, count] = words_of<kMostLineWords>(line);
    if (count < 2 || count > kMostLineWords) return false;
    std::size_t at = 0;
    if (words[0] == "@cert-authority" || words[0] == "@revoked") ++at;
    // Hosts stand before the type: a word that is no key type is read as hosts only where a key
    // type follows it.
    if (at + 1 < count && !is_key_type(words[at]) && is_key_type(words[at + 1]) &&
        is_host_patterns(words[at]))
        ++at;
    if (at + 1 >= count || !is_key_type(words[at])) return false;
    const std::string_view type = words[at];
    std::size_t next = at + 1;
    const std::string_view bits = words[next];
    if (!bits.empty() && std::all_of(bits.begin(), bits.end(), is_digit)) {
        return next + 2 == count && is_ssh_fingerprint(words[next + 1]);
    }
    // A certificate's key names its own type, "-cert-v01@openssh.com" and all.
    if (!key_names_type(words[next], type))
        return next + 1 == count && is_ssh_fingerprint(words[next]);
    for (++next; next < count; ++next) {
        if (!is_comment_word(words[next])) return false;
    }
    return true;
}

}  // namespace

bool is_ssh_fingerprint(std::string_view text) {
    constexpr std::string_view kSha256 = "SHA256:";
    constexpr std::size_t kSha256Digits = 43;
    if (text.starts_with(kSha256)) {
        const std::string_view digits = text.substr(kSha256.size());
        return digits.size() == kSha256Digits &&
               std::all_of(digits.begin(), digits.end(),
                           [](char c) { return base64_digit(c) >= 0; });
    }
    if (text.starts_with("MD5:")) text.remove_prefix(4);
    return is_hex_pairs(text);
}

bool is_ssh_public_material(std::string_view value) {
    bool key = false;
    for (std::size_t start = 0; start < value.size();) {
        const std::size_t end = std::min(value.find('\n', start), value.size());
        const std::string_view line = trim(value.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.starts_with('#')) continue;
        if (!is_key_line(line)) return false;
        key = true;
    }
    return key;
}

}  // namespace zolm::features::secret_forms
