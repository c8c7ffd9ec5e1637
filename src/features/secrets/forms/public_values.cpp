#include "features/secrets/forms/public_values.hpp"

#include <algorithm>
#include <string>

#include "base/text.hpp"
#include "features/secrets/forms/armoured_keys.hpp"
#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/names.hpp"
#include "features/secrets/forms/token_marks.hpp"

namespace zolm::features::secret_forms {

namespace {

// The shortest placeholder ("$(X)" is four characters, "%X%" three) and the longest read: a
// reference's address, names and label fit in it many times.
constexpr std::size_t kShortestPlaceholder = 3;
constexpr std::size_t kLongestPlaceholder = 2048;

// Whether the value is `prefix`, pairs "name=value" parted by ";" (blanks around each allowed),
// then ")", its only one, last; `read(name, text)` takes each pair or refuses the reference.
template <typename Read>
bool is_reference(std::string_view value, std::string_view prefix, Read read) {
    if (!value.starts_with(prefix) || value.find(')') + 1 != value.size()) return false;
    std::string_view rest = value.substr(prefix.size(), value.size() - prefix.size() - 1);
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find(';'), rest.size());
        const std::string_view pair = trim(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (pair.empty()) continue;
        const std::size_t joiner = pair.find('=');
        if (joiner == std::string_view::npos ||
            !read(trim(pair.substr(0, joiner)), trim(pair.substr(joiner + 1)))) {
            return false;
        }
    }
    return true;
}

// An https address without user information: a vault's or a store's.
bool is_https_address(std::string_view text) {
    return text.starts_with("https://") && text.find('@') == std::string_view::npos;
}

// A name of a vault, a secret or a version: a name's characters.
bool is_reference_name(std::string_view text) {
    return !text.empty() && run_end(text, 0, is_name_char) == text.size();
}

bool is_key_vault_reference(std::string_view value) {
    bool vault = false;
    bool secret = false;
    bool uri = false;
    return is_reference(value, "@Microsoft.KeyVault(",
                        [&](std::string_view name, std::string_view text) {
                            if (equals_lower(name, "secreturi"))
                                return uri = is_https_address(text);
                            bool* named = equals_lower(name, "vaultname")    ? &vault
                                          : equals_lower(name, "secretname") ? &secret
                                                                             : nullptr;
                            if (!named && !equals_lower(name, "secretversion")) return false;
                            if (named) *named = true;
                            return is_reference_name(text);
                        }) &&
           ((vault && secret) || uri);
}

bool is_app_configuration_reference(std::string_view value) {
    bool endpoint = false;
    bool key = false;
    return is_reference(value, "@Microsoft.AppConfiguration(",
                        [&](std::string_view name, std::string_view text) {
                            if (equals_lower(name, "endpoint"))
                                return endpoint = is_https_address(text);
                            if (equals_lower(name, "key")) return key = !text.empty();
                            return equals_lower(name, "label");
                        }) &&
           endpoint && key;
}

// The name a variable's reference holds: a letter or "_" first, then letters, digits, "_" and, where
// `dotted`, "." and "-".
bool is_variable_name(std::string_view text, bool dotted) {
    if (text.empty() || !(is_letter(text[0]) || text[0] == '_')) return false;
    return std::all_of(text.begin(), text.end(), [&](char c) {
        return is_letter_or_digit(c) || c == '_' || (dotted && (c == '.' || c == '-'));
    });
}

// "${NAME}", "$(NAME)", "%NAME%", "${{ secrets.NAME }}".
bool is_variable(std::string_view value) {
    const auto between = [&](std::string_view opening, std::string_view closing) {
        return value.size() > opening.size() + closing.size() && value.starts_with(opening) &&
               value.ends_with(closing);
    };
    const auto inner = [&](std::size_t opening, std::size_t closing) {
        return value.substr(opening, value.size() - opening - closing);
    };
    if (between("${{", "}}")) return is_variable_name(trim(inner(3, 2)), true);
    if (between("${", "}") || between("$(", ")")) return is_variable_name(inner(2, 1), true);
    return between("%", "%") && is_variable_name(inner(1, 1), false);
}

// A word as people write one: small letters, capitals, or a capital and small letters ("your",
// "API", "Password"); not "KFvWBW" nor "LaFqTip", as random letters mix them.
bool is_written_word(std::string_view word) {
    const bool rest_lower = std::all_of(word.begin() + 1, word.end(), is_lower);
    return rest_lower || std::all_of(word.begin(), word.end(), is_upper);
}

// Words in braces or angle brackets, each as people write one, parted by single "_", "-", "." or
// blanks, that name a secret (`names_secret`): what a document says to put there.
bool is_words_in_brackets(std::string_view value) {
    if (!((value.starts_with('{') && value.ends_with('}')) ||
          (value.starts_with('<') && value.ends_with('>')))) {
        return false;
    }
    const std::string_view words = value.substr(1, value.size() - 2);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= words.size(); ++i) {
        if (i < words.size() && is_letter(words[i])) continue;
        const bool parts = i < words.size() && (words[i] == '_' || words[i] == '-' ||
                                                words[i] == '.' || words[i] == ' ');
        if (i == start || (i < words.size() && !parts) ||
            !is_written_word(words.substr(start, i - start))) {
            return false;
        }
        start = i + 1;
    }
    return names_secret(words);
}

