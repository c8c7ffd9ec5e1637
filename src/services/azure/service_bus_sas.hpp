#pragma once
// Shared-access-signature tokens for Service Bus requests, made from the key of the namespace's
// connection string, and the masking that keeps a key or a token out of every text shown.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/replace_spans.hpp"

namespace zolm::azure {

inline constexpr std::uint64_t kSasTokenLifetimeSeconds = 300;

// Every byte but A-Z a-z 0-9 - . _ ~ as %xx with lower-case hex digits (a blank is %20).
std::string url_encode(std::string_view text);

// One token with what it was made from. `text` is the secret; the other members are what
// the send's diagnostic lines may show.
struct SasToken {
    std::string resource_uri;    // "https://{host}/{entity}", lower-cased, before encoding
    std::string string_to_sign;  // url_encode(resource_uri) "\n" expiry
    std::uint64_t expiry = 0;    // seconds since the Unix epoch
    std::string text;            // "SharedAccessSignature sr=..&sig=..&se=..&skn=.."
};

// The token for a given expiry (what the tests pin down).
SasToken make_sas_token(std::string_view host, std::string_view key_name, std::string_view key,
                        std::string_view entity, std::uint64_t expiry);

// Adds the secrets of one token to `secrets`: the whole text and its signature in both spellings.
void add_token_secrets(const std::string& token, std::vector<std::string>& secrets);

// Every occurrence of each secret (written plainly or with JSON string escapes), every token
// written out and every "SharedAccessKey=" value masked, so an answer that echoes a credential
// cannot carry it into an error text or a diagnostic line.
std::string mask_secrets(std::string text, const std::vector<std::string>& secrets);

// The same with the stretches to mask already found: those, every token written out and every
// "SharedAccessKey=" value.
std::string mask_secret_spans(std::string text, Spans spans);

}  // namespace zolm::azure
