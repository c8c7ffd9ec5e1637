/*
 * Makes the signed tokens that Service Bus requests carry and removes such tokens and keys from
 * text meant for people. make_sas_token lowers and encodes the resource address, signs it together
 * with the expiry and builds the token text. add_token_secrets then collects the spellings of a
 * token, and mask_secrets looks for them in a text and hands the places found to
 * mask_secret_spans, which does the replacing.
 */
#include "services/azure/service_bus_sas.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>

#include <fmt/format.h>

#include "base/escaped_occurrences.hpp"
#include "base/replace_spans.hpp"
#include "base/secret_mask.hpp"
#include "base/text.hpp"
#include "services/azure/service_bus_admin.hpp"
#include "services/base64.hpp"
#include "services/unicode_case.hpp"

namespace zolm::azure {

namespace {

std::string hmac_sha256_base64(std::string_view key, std::string_view data) {
    static const unsigned char kNoKey = 0;
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // An empty view may hold a null pointer, so HMAC gets the address of a real byte with length 0
    // instead.
    const auto* key_bytes =
        key.empty() ? &kNoKey : reinterpret_cast<const unsigned char*>(key.data());
    HMAC(EVP_sha256(), key_bytes, static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest.data(), &length);
    return services::base64_encode(
        std::string_view(reinterpret_cast<const char*>(digest.data()), length));
}

// Where every token written out in the text stands ("SharedAccessSignature" and what follows up
// to a blank, quote or markup), whatever its spelling: each found after the one before.
Spans token_spans(std::string_view text) {
    constexpr std::string_view kScheme = "SharedAccessSignature";
    Spans tokens;
    std::size_t end = 0;
    for (auto at = text.find(kScheme); at != std::string_view::npos; at = text.find(kScheme, end)) {
        // In "SharedAccessSignature sr=a" the word ends at 21, the blank moves the end to 22 and
        // the value runs to 26, giving the span 0 to 26. The next search starts at that end, so
        // spans never overlap.
        end = at + kScheme.size();
        while (end < text.size() && (text[end] == ' ' || text[end] == '\t'))
            ++end;
        while (end < text.size() &&
               std::string_view(" \t\r\n\"'<>,").find(text[end]) == std::string_view::npos) {
            ++end;
        }
        tokens.emplace_back(at, end);
    }
    return tokens;
}

}  // namespace

std::string url_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Unsigned, so that the shift below gives an index from 0 to 15 for bytes from 0x80 up
        // too: the two bytes of "é" become %c3%a9.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

SasToken make_sas_token(std::string_view host, std::string_view key_name, std::string_view key,
                        std::string_view entity, std::uint64_t expiry) {
    SasToken token;
    token.expiry = expiry;
    token.resource_uri = services::unicode_lower(fmt::format("https://{}/{}", host, entity));
    // The same encoded address goes into the signed text and into the token. Encoding it
    // differently in one place, for instance with capital hex digits, would make the signature
    // fail to match.
    const std::string sr = url_encode(token.resource_uri);
    token.string_to_sign = fmt::format("{}\n{}", sr, expiry);
    const std::string signature = url_encode(hmac_sha256_base64(key, token.string_to_sign));
    token.text = fmt::format("SharedAccessSignature sr={}&sig={}&se={}&skn={}", sr, signature,
                             expiry, key_name);
    return token;
}

void add_token_secrets(const std::string& token, std::vector<std::string>& secrets) {
    secrets.push_back(token);
    const std::string_view sig = sas_field(token, "sig");
    if (sig.empty()) return;
    secrets.emplace_back(sig);
    // An answer may repeat the signature encoded or plain, such as with "%3d" or "=", so both
    // forms are listed beside the whole token.
    secrets.push_back(percent_decode(sig));
}

std::string mask_secrets(std::string text, const std::vector<std::string>& secrets) {
    Spans spans = escaped_occurrence_spans(text, secrets);
    return mask_secret_spans(std::move(text), std::move(spans));
}

std::string mask_secret_spans(std::string text, Spans spans) {
    // The secrets and the tokens are found in the text as it came and masked together: masking
    // either first could break an occurrence of the other and leave the rest of it in the clear.
    const Spans tokens = token_spans(text);
    spans.insert(spans.end(), tokens.begin(), tokens.end());
    // A known token is usually found twice, as a secret and by its scheme word. Merging turns
    // overlapping spans into one, so no stretch of the text is replaced twice.
    replace_spans(text, merged_spans(std::move(spans)), kSecretMask);
    return redact_sb_keys(text);
}

}  // namespace zolm::azure
