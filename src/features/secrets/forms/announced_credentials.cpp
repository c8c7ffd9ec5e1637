#include "features/secrets/forms/announced_credentials.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/public_values.hpp"
#include "features/secrets/forms/tokens.hpp"

namespace zolm::features::secret_forms {

namespace {

// Where credentials that start at `from` end: at white space, a quote, "<" or ">" (a header's
// value in a JSON string or an HTML attribute), or the text's end.
std::size_t credentials_end(std::string_view text, std::size_t from) {
    std::size_t end = from;
    while (end < text.size() && !is_white_space_at(text, end) && !is_quote(text[end]) &&
           text[end] != '<' && text[end] != '>') {
        ++end;
    }
    return end;
}

// Whether a word after a marker can be credentials rather than a word of a sentence ("a Bearer or
// PoP token"): 16 characters or more, or with a digit, or with capitals and small letters
// ("eyJ...", "TOK-123"); letters of one case, shorter, are a word.
bool may_be_credential(std::string_view word) {
    return word.size() >= 16 || std::any_of(word.begin(), word.end(), is_digit) ||
           (std::any_of(word.begin(), word.end(), is_upper) &&
            std::any_of(word.begin(), word.end(), is_lower));
}

// The signature of a shared access signature's credentials ("sr=...&sig=...&se=..."): the value of
// its "sig" field (`sas_field`); the credentials whole when they have none or an empty one.
Span signature(std::string_view lower, Span credentials) {
    const std::string_view sig =
        sas_field(lower.substr(credentials.first, credentials.second - credentials.first), "sig");
    if (sig.empty()) return credentials;
    const auto from = static_cast<std::size_t>(sig.data() - lower.data());
    return {from, from + sig.size()};
}

// Where the scheme after an authorization word stands: past the blanks, ":", "=" and quotes that
// part a header's name from its value ("Authorization: token", "\"Authorization\": \"token").
std::size_t past_header_separators(std::string_view lower, std::size_t at) {
    while (at < lower.size()) {
        if (const std::size_t blank = blank_size(lower, at)) {
            at += blank;
        } else if (lower[at] == ':' || lower[at] == '=' || is_quote(lower[at])) {
            ++at;
        } else {
            break;
        }
    }
    return at;
}

// Finds the token after "token" and a blank where an authorization word announces it, as GitHub's
// API takes a token ("Authorization: token 0123..."): a word that may be credentials.
void find_authorization_tokens(std::string_view text, std::string_view lower, Spans& found) {
    // The word is looked for by its "z", a letter that few texts hold often.
    constexpr std::string_view kAuthori = "authori";
    constexpr std::string_view kZation = "zation";
    constexpr std::string_view kToken = "token";
    for (auto zation = lower.find(kZation); zation != std::string_view::npos;
         zation = lower.find(kZation, zation + kZation.size())) {
        if (zation < kAuthori.size() ||
            lower.substr(zation - kAuthori.size(), kAuthori.size()) != kAuthori)
            continue;
        const std::size_t scheme = past_header_separators(lower, zation + kZation.size());
        if (!lower.substr(scheme).starts_with(kToken) ||
            blank_size(lower, scheme + kToken.size()) == 0)
            continue;
        const std::size_t from = past_blanks(lower, scheme + kToken.size());
        const std::size_t end = credentials_end(lower, from);
        if (end > from && may_be_credential(text.substr(from, end - from)))
            found.emplace_back(from, end);
    }
}

// Finds the GUID after "Splunk" and a blank, as Splunk's HTTP Event Collector takes its token
// ("Authorization: Splunk 2c84afd0-..."); a word but a GUID after it is a sentence's ("Splunk
// Enterprise").
void find_splunk_tokens(std::string_view lower, Spans& found) {
    constexpr std::string_view kSplunk = "splunk";
    constexpr std::size_t kGuidSize = 36;
    // The word is looked for by its "k", a letter that few texts hold often.
    for (auto k = find_char(lower, 'k', kSplunk.size() - 1); k != std::string_view::npos;
         k = find_char(lower, 'k', k + 1)) {
        const std::size_t marker_end = k + 1;
        if (lower.substr(marker_end - kSplunk.size(), kSplunk.size()) != kSplunk) continue;
        if (blank_size(lower, marker_end) == 0) continue;
        const std::size_t from = past_blanks(lower, marker_end);
        if (is_guid(lower.substr(from, kGuidSize)) &&
            (from + kGuidSize == lower.size() || !is_token_word_char(lower[from + kGuidSize])))
            found.emplace_back(from, from + kGuidSize);
    }
}

}  // namespace

void find_announced_credentials(std::string_view text, std::string_view lower, Spans& found) {
    constexpr std::string_view kSignature = "sharedaccesssignature";
    constexpr std::string_view kBearer = "bearer";
    // Each marker's credentials are read once: a marker inside the credentials before it starts
    // none of its own.
    std::size_t read = 0;
    for (auto marker = lower.find(kSignature); marker != std::string_view::npos;
         marker = lower.find(kSignature, std::max(read, marker + kSignature.size()))) {
        const std::size_t from = past_blanks(lower, marker + kSignature.size());
        read = credentials_end(lower, from);
        const std::string_view credentials = text.substr(from, read - from);
        if (credentials.find('=') != std::string_view::npos || may_be_credential(credentials) ||
            (marker == 0 && read == lower.size() && read > from))
            found.push_back(signature(lower, {from, read}));
    }
    read = 0;
    for (auto marker = lower.find(kBearer); marker != std::string_view::npos;
         marker = lower.find(kBearer, std::max(read, marker + kBearer.size()))) {
        const std::size_t marker_end = marker + kBearer.size();
        if (blank_size(lower, marker_end) == 0) continue;
        const std::size_t from = past_blanks(lower, marker_end);
        read = credentials_end(lower, from);
        // A value that is a header's alone, "Bearer" and one word, holds credentials whatever the
        // word ("Bearer x").
        const bool header = marker == 0 && read == lower.size();
        const std::string_view credentials = text.substr(from, read - from);
        if (read > from && !is_placeholder(credentials) &&
            (header || may_be_credential(credentials)))
            found.emplace_back(from, read);
    }
    find_authorization_tokens(text, lower, found);
    find_splunk_tokens(lower, found);
    constexpr std::string_view kBasic = "basic";
    if (!lower.starts_with(kBasic) || blank_size(lower, kBasic.size()) == 0) return;
    const std::string_view rest = trim(lower.substr(kBasic.size()));
    if (!rest.empty() && std::all_of(rest.begin(), rest.end(), is_token_char)) {
        const std::size_t from = static_cast<std::size_t>(rest.data() - lower.data());
        found.emplace_back(from, from + rest.size());
    }
}

}  // namespace zolm::features::secret_forms
