#include "services/azure/app_settings.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/text.hpp"
#include "services/azure/az_runner.hpp"

namespace zolm::azure {

namespace {

using nlohmann::json;

constexpr std::string_view kKeyVaultPrefix = "@Microsoft.KeyVault(";

std::string_view trim_start(std::string_view text) {
    // trim() hands back a view into `text`, so its start is where the white space ends.
    const std::string_view inner = trim(text);
    return text.substr(static_cast<std::size_t>(inner.data() - text.data()));
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (;;) {
        const auto at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return pieces;
        text.remove_prefix(at + 1);
    }
}

// Both listings are arrays of objects; `key_member` names the member that is the map's key.
SettingMap read_pairs(const json& elements, const char* key_member) {
    SettingMap map;
    for (const auto& element : elements) {
        if (!element.is_object()) continue;
        const auto key = element.find(key_member);
        if (key == element.end() || !key->is_string()) continue;
        const auto value = element.find("value");
        map.insert_or_assign(key->get<std::string>(), value != element.end() && value->is_string()
                                                          ? value->get<std::string>()
                                                          : std::string());
    }
    return map;
}

// az reads the text after an argument's first "=" as a file name when it starts with "@"
// ("NAME=@path" is loaded like "@path"). Names taken from a Key Vault reference are Azure's free
// text, so such a name must not make az read a local file into its error message.
bool az_would_read_file_after_equals(std::string_view argument) {
    const auto equals = argument.find('=');
    return equals != std::string_view::npos && argument.substr(equals + 1).starts_with('@');
}

// The argument after "--settings". az splits "NAME=VALUE" at its first "=", so a name may not
// hold one, and it tries the whole argument as JSON (or a Python literal) first, which a quote in
// the name could make succeed with other settings than meant.
Result<std::string> settings_argument(std::string_view key, std::string_view value) {
    if (key.empty() || key.find_first_of("=\"'") != std::string_view::npos) {
        return Error{
            "Refused to set the app setting: its name is empty or holds \"=\" or a quotation "
            "mark, which az would read as something else."};
    }
    // az loads a file for a value that starts with "@" ("NAME=@path"), which would put a local
    // file into the setting. Such values (Key Vault and App Configuration references among them)
    // go as a JSON object instead, whose "@" are written as \u0040 so that az finds none.
    if (!value.starts_with('@')) return fmt::format("{}={}", key, value);
    std::string object;
    try {
        object = json{{std::string(key), std::string(value)}}.dump();
    } catch (const json::exception&) {
        return Error{"Refused to set the app setting: its name or value is not valid UTF-8."};
    }
    std::string out;
    out.reserve(object.size() + 16);
    for (const char c : object) {
        if (c == '@') {
            out += "\\u0040";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

Result<SettingMap> list_app_settings(std::string_view subscription, std::string_view resource_group,
                                     std::string_view app_name) {
    auto text =
        run_az_text({"webapp", "config", "appsettings", "list", "--subscription",
                     std::string(subscription), "--resource-group", std::string(resource_group),
                     "--name", std::string(app_name), "--output", "json"},
                    "az appsettings failed", Stderr::AsIs);
    if (!text) return Error{text.error()};
    const json document = json::parse(text.value(), nullptr, /*allow_exceptions=*/false);
    if (!document.is_array()) return SettingMap{};
    return read_pairs(document, "name");
}

Result<std::monostate> set_app_setting(std::string_view subscription,
                                       std::string_view resource_group, std::string_view app_name,
                                       std::string_view key, std::string_view value) {
    auto setting = settings_argument(key, value);
    if (!setting) return Error{setting.error()};
    auto done =
        run_az_text({"webapp", "config", "appsettings", "set", "--subscription",
                     std::string(subscription), "--resource-group", std::string(resource_group),
                     "--name", std::string(app_name), "--settings", std::move(setting).value()},
                    "az appsettings set", Stderr::Trimmed);
    if (!done) return Error{done.error()};
    return std::monostate{};
}

Result<SettingMap> list_app_config_values(std::string_view subscription,
                                          std::string_view store_name) {
    auto document =
        run_az_json({"appconfig", "kv", "list", "--subscription", std::string(subscription),
                     "--name", std::string(store_name), "--auth-mode", "login", "--query",
                     "[].{key:key,value:value}", "-o", "json"},
                    "az appconfig kv list", Stderr::Trimmed);
    if (!document) return Error{document.error()};
    if (!document->is_array()) {
        return Error{fmt::format("parse: expected a JSON array, found {}", document->type_name())};
    }
    return read_pairs(document.value(), "key");
}

Result<std::string> get_key_vault_secret(std::string_view vault_name,
                                         std::string_view secret_name) {
    if (az_would_read_file_after_equals(vault_name) ||
        az_would_read_file_after_equals(secret_name)) {
        return Error{
            "Refused to run az: a value holds \"=@\", which az would read as a file name."};
    }
    return run_az_tsv({"keyvault", "secret", "show", "--vault-name", std::string(vault_name),
                       "--name", std::string(secret_name), "--query", "value", "-o", "tsv"},
                      "az keyvault secret show", Stderr::Trimmed);
}

std::optional<KeyVaultReference> parse_key_vault_reference(std::string_view value) {
    const std::string_view text = trim_start(value);
    if (!text.starts_with(kKeyVaultPrefix) || text.size() <= kKeyVaultPrefix.size() ||
        !text.ends_with(')')) {
        return std::nullopt;
    }
    const std::string_view inner =
        text.substr(kKeyVaultPrefix.size(), text.size() - kKeyVaultPrefix.size() - 1);

    std::optional<std::string_view> vault, secret, uri;
    for (const std::string_view piece : split(inner, ';')) {
        if (piece.size() < 10) continue;
        if (piece.starts_with("VaultName=")) {
            vault = piece.substr(10);
        } else if (piece.starts_with("SecretName=")) {
            secret = piece.substr(11);
        } else if (piece.starts_with("SecretUri=")) {
            uri = piece.substr(10);
        }
    }
    if (vault && secret) return KeyVaultReference{std::string(*vault), std::string(*secret)};
    if (!uri) return std::nullopt;

    std::string_view address = *uri;
    while (address.ends_with('/'))
        address.remove_suffix(1);

    const auto scheme_end = address.find("//");
    if (scheme_end == std::string_view::npos) return std::nullopt;
    std::string_view host = address.substr(scheme_end + 2);
    host = host.substr(0, host.find("//"));
    const std::string_view vault_name = host.substr(0, host.find('.'));

    // https://{vault}.vault.azure.net/secrets/{name}[/{version}]: six pieces carry a version.
    const auto pieces = split(address, '/');
    const std::string_view secret_name = pieces.size() == 6 ? pieces[4] : pieces.back();

    if (vault_name.empty() || secret_name.empty()) return std::nullopt;
    return KeyVaultReference{std::string(vault_name), std::string(secret_name)};
}

std::optional<std::string> missing_connection_string_key(std::string_view value) {
    if (value.find('=') == std::string_view::npos || value.find(';') == std::string_view::npos) {
        return std::nullopt;
    }
    std::vector<std::string_view> keys;
    for (const std::string_view piece : split(value, ';')) {
        keys.push_back(trim(piece.substr(0, piece.find('='))));
    }
    const auto has = [&](std::string_view key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    struct Rule {
        std::string_view present, absent;
    };
    static constexpr std::array<Rule, 5> kRules{{
        {"AccountEndpoint", "AccountKey"},
        {"AccountKey", "AccountEndpoint"},
        {"Endpoint", "SharedAccessKey"},
        {"SharedAccessKey", "Endpoint"},
        {"DefaultEndpointsProtocol", "AccountKey"},
    }};
    for (const auto& rule : kRules) {
        if (has(rule.present) && !has(rule.absent)) return std::string(rule.absent);
    }
    return std::nullopt;
}

SettingCheck check_app_setting(std::string_view name, std::string_view live_value,
                               const std::optional<SettingMap>& expected_values) {
    SettingCheck row{.name = std::string(name), .live_value = std::string(live_value)};
    if (expected_values) {
        if (const auto it = expected_values->find(row.name); it != expected_values->end()) {
            row.expected = it->second;
        }
    }

    if (trim_start(live_value).starts_with(kKeyVaultPrefix)) {
        const auto reference = parse_key_vault_reference(live_value);
        if (!reference) {
            row.status = {SettingStatus::KvFailed, "malformed Key Vault reference"};
            return row;
        }
        // Only whether the secret has a value matters; the value itself ends with this scope.
        const auto secret = get_key_vault_secret(reference->vault_name, reference->secret_name);
        if (!secret) {
            row.status = {SettingStatus::KvFailed, secret.error()};
        } else if (secret.value().empty()) {
            row.status = {SettingStatus::KvFailed, "secret resolved to an empty value"};
        } else {
            row.status = {SettingStatus::KvResolved, {}};
        }
        return row;
    }

    if (auto key = missing_connection_string_key(live_value)) {
        row.status = {SettingStatus::PartialLiteral, std::move(*key)};
    } else if (!row.expected) {
        row.status = {SettingStatus::NoExpected, {}};
    } else if (*row.expected == live_value) {
        row.status = {SettingStatus::Match, {}};
    } else {
        row.status = {SettingStatus::Differs, {}};
    }
    return row;
}

std::vector<SettingCheck> compare_app_settings(const SettingMap& live,
                                               const std::optional<SettingMap>& expected_values) {
    std::vector<SettingCheck> rows;
    rows.reserve(live.size() + (expected_values ? expected_values->size() : 0));
    for (const auto& [name, value] : live) {
        rows.push_back(check_app_setting(name, value, expected_values));
    }
    if (expected_values) {
        for (const auto& [key, value] : *expected_values) {
            if (live.contains(key)) continue;
            rows.push_back(
                {.status = {SettingStatus::Missing, {}}, .name = key, .expected = value});
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const SettingCheck& a, const SettingCheck& b) { return a.name < b.name; });
    return rows;
}

}  // namespace zolm::azure
