/*
 * Checks reading and writing an app's settings through az, reading App Configuration values and
 * Key Vault secrets, and the comparison of live with expected settings. Reads turn az's JSON into
 * a name-to-value map, and a write sends one setting through a pipe. The comparison joins the two
 * maps by name: a live value that is a Key Vault reference leads to a secret read, and a literal
 * one is searched for a missing connection string key. FakeAz answers from rules and records each
 * call, so the tests check both the result and what az was given. A secret's value must not appear
 * in a comparison row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../../support/app_config_reads.hpp"
#include "../../support/az_failures.hpp"
#include "../../support/azure_shapes.hpp"
#include "../../support/fake_az.hpp"
#include "services/azure/app_settings.hpp"

namespace zolm::azure {
namespace {

using testing::answer;
using testing::error_of;
using testing::failure;
using testing::FakeAz;
using testing::NoAzOnPath;
using testing::rules;
using Argv = std::vector<std::string>;
using nlohmann::json;

const Argv kListSettings{"webapp",         "config",    "appsettings",      "list",
                         "--subscription", "sub-1",     "--resource-group", "rg-int",
                         "--name",         "la-orders", "--output",         "json"};
const Argv kListConfig = testing::app_config_list_argv("sub-1", "appcs-int");

// The fixed front part of the command. The two arguments that follow, --settings and the pipe's
// path, are left out, so that a rule can match by prefix and the test can check them separately.
Argv set_argv() {
    return {"webapp", "config",           "appsettings", "set",    "--subscription",
            "sub-1",  "--resource-group", "rg-int",      "--name", "la-orders"};
}

Argv secret_argv(const std::string& vault, const std::string& secret) {
    return {"keyvault", "secret",  "show",  "--vault-name", vault, "--name",
            secret,     "--query", "value", "-o",           "tsv"};
}

// Seven entries come in and four settings come out: the null name and the bare string are dropped,
// a null value becomes an empty one, and the second sb_queue_orders replaces the first. The Key
// Vault reference is passed through as text; the single recorded call shows that it was not
// resolved.
TEST(AppSettings, ListsLiveSettings) {
    FakeAz az(rules({answer(kListSettings, R"json([
  {
    "name": "FUNCTIONS_EXTENSION_VERSION",
    "slotSetting": false,
    "value": "~4"
  },
  {
    "name": "sb_queue_orders",
    "slotSetting": false,
    "value": "orders-in"
  },
  {
    "name": "StorageSecret",
    "slotSetting": true,
    "value": "@Microsoft.KeyVault(VaultName=kv-int;SecretName=storage-key)"
  },
  {
    "name": "EMPTY",
    "slotSetting": false,
    "value": null
  },
  {
    "name": null,
    "value": "dropped"
  },
  "not an object",
  {
    "name": "sb_queue_orders",
    "slotSetting": false,
    "value": "orders-in-v2"
  }
]
)json")}));
    auto settings = list_app_settings("sub-1", "rg-int", "la-orders");
    ASSERT_TRUE(settings.ok()) << settings.error();
    const SettingMap expected{
        {"FUNCTIONS_EXTENSION_VERSION", "~4"},
        {"sb_queue_orders", "orders-in-v2"},
        {"StorageSecret", "@Microsoft.KeyVault(VaultName=kv-int;SecretName=storage-key)"},
        {"EMPTY", ""},
    };
    EXPECT_EQ(settings.value(), expected);
    EXPECT_EQ(az.argvs(), std::vector<Argv>{kListSettings});
}

// A valid array with text after it is not accepted in part. The start of the answer quoted in the
// error stops before the first name or value: in the fourth case it is "[{" and an ellipsis.
TEST(AppSettings, UnreadableLiveSettingsAreAFailedRead) {
    // JSON of another shape keeps the reader's words; what is not JSON says so, and never shows
    // a value.
    const std::pair<const char*, const char*> cases[] = {
        {"", "Azure answered with nothing where JSON was expected."},
        {"null\n", "parse: expected a JSON array, found null"},
        {"{\"name\": \"A\", \"value\": \"1\"}\n", "parse: expected a JSON array, found object"},
        {"[{\"name\": \"A\", \"value\": \"s3cret\"}] trailing",
         "Azure answered with something that is not JSON (first bytes: [{…)"},
        {"<html>", "Azure answered with something that is not JSON (first bytes: <html>)"},
    };
    for (const auto& [output, error] : cases) {
        FakeAz az(rules({answer(kListSettings, output)}));
        auto settings = list_app_settings("sub-1", "rg-int", "la-orders");
        ASSERT_FALSE(settings.ok()) << output;
        EXPECT_EQ(settings.error(), error) << output;
    }
}

TEST(AppSettings, ListsAppConfigurationValues) {
    json numbered = testing::app_config_key_value("", "dropped");
    numbered["key"] = 7;
    FakeAz az(rules({{{"argv", kListConfig},
                      {"stdout_json",
                       json::array({testing::app_config_key_value("sb_queue_orders", "orders-in"),
                                    {{"key", "FeatureX"}, {"value", nullptr}, {"label", "dev"}},
                                    numbered,
                                    testing::app_config_key_value("FeatureX", "on")})}}}));
    auto values = list_app_config_values("sub-1", "appcs-int");
    ASSERT_TRUE(values.ok()) << values.error();
    // FeatureX comes twice, first as null with the label dev and then as "on"; the label does not
    // keep them apart and the later entry wins. The entry whose key is the number 7 is dropped.
    EXPECT_EQ(values.value(), (SettingMap{{"sb_queue_orders", "orders-in"}, {"FeatureX", "on"}}));
    EXPECT_EQ(az.argvs(), std::vector<Argv>{kListConfig});

    // Made while the first fake is still alive, it answers the calls from here on. An object in
    // place of the list fails the whole read.
    FakeAz not_a_list(rules({answer(kListConfig, "{\"items\": []}\n")}));
    EXPECT_EQ(error_of(list_app_config_values("sub-1", "appcs-int")),
              "parse: expected a JSON array, found object");
}

// The setting goes to az as "--settings @/dev/fd/3": a JSON object on a pipe az inherits, never
// on the command line, where any local user could read it while az runs, nor in a file.
TEST(AppSettings, SetsOneSettingThroughAnInheritedPipe) {
    // The values hold text that a shell or az could treat specially on a command line: separators,
    // quotes, a leading "@", a line break. Each has to come back from the pipe exactly.
    const struct {
        std::string key;
        std::string value;
    } cases[] = {
        {"sb_queue_orders", "orders-in"},
        {"Conn", "Endpoint=sb://x/;SharedAccessKeyName=Root;SharedAccessKey=a2V5PQ=="},
        {"Url", "https://x/?a=1&b=$c|d^e%PATH%\"q\" <>"},
        {"Blank", ""},
        {"Mixed", "=@not-a-file"},
        {"Secret", "@Microsoft.KeyVault(VaultName=kv-int;SecretName=storage-key)"},
        {"Ref", "@Microsoft.AppConfiguration(Endpoint=https://appcs-int.azconfig.io; Key=k)"},
        {"Local", "@~/.azure/msal_token_cache.json"},
        {"Quote", "@a\"b\\c\nd"},
        // The name goes the same way, so az has nothing to split or misread in it either.
        {"A=B", "-starts-like-an-option"},
        {"{'A':'x", "after a quote"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        FakeAz az(rules({{{"prefix", set_argv()}, {"stdout", "[]\n"}}}));
        auto done = set_app_setting("sub-1", "rg-int", "la-orders", c.key, c.value);
        EXPECT_TRUE(done.ok()) << done.error();

        const auto calls = az.calls();
        ASSERT_EQ(calls.size(), 1u);
        const auto argv = calls[0]["argv"].get<Argv>();
        const Argv words = set_argv();
        ASSERT_EQ(argv.size(), words.size() + 2);
        EXPECT_TRUE(std::equal(words.begin(), words.end(), argv.begin()));
        EXPECT_EQ(argv[argv.size() - 2], "--settings");
        // An empty string is found in every string, so the search would fail for the Blank case.
        if (!c.value.empty()) {
            for (const auto& argument : argv)
                EXPECT_EQ(argument.find(c.value), std::string::npos) << argument;
        }
        // What the fake read while it ran: one file, at descriptor 3, the same path as in the last
        // argument.
        const auto& files = calls[0]["files"];
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0]["path"], "/dev/fd/3");
        EXPECT_EQ(argv.back(), "@/dev/fd/3");
        // What az reads back is the setting, unaltered.
        EXPECT_EQ(nlohmann::json::parse(files[0]["text"].get<std::string>()),
                  (nlohmann::json{{c.key, c.value}}));
    }
}

TEST(AppSettings, RefusalsRunNothingAndWriteNoFile) {
    FakeAz az(rules({}));
    // Nothing is written to the temporary folder.
    testing::TempDir tmp;
    ::setenv("TMPDIR", tmp.path().c_str(), 1);
    EXPECT_EQ(error_of(set_app_setting("sub-1", "rg-int", "la-orders", "", "y")),
              "Refused to set the app setting: its name is empty.");
    // The byte FF never occurs in UTF-8, and the setting travels as JSON, which has to be valid
    // UTF-8.
    EXPECT_EQ(error_of(set_app_setting("sub-1", "rg-int", "la-orders", "K", "\xFF")),
              "Refused to set the app setting: its name or value is not valid UTF-8.");
    // A user value on the command line is still refused when az would misread it.
    for (const char* app : {"@la-orders", "--debug"}) {
        // Name and value are valid here, so the refusal can only come from the app name, which
        // still goes on the command line.
        const auto error = error_of(set_app_setting("sub-1", "rg-int", app, "K", "V"));
        ASSERT_TRUE(error) << app;
        EXPECT_TRUE(error->starts_with("Refused to run az: a value starts with")) << *error;
    }
    ::unsetenv("TMPDIR");
    EXPECT_TRUE(az.argvs().empty());
    // TMPDIR pointed here during the calls, so a temporary file left behind by one of them would
    // show.
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

// A reference gives vault and secret either as two names or through SecretUri. The pair wins when
// both names are there; with only one of them the URI is used, so VaultName=kv1 with a URI for kv2
// and s2 gives kv2 and s2. A version after the secret's name is ignored, and so are trailing
// slashes.
TEST(AppSettings, KeyVaultReferences) {
    const std::string kv = "@Microsoft.KeyVault(";
    // Blanks before the reference are skipped, a Unicode em space included, but one after the
    // closing bracket makes it malformed. Names are matched exactly: "vaultname", or "SecretName"
    // with a space before it, is not recognised. When a name is repeated the last one counts.
    const struct {
        std::string value;
        // Empty names still make a reference, with two empty strings; nullopt is for text that
        // gives no reference, plain values included.
        std::optional<KeyVaultReference> reference;
    } cases[] = {
        {" " + kv + "VaultName=kv1;SecretName=s1)", KeyVaultReference{"kv1", "s1"}},
        {"\xE2\x80\x83\t" + kv + "VaultName=kv1;SecretName=s1)", KeyVaultReference{"kv1", "s1"}},
        {kv + "VaultName=kv1;SecretName=s1) ", std::nullopt},
        {kv + "VaultName=kv1; SecretName=s1)", std::nullopt},
        {kv + "SecretName=s1;VaultName=kv1;SecretUri=https://kv9.vault.azure.net/secrets/s9)",
         KeyVaultReference{"kv1", "s1"}},
        {kv + "SecretUri=https://kv2.vault.azure.net/secrets/s2/)", KeyVaultReference{"kv2", "s2"}},
        {kv + "SecretUri=https://kv2.vault.azure.net/secrets/s2/0a1b2c3d4e5f)",
         KeyVaultReference{"kv2", "s2"}},
        {kv + "SecretUri=https://kv2.vault.azure.net/secrets/s2//)",
         KeyVaultReference{"kv2", "s2"}},
        {kv + "VaultName=kv1;SecretUri=https://kv2.vault.azure.net/secrets/s2)",
         KeyVaultReference{"kv2", "s2"}},
        {kv + "VaultName=;SecretName=)", KeyVaultReference{"", ""}},
        {kv + "VaultName=a;VaultName=b;SecretName=s)", KeyVaultReference{"b", "s"}},
        {kv + "SecretUri=kv2.vault.azure.net/secrets/s2)", std::nullopt},
        {kv + "SecretUri=https://)", std::nullopt},
        {kv + "vaultname=kv1;secretname=s1)", std::nullopt},
        {kv + ")", std::nullopt},
        {kv, std::nullopt},
        {"@Microsoft.KeyVault", std::nullopt},
        {"plain value", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_key_vault_reference(c.value), c.reference) << c.value;
}

// An absent part is named only when the others mark the text as a connection string that needs it.
// Endpoint alone gives nothing; with SharedAccessKeyName beside it, "SharedAccessKey" is missing.
// A storage string with a shared access signature needs no AccountKey.
TEST(AppSettings, MissingConnectionStringKeys) {
    const struct {
        const char* value;
        // nullopt covers both a complete connection string and text that is none, such as "a;b",
        // so it does not prove that a value is usable. Names are trimmed but keep their case: "
        // AccountEndpoint " counts, "accountendpoint" does not.
        std::optional<std::string> missing;
    } cases[] = {
        // Storage accounts: every Function App's AzureWebJobsStorage is one.
        {"DefaultEndpointsProtocol=https;AccountName=stint;AccountKey=Zm9vYmFyYmF6cXV4+/8w==;"
         "EndpointSuffix=core.windows.net",
         std::nullopt},
        {"DefaultEndpointsProtocol=https;AccountName=stint;EndpointSuffix=core.windows.net",
         "AccountKey"},
        {"AccountName=stint;AccountKey=Zm9vYmFy==", std::nullopt},
        // A storage string signed with a SAS names each service's endpoint instead.
        {"BlobEndpoint=https://stint.blob.core.windows.net/;QueueEndpoint=https://"
         "stint.queue.core.windows.net/;SharedAccessSignature=sv=2022-11-02&ss=bq&srt=sco&sp=rl&"
         "se=2027-01-01T00:00:00Z&sig=abc%3D",
         std::nullopt},
        // Cosmos DB.
        {"AccountEndpoint=https://cosmos-int.documents.azure.com:443/;AccountKey=Zm9vYmFy==;",
         std::nullopt},
        {"AccountEndpoint=https://cosmos-int.documents.azure.com:443/;Database=orders",
         "AccountKey"},
        {"AccountKey=Zm9vYmFy==;Database=orders", "AccountEndpoint"},
        // Service Bus and Event Hubs.
        {"Endpoint=sb://sb-int.servicebus.windows.net/;SharedAccessKeyName=Root;"
         "SharedAccessKey=abc=",
         std::nullopt},
        {"Endpoint=sb://sb-int.servicebus.windows.net/;SharedAccessKeyName=Root",
         "SharedAccessKey"},
        {"Endpoint=sb://eh-int.servicebus.windows.net/;SharedAccessKeyName=send;"
         "SharedAccessKey=abc=;EntityPath=telemetry",
         std::nullopt},
        {"SharedAccessKey=abc=;EntityPath=q", "Endpoint"},
        {" AccountEndpoint =https://c/; Database=x", "AccountKey"},
        {"accountendpoint=https://c/;Database=x", std::nullopt},
        {"Endpoint=sb://sb-int.servicebus.windows.net/", std::nullopt},
        {"a;b", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(missing_connection_string_key(c.value), c.missing) << c.value;
}

// Takes seven statuses through one comparison. Ten live and seven expected settings share five
// names, which gives twelve rows, one for each name found on either side.
TEST(AppSettings, ComparesLiveSettingsWithAppConfiguration) {
    const std::string secret = "Zx9-very-secret-value";
    FakeAz az(rules({
        {{"argv", secret_argv("kv-int", "storage-key")},
         {"stdout_json", testing::key_vault_secret("kv-int", "storage-key", secret)}},
        {{"argv", secret_argv("kv-int", "blank")},
         {"stdout_json", testing::key_vault_secret("kv-int", "blank", "")}},
        failure(secret_argv("kv-int", "gone"),
                "ERROR: (SecretNotFound) A secret with (name/id) gone was not found in this key "
                "vault. If you recently deleted this secret you may be able to recover it using "
                "the correct recovery command.\nCode: SecretNotFound\n"),
        failure(secret_argv("", ""), "ERROR: argument --vault-name: expected one argument\n", 2),
    }));
    const SettingMap live{
        {"B", "same"},
        {"a", "live"},
        {"A", "other"},
        {"Storage", "@Microsoft.KeyVault(VaultName=kv-int;SecretName=storage-key)"},
        {"Blank", " @Microsoft.KeyVault(SecretUri=https://kv-int.vault.azure.net/secrets/blank)"},
        {"Gone", "@Microsoft.KeyVault(VaultName=kv-int;SecretName=gone)"},
        {"Empties", "@Microsoft.KeyVault(VaultName=;SecretName=)"},
        {"Bad", "@Microsoft.KeyVault(VaultName=kv-int;SecretName=x) "},
        {"Cosmos", "AccountEndpoint=https://c/;Database=orders"},
        {"NoExp", "v"},
    };
    // The value for A ends in a space, which is enough to make it differ from the live one: the
    // texts are compared exactly. A and a are separate settings.
    const SettingMap expected{
        {"B", "same"},
        {"a", "expected"},
        {"A", "other "},
        {"Storage", "@Microsoft.KeyVault(VaultName=kv-int;SecretName=storage-key)"},
        {"Cosmos", "AccountEndpoint=https://c/;Database=orders"},
        {"OnlyInConfig", "x"},
        {"AA", ""},
    };
    const auto rows = compare_app_settings(live, expected);
    using S = SettingStatus;
    // Rows are in byte order of the names, capitals first, so "a" comes last. Cosmos is equal on
    // both sides, but the missing key takes precedence over a match. AA is expected to be empty
    // and is still Missing, since a name absent from the live settings is not the same as an empty
    // value. nullopt in the last field means that App Configuration has no such name.
    const std::vector<SettingCheck> want{
        {{S::Differs, ""}, "A", "other", "other "},
        {{S::Missing, ""}, "AA", "", ""},
        {{S::Match, ""}, "B", "same", "same"},
        {{S::KvFailed, "malformed Key Vault reference"},
         "Bad",
         "@Microsoft.KeyVault(VaultName=kv-int;SecretName=x) ",
         std::nullopt},
        {{S::KvFailed, "secret resolved to an empty value"},
         "Blank",
         " @Microsoft.KeyVault(SecretUri=https://kv-int.vault.azure.net/secrets/blank)",
         std::nullopt},
        {{S::PartialLiteral, "AccountKey"},
         "Cosmos",
         "AccountEndpoint=https://c/;Database=orders",
         "AccountEndpoint=https://c/;Database=orders"},
        {{S::KvFailed, "ERROR: argument --vault-name: expected one argument"},
         "Empties",
         "@Microsoft.KeyVault(VaultName=;SecretName=)",
         std::nullopt},
        {{S::KvFailed,
          "ERROR: (SecretNotFound) A secret with (name/id) gone was not found in this key vault. "
          "If you recently deleted this secret you may be able to recover it using the correct "
          "recovery command.\nCode: SecretNotFound"},
         "Gone",
         "@Microsoft.KeyVault(VaultName=kv-int;SecretName=gone)",
         std::nullopt},
        {{S::NoExpected, ""}, "NoExp", "v", std::nullopt},
        {{S::Missing, ""}, "OnlyInConfig", "", "x"},
        {{S::KvResolved, ""},
         "Storage",
         "@Microsoft.KeyVault(VaultName=kv-int;SecretName=storage-key)",
         "@Microsoft.KeyVault(VaultName=kv-int;SecretName=storage-key)"},
        {{S::Differs, ""}, "a", "live", "expected"},
    };
    EXPECT_EQ(rows, want);

    // Looks for the resolved secret in the text fields of each row: a row may say that the read
    // worked, but not what it gave.
    for (const auto& row : rows) {
        for (const auto& text :
             {row.name, row.live_value, row.expected.value_or(""), row.status.detail}) {
            EXPECT_EQ(text.find(secret), std::string::npos)
                << "the secret leaked into " << row.name;
        }
    }
    // One read per well-formed reference, none for the malformed one.
    auto argvs = az.argvs();
    // The order of the reads is not part of the check, so the calls are sorted, and the expected
    // list must be in sorted order too. The call with empty names is there because such a
    // reference still parses and goes to az, which then rejects it.
    std::sort(argvs.begin(), argvs.end());
    EXPECT_EQ(argvs, (std::vector<Argv>{secret_argv("", ""), secret_argv("kv-int", "blank"),
                                        secret_argv("kv-int", "gone"),
                                        secret_argv("kv-int", "storage-key")}));
}

TEST(AppSettings, ComparesWithoutAppConfiguration) {
    FakeAz az(rules({}));
    // nullopt stands for having no App Configuration to compare with. Plain then has no expected
    // value, while the search for a missing key needs only the live value and still reports Sb.
    const auto rows = compare_app_settings(
        {{"Sb", "Endpoint=sb://x/;SharedAccessKeyName=Root"}, {"Plain", "1"}}, std::nullopt);
    using S = SettingStatus;
    EXPECT_EQ(rows, (std::vector<SettingCheck>{
                        {{S::NoExpected, ""}, "Plain", "1", std::nullopt},
                        {{S::PartialLiteral, "SharedAccessKey"},
                         "Sb",
                         "Endpoint=sb://x/;SharedAccessKeyName=Root",
                         std::nullopt},
                    }));
    EXPECT_TRUE(compare_app_settings({}, std::nullopt).empty());
    // Names from both sides count, so an expected setting gives a row even when the live map is
    // empty.
    EXPECT_EQ(compare_app_settings({}, SettingMap{{"K", "v"}}),
              (std::vector<SettingCheck>{{{S::Missing, ""}, "K", "", "v"}}));
    EXPECT_TRUE(az.argvs().empty());
}

TEST(AppSettings, SecretReads) {
    FakeAz az(rules({answer(secret_argv("kv-int", "storage-key"), "  s3cr3t\t\n")}));
    // Blanks on both sides are trimmed along with the final newline: "  s3cr3t\t\n" becomes
    // "s3cr3t".
    EXPECT_EQ(get_key_vault_secret("kv-int", "storage-key").value(), "s3cr3t");
    // az reads "name=@path" as "name=" and the file's content; Azure's text must not do that.
    for (const auto& [vault, secret] :
         {std::pair{"kv=@/etc/passwd", "s"}, std::pair{"kv", "s=@~/.ssh/id"}}) {
        // The first pair has "=@" in the vault name and the second in the secret name, so both
        // arguments are shown to be checked.
        const auto error = error_of(get_key_vault_secret(vault, secret));
        EXPECT_EQ(error,
                  "Refused to run az: a value starts with \"@\" or holds \"=@\", which az would "
                  "read as a file name.");
    }
    // And a name starting with "@" is refused by the runner.
    const auto row = check_app_setting(
        "X", "@Microsoft.KeyVault(VaultName=@/etc/passwd;SecretName=s)", std::nullopt);
    // check_app_setting turns the refusal into a row with the reason as its detail, so one bad
    // reference does not end a comparison.
    EXPECT_EQ(row.status.kind, SettingStatus::KvFailed);
    EXPECT_NE(row.status.detail.find("\"@\""), std::string::npos) << row.status.detail;
    // Only the first read got as far as az; the three refusals left no call.
    EXPECT_EQ(az.argvs(), std::vector<Argv>{secret_argv("kv-int", "storage-key")});
}

TEST(AppSettings, FailureCases) {
    // Each entry pairs a call with the label of its error text and with how az's error output is
    // kept: listing the settings keeps it as written, the other three trim it.
    testing::expect_az_failure_cases({
        {"list", [] { return error_of(list_app_settings("sub-1", "rg-int", "la-orders")); },
         "az appsettings failed", Stderr::AsIs, true},
        {"set", [] { return error_of(set_app_setting("sub-1", "rg-int", "la-orders", "K", "V")); },
         "az appsettings set", Stderr::Trimmed, false},
        {"app configuration", [] { return error_of(list_app_config_values("sub-1", "appcs-int")); },
         "az appconfig kv list", Stderr::Trimmed, true},
        {"secret", [] { return error_of(get_key_vault_secret("kv-int", "storage-key")); },
         "az keyvault secret show", Stderr::Trimmed, false},
    });
    // A reference whose secret cannot be read says why.
    NoAzOnPath no_az;
    // Comes after the shared cases because az cannot be started once no_az exists, which is what
    // makes this secret read fail.
    const auto row =
        check_app_setting("S", "@Microsoft.KeyVault(VaultName=kv-int;SecretName=s)", std::nullopt);
    EXPECT_EQ(row.status.kind, SettingStatus::KvFailed);
    EXPECT_TRUE(row.status.detail.starts_with("az keyvault secret show: ")) << row.status.detail;
}

}  // namespace
}  // namespace zolm::azure
