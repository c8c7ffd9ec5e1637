#pragma once
// App settings of a web app or Function App, the key-values of an App Configuration store, Key
// Vault references and their secrets, and the comparison of each live setting with the value App
// Configuration expects for it.
//
// A Key Vault secret is read only to tell a reference that resolves from one that does not: its
// value is dropped at once and never reaches a row, an error text or a log line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "base/result.hpp"

namespace zolm::azure {

// Setting name (or App Configuration key) to value. Order carries no meaning.
using SettingMap = std::unordered_map<std::string, std::string>;

struct KeyVaultReference {
    std::string vault_name;
    std::string secret_name;

    bool operator==(const KeyVaultReference&) const = default;
};

struct SettingStatus {
    enum Kind : std::uint8_t {
        Match,           // the live value equals the App Configuration value
        Differs,         // it differs from the App Configuration value
        KvResolved,      // a Key Vault reference whose secret is not empty
        KvFailed,        // a Key Vault reference that did not resolve; `detail` says why
        PartialLiteral,  // a connection string without the partner of a key; `detail` names it
        NoExpected,      // App Configuration has no value for the setting
        Missing,         // App Configuration has a key that is not a live setting
    };
    Kind kind = NoExpected;
    std::string detail;

    bool operator==(const SettingStatus&) const = default;
};

struct SettingCheck {
    SettingStatus status;
    std::string name;
    std::string live_value;               // empty for a Missing row
    std::optional<std::string> expected;  // the App Configuration value of the name

    bool operator==(const SettingCheck&) const = default;
};

Result<SettingMap> list_app_settings(std::string_view subscription, std::string_view resource_group,
                                     std::string_view app_name);

// The name and value reach az through an owner-only temporary file, never its command line.
Result<std::monostate> set_app_setting(std::string_view subscription,
                                       std::string_view resource_group, std::string_view app_name,
                                       std::string_view key, std::string_view value);

// Every key of the store: az lists at most 100 unless asked for all, and a key left out would
// read as missing.
Result<SettingMap> list_app_config_values(std::string_view subscription,
                                          std::string_view store_name);

// The secret's value, trimmed (possibly empty). Callers only test it for emptiness and drop it.
Result<std::string> get_key_vault_secret(std::string_view vault_name, std::string_view secret_name);

// "@Microsoft.KeyVault(VaultName=...;SecretName=...)" or "@Microsoft.KeyVault(SecretUri=...)".
std::optional<KeyVaultReference> parse_key_vault_reference(std::string_view value);

// The key a literal connection string lacks ("AccountKey" for an endpoint without its key...). A
// storage account's string (one with AccountName or DefaultEndpointsProtocol) lacks at most its
// AccountKey.
std::optional<std::string> missing_connection_string_key(std::string_view value);

// One live setting against the App Configuration values (none: nothing is expected). Runs one
// Key Vault read when the value is a Key Vault reference.
SettingCheck check_app_setting(std::string_view name, std::string_view live_value,
                               const std::optional<SettingMap>& expected_values);

// One row per live setting, then a Missing row per App Configuration key without a live
// setting, sorted by name in byte order.
std::vector<SettingCheck> compare_app_settings(const SettingMap& live,
                                               const std::optional<SettingMap>& expected_values);

}  // namespace zolm::azure