// A public key's or a certificate's armour, whole.
bool is_public_key_armour(std::string_view value) {
    constexpr std::string_view kOpening = "-----begin ";
    if (value.size() < kOpening.size() || !equals_lower(value.substr(0, kOpening.size()), kOpening))
        return false;
    const std::string lower = ascii_lower(value);
    const std::string_view label = first_line(lower);
    return (label.find("public key") != std::string_view::npos ||
            label.find("certificate") != std::string_view::npos) &&
           is_public_armour(lower);
}

// A key its owner publishes, under a name that says so, one word that no issuer marks as a token.
bool is_published_key(std::string_view name, std::string_view last_word, std::string_view value) {
    constexpr std::string_view kPublished[] = {"site", "publishable", "public"};
    const bool named = [&] {
        for (const std::string_view kind : kPublished) {
            if (last_word.size() == kind.size() + 3 && ends_in_lower(last_word, "key") &&
                equals_lower(last_word.substr(0, kind.size()), kind)) {
                return true;
            }
        }
        if (!equals_lower(last_word, "key")) return false;
        const std::string_view before = last_name_word(
            name.substr(0, static_cast<std::size_t>(last_word.data() - name.data())));
        return std::any_of(std::begin(kPublished), std::end(kPublished),
                           [&](std::string_view kind) { return equals_lower(before, kind); });
    }();
    return named && !value.empty() && run_end(value, 0, is_token_word_char) == value.size() &&
           marked_token_size(value) == 0;
}

// "Authorization=AAD", and ";ClientId=<guid>" after it.
bool is_application_insights_authentication(std::string_view value) {
    constexpr std::string_view kAad = "authorization=aad";
    constexpr std::string_view kClient = ";clientid=";
    if (value.size() < kAad.size() || !equals_lower(value.substr(0, kAad.size()), kAad))
        return false;
    const std::string_view rest = value.substr(kAad.size());
    return rest.empty() ||
           (rest.size() > kClient.size() && equals_lower(rest.substr(0, kClient.size()), kClient) &&
            is_guid(rest.substr(kClient.size())));
}

bool is_identity_switch(std::string_view last_word, std::string_view value) {
    return equals_lower(last_word, "credential") &&
           (equals_lower(value, "managedidentity") || equals_lower(value, "workloadidentity"));
}

bool is_thumbprint(std::string_view text) {
    return text.size() == 40 && is_hex_text(text);
}

// Thumbprints or "*" (every certificate), parted by ",", under WEBSITE_LOAD_CERTIFICATES;
// thumbprints under WEBSITE_LOAD_ROOT_CERTIFICATES or a name whose last word says it holds them
// ("CertificateThumbprint").
bool is_certificate_list(std::string_view name, std::string_view last_word,
                         std::string_view value) {
    const bool loaded = equals_lower(name, "website_load_certificates");
    if (!loaded && !equals_lower(name, "website_load_root_certificates") &&
        !equals_lower(last_word, "thumbprint") && !equals_lower(last_word, "thumbprints"))
        return false;
    while (true) {
        const auto comma = value.find(',');
        const std::string_view item = trim(value.substr(0, comma));
        if (!(loaded && item == "*") && !is_thumbprint(item)) return false;
        if (comma == std::string_view::npos) return true;
        value = value.substr(comma + 1);
    }
}

}  // namespace

bool is_placeholder(std::string_view value) {
    value = trim(value);
    return value.size() >= kShortestPlaceholder && value.size() <= kLongestPlaceholder &&
           (is_variable(value) || is_words_in_brackets(value) || is_key_vault_reference(value) ||
            is_app_configuration_reference(value));
}

bool is_placeholder_in(std::string_view text, Span value) {
    const auto [from, to] = value;
    const bool braced = from > 0 && to < text.size() && text[from - 1] == '{' && text[to] == '}';
    if (to - from + (braced ? 2 : 0) < kShortestPlaceholder) return false;
    return is_placeholder(text.substr(from, to - from)) ||
           (braced && is_placeholder(text.substr(from - 1, to - from + 2)));
}

bool is_public_value(std::string_view name, std::string_view last_word, std::string_view value) {
    return is_placeholder(value) || is_public_key_armour(value) ||
           is_published_key(name, last_word, value) ||
           is_application_insights_authentication(value) || is_identity_switch(last_word, value) ||
           is_certificate_list(name, last_word, value);
}

}  // namespace zolm::features::secret_forms
