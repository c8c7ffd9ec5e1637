/*
 * Reads live app settings and App Configuration values through az and classifies each live setting
 * against the expected ones. Both listings pass through read_pairs into a SettingMap;
 * compare_app_settings takes the two maps, sends each live entry through check_app_setting and
 * adds the keys that are not live. check_app_setting tries a Key Vault reference first, then an
 * incomplete connection string, then the comparison, and the first that applies decides the
 * status. Comparing can therefore run az, once per parsed reference, one after another.
 */
#include "services/azure/app_settings.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/text.hpp"
#include "services/azure/az_runner.hpp"
#include "services/azure/json_fields.hpp"

namespace zolm::azure {

namespace {

using nlohmann::json;

constexpr std::string_view kKeyVaultPrefix = "@Microsoft.KeyVault(";

std::string_view trim_start(std::string_view text) {
    // trim() hands back a view into `text`, so its start is where the white space ends.
    const std::string_view inner = trim(text);
    return text.substr(static_cast<std::size_t>(inner.data() - text.data()));
}

// Empty pieces are kept: "a//b" split at "/" gives "a", "" and "b". There is at least one piece,
// so back() may be called on the result. The views point into `text`, which must outlive them.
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
SettingMap read_pairs(const json& elements, std::string_view key_member) {
    SettingMap map;
    for (const auto& element : elements) {
        // An element that yields no key string is skipped; a key listed twice keeps the later
        // value.
        const std::string* key = json_string_at(element, {key_member});
        if (!key) continue;
        map.insert_or_assign(*key, json_text_at(element, {"value"}));
    }
    return map;
}

// What az reads after "--settings" from the private file: one JSON object with the setting, which
// az takes as a whole (and whose "@" it never reads as a file name), so any name and value arrive
// as given, Key Vault references included.
Result<std::string> settings_document(std::string_view key, std::string_view value) {
    if (key.empty()) return Error{"Refused to set the app setting: its name is empty."};
    try {
        // The inner braces make one object member: "Mode" and "on" become {"Mode":"on"}. Building
        // accepts any bytes and dump() is what throws on invalid UTF-8, so it has to stay inside
        // the try.
        return json{{std::string(key), std::string(value)}}.dump();
    } catch (const json::exception&) {
        return Error{"Refused to set the app setting: its name or value is not valid UTF-8."};
    }
}

}  // namespace

Result<SettingMap> list_app_settings(std::string_view subscription, std::string_view resource_group,
                                     std::string_view app_name) {
    auto document =
        run_az_json({"webapp", "config", "appsettings", "list", "--subscription",
                     std::string(subscription), "--resource-group", std::string(resource_group),
                     "--name", std::string(app_name), "--output", "json"},
                    "az appsettings failed", Stderr::AsIs);
    if (!document) return Error{document.error()};
    // Output that is not the list of settings is a failed read: compared as "no settings", every
    // expected key would look missing.
    if (!document->is_array()) {
        // type_name() gives a word such as "object" or "null", so no part of the output, which may
        // hold setting values, gets into the error text.
        return Error{fmt::format("parse: expected a JSON array, found {}", document->type_name())};
    }
    return read_pairs(document.value(), "name");
}

Result<std::monostate> set_app_setting(std::string_view subscription,
                                       std::string_view resource_group, std::string_view app_name,
                                       std::string_view key, std::string_view value) {
    // Built before az starts, so a refused name or value changes nothing in Azure.
    auto document = settings_document(key, value);
    if (!document) return Error{document.error()};
    // The value never goes on the command line, where every local user could read it.
    auto done = run_az_text(
        {"webapp", "config", "appsettings", "set", "--subscription", std::string(subscription),
         "--resource-group", std::string(resource_group), "--name", std::string(app_name)},
        "az appsettings set", Stderr::Trimmed,
        AzFileArgument{"--settings", std::move(document).value()});
    if (!done) return Error{done.error()};
    return std::monostate{};
}

Result<SettingMap> list_app_config_values(std::string_view subscription,
                                          std::string_view store_name) {
    // With "login" az reads the store as the signed-in account instead of using an access key. The
    // query cuts each entry down to the two members read_pairs takes.
    auto document =
        run_az_json({"appconfig", "kv", "list", "--subscription", std::string(subscription),
                     "--name", std::string(store_name), "--auth-mode", "login", "--all", "--query",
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
    // tsv prints the bare text. As JSON, an empty secret would arrive as two quote characters and
    // pass for a value in check_app_setting.
    return run_az_tsv({"keyvault", "secret", "show", "--vault-name", std::string(vault_name),
                       "--name", std::string(secret_name), "--query", "value", "-o", "tsv"},
                      "az keyvault secret show", Stderr::Trimmed);
}

std::optional<KeyVaultReference> parse_key_vault_reference(std::string_view value) {
    const std::string_view text = trim_start(value);
    // The prefix has 20 characters, so text that gets past here has at least 21 and the length
    // below cannot go under zero. "@Microsoft.KeyVault()" leaves an empty `inner`, which names no
    // vault and ends as nullopt.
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
    // A complete name pair wins over a SecretUri; with just one half of it, the address is still
    // tried.
    if (vault && secret) return KeyVaultReference{std::string(*vault), std::string(*secret)};
    if (!uri) return std::nullopt;

    std::string_view address = *uri;
    // With a version and a closing slash the split below would give seven pieces, the last one
    // empty, and the secret name would be lost.
    while (address.ends_with('/'))
        address.remove_suffix(1);

    const auto scheme_end = address.find("//");
    if (scheme_end == std::string_view::npos) return std::nullopt;
    std::string_view host = address.substr(scheme_end + 2);
    host = host.substr(0, host.find("//"));
    const std::string_view vault_name = host.substr(0, host.find('.'));

    // https://{vault}.vault.azure.net/secrets/{name}[/{version}]: six pieces carry a version.
    const auto pieces = split(address, '/');
    // An address with secret "db" and version "v2" splits into "https:", "", the host, "secrets",
    // "db" and "v2", so index 4 is the name. Without a version there are five pieces and the last
    // one is "db".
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
        // Cutting at the first "=" keeps the padding of a base64 key out of the way:
        // "AccountKey=ab==" gives "AccountKey". Keys are compared whole, so SharedAccessKeyName
        // does not count as SharedAccessKey.
        keys.push_back(trim(piece.substr(0, piece.find('='))));
    }
    const auto has = [&](std::string_view key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    // A storage account's string ("DefaultEndpointsProtocol=https;AccountName=...;AccountKey=...")
    // holds an AccountKey without an AccountEndpoint, which is Cosmos DB's pair: it can only lack
    // its key.
    if (has("AccountName") || has("DefaultEndpointsProtocol")) {
        if (has("DefaultEndpointsProtocol") && !has("AccountKey")) return "AccountKey";
        return std::nullopt;
    }
    struct Rule {
        std::string_view present, absent;
    };
    // Each pair stands in both directions, so either half alone reports the other: an Endpoint
    // with just a SharedAccessKeyName gives "SharedAccessKey". The first rule that fires ends the
    // search.
    static constexpr std::array<Rule, 4> kRules{{
        {"AccountEndpoint", "AccountKey"},
        {"AccountKey", "AccountEndpoint"},
        {"Endpoint", "SharedAccessKey"},
        {"SharedAccessKey", "Endpoint"},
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
        // Filled in before a status is chosen, so Key Vault and partial rows carry the expected
        // value as well.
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

    // Comes before the comparison: an incomplete string is reported even when App Configuration
    // expects exactly the same text.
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
            // Keys that are live already have their row from the first loop. The rows added here
            // run no az, even when the expected value is a Key Vault reference.
            if (live.contains(key)) continue;
            SettingCheck& row = rows.emplace_back();
            row.status.kind = SettingStatus::Missing;
            row.name = key;
            row.expected = value;
        }
    }
    // The maps have no order of their own, so this fixes the order of the rows. Byte order puts
    // "Zone" before "app".
    std::stable_sort(rows.begin(), rows.end(),
                     [](const SettingCheck& a, const SettingCheck& b) { return a.name < b.name; });
    return rows;
}

}  // namespace zolm::azure
