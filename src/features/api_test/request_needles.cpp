#include "features/api_test/request_needles.hpp"

#include <optional>

#include "base/text.hpp"
#include "base/utf8.hpp"
#include "features/api_test/request_address.hpp"
#include "services/base64.hpp"

namespace zolm::features {

namespace {

// The pieces of a secret that a JSON parser's error may quote: from 6 characters to 10.
constexpr std::size_t kShortestQuotedPiece = 6;
constexpr std::size_t kLongestQuotedPiece = 10;

// What parts the words of a value as a server that reads it as pairs, a list or a query does.
constexpr auto kWordSeparators = byte_set("\"';,&=:()[]{}<>");

// Calls `use` with each word of a text of kShortestTypedValueKeptOut bytes or more.
template <typename Use>
void for_each_long_word(std::string_view text, Use use) {
    std::size_t start = 0;
    const auto end_word = [&](std::size_t end) {
        if (end - start >= kShortestTypedValueKeptOut) use(text.substr(start, end - start));
    };
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t blank = white_space_size(text, at)) {
            end_word(at);
            at += blank;
            start = at;
        } else if (kWordSeparators[static_cast<unsigned char>(text[at])]) {
            end_word(at);
            start = ++at;
        } else {
            ++at;
        }
    }
    end_word(text.size());
}

// Basic credentials as servers decode them: white space dropped (a wrapped encoding pasted with
// its break as a blank), the URL-safe alphabet read as the standard one, and padding where it is
// left out.
std::optional<std::string> decoded_basic_credentials(std::string_view credentials) {
    std::string compact;
    compact.reserve(credentials.size());
    for (std::size_t at = 0; at < credentials.size();) {
        if (const std::size_t blank = white_space_size(credentials, at)) {
            at += blank;
            continue;
        }
        const char c = credentials[at++];
        compact += c == '-' ? '+' : c == '_' ? '/' : c;
    }
    return services::base64_decode(compact);
}

// The runs of ASCII characters of at least kShortestTypedValueKeptOut bytes in a text.
template <typename Use>
void for_each_ascii_run(std::string_view text, Use use) {
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = start;
        while (end < text.size() && is_ascii(text[end]))
            ++end;
        if (end - start >= kShortestTypedValueKeptOut) {
            if (const auto run = trim(text.substr(start, end - start)); !run.empty()) use(run);
        }
        start = end + 1;
    }
}

}  // namespace

void RequestNeedles::add_spellings(std::string_view value) {
    value = trim(value);
    if (value.empty()) return;
    needles_.add(value);
    if (value.find('%') != std::string_view::npos) {
        if (const auto decoded = percent_decode(value); decoded != value) needles_.add(decoded);
    }
    if (value.find('+') != std::string_view::npos) needles_.add(form_decode(value));
}

void RequestNeedles::add_secret(std::string_view value) {
    value = trim(value);
    // A secret repeated (a body of many pairs with one value) is read once.
    if (!secrets_.emplace(value).second) return;
    add_spellings(value);
    // A JSON parser's error quotes up to 10 characters either side of where it stopped, in
    // quotes ("Unexpected token '}', ...\"2024!xyz\",}\" is not valid JSON"): the secret's first
    // 6 to 10 characters before the closing quote, and its last after the opening one. The quote
    // keeps a piece from matching the start of any other text ("https://" of an address).
    for (std::size_t characters = kShortestQuotedPiece; characters <= kLongestQuotedPiece;
         ++characters) {
        const std::size_t prefix = utf8_prefix_bytes(value, characters);
        if (prefix == value.size()) break;
        quoted_pieces_.add(value.substr(0, prefix), "\"");
        quoted_pieces_.add("\"", value.substr(utf8_suffix_start(value, characters)));
    }
}

void RequestNeedles::add_words(std::string_view value) {
    for_each_long_word(value, [this](std::string_view word) { add_spellings(word); });
}

void RequestNeedles::add_typed(std::string_view value) {
    value = trim(value);
    if (value.size() < kShortestTypedValueKeptOut) return;
    add_spellings(value);
    add_words(value);
    if (value.find('%') != std::string_view::npos) add_words(percent_decode(value));
    if (value.find('+') != std::string_view::npos) add_words(form_decode(value));
}

void RequestNeedles::add_credentials(std::string_view value) {
    value = trim(value);
    const auto blank = value.find_first_of(" \t");
    if (blank == std::string_view::npos) {
        add_secret(value);
        return;
    }
    add_spellings(value);
    // Short credentials after their scheme ("Bearer test") would mask the word wherever it stands
    // ("/api/test/"): the whole value covers them.
    const auto add_long = [this](std::string_view part) {
        if (trim(part).size() >= kShortestTypedValueKeptOut) add_secret(part);
    };
    const auto credentials = trim(value.substr(blank));
    add_long(credentials);
    if (ascii_lower(value.substr(0, blank)) != "basic") return;
    const auto decoded = decoded_basic_credentials(credentials);
    if (!decoded) return;
    // As an address's user information is read: "user:password". A user is no secret, but a long
    // one is a typed value; a password is one whatever its length.
    add_long(*decoded);
    const auto colon = decoded->find(':');
    add_long(std::string_view(*decoded).substr(0, colon));
    if (colon != std::string::npos) add_secret(std::string_view(*decoded).substr(colon + 1));
}

PackedTexts RequestNeedles::take() && {
    std::vector<std::string> runs;
    const auto add_readings = [&runs](const PackedTexts& needles) {
        for (const std::string_view needle : needles) {
            if (is_ascii_text(needle)) continue;
            for_each_ascii_run(needle, [&runs](std::string_view run) { runs.emplace_back(run); });
            // Bytes that are no UTF-8 (a value percent-encoded so) come back as the answer is
            // read: each invalid sequence as U+FFFD. Those that are come back from a server that
            // reads each byte as a Latin-1 character: "Grüße2024" as "GrÃ¼Ã\u009Fe2024".
            runs.push_back(is_valid_utf8(needle) ? latin1_as_utf8(needle) : to_utf8_lossy(needle));
        }
    };
    add_readings(needles_);
    add_readings(quoted_pieces_);
    for (const auto& run : runs)
        needles_.add(run);
    // Each once: an address may repeat a key in many parameters. The quoted pieces come from
    // secrets taken once each, so few of them are alike: they stay out of the sort, which would
    // cost as much as all the others.
    PackedTexts taken = needles_.sorted_each_once();
    for (const std::string_view piece : quoted_pieces_)
        taken.add(piece);
    return taken;
}

}  // namespace zolm::features
