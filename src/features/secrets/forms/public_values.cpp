#include "features/secrets/forms/public_values.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "features/secrets/forms/chars.hpp"
#include "services/azure/app_settings.hpp"

namespace zolm::features::secret_forms {

namespace {

// A reference read by `azure::parse_key_vault_reference` runs to the value's last ")"; it is public
// only as the whole value, its first ")" last: whatever stands after that ")" is read as any value
// is ("@Microsoft.KeyVault(VaultName=kv;SecretName=db) Password=(hunter2)").
bool is_key_vault_reference(std::string_view value) {
    return value.find(')') + 1 == value.size() && azure::parse_key_vault_reference(value);
}

bool is_app_configuration_reference(std::string_view value) {
    constexpr std::string_view kPrefix = "@Microsoft.AppConfiguration(";
    if (!value.starts_with(kPrefix) || !value.ends_with(')')) return false;
    std::string_view rest = value.substr(kPrefix.size(), value.size() - kPrefix.size() - 1);
    bool endpoint = false;
    bool key = false;
    while (!rest.empty()) {
        const auto end = std::min(rest.find(';'), rest.size());
        const std::string_view pair = trim(rest.substr(0, end));
        rest = rest.substr(std::min(end + 1, rest.size()));
        const auto joiner = pair.find('=');
        if (joiner == std::string_view::npos) return false;
        const std::string_view name = trim(pair.substr(0, joiner));
        const std::string_view text = trim(pair.substr(joiner + 1));
        if (equals_lower(name, "endpoint")) {
            endpoint = text.starts_with("https://") && text.find('@') == std::string_view::npos;
        } else if (equals_lower(name, "key")) {
            key = !text.empty();
        } else if (!equals_lower(name, "label")) {
            return false;
        }
    }
    return endpoint && key;
}

bool is_identity_switch(std::string_view last_word, std::string_view value) {
    return equals_lower(value, "managedidentity") && equals_lower(last_word, "credential");
}

bool is_thumbprint(std::string_view text) {
    return text.size() == 40 && is_hex_text(text);
}

// Thumbprints or "*" (every certificate), parted by ",", under WEBSITE_LOAD_CERTIFICATES; or
// thumbprints alone under a name whose last word says it holds them ("CertificateThumbprint").
bool is_certificate_list(std::string_view name, std::string_view last_word,
                         std::string_view value) {
    const bool loaded = equals_lower(name, "website_load_certificates");
    if (!loaded && !equals_lower(last_word, "thumbprint") &&
        !equals_lower(last_word, "thumbprints"))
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

bool is_public_value(std::string_view name, std::string_view last_word, std::string_view value) {
    return is_key_vault_reference(value) || is_app_configuration_reference(value) ||
           is_identity_switch(last_word, value) || is_certificate_list(name, last_word, value);
}

}  // namespace zolm::features::secret_forms
