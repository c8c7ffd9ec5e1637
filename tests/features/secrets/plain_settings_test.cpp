// Settings that hold no secret, as operators write them and as App Service and Azure Functions
// document them: each is shown whole, whatever secret word its name or value holds. A finder that
// hides these teaches people to stop looking at what it hides.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "features/secrets/secret_setting.hpp"

namespace zolm::features {
namespace {

struct PlainSetting {
    const char* name;
    std::string value;
};

// Fails with the name and the stretches hidden for each setting of which anything is hidden.
template <std::size_t N>
void expect_shown(const PlainSetting (&settings)[N]) {
    for (const auto& [name, value] : settings) {
        std::string hidden;
        for (const auto& [from, to] : secret_spans(name, value))
            hidden += " [" + value.substr(from, to - from) + "]";
        EXPECT_TRUE(hidden.empty()) << name << " = " << value << "\n  hidden:" << hidden;
    }
}

constexpr std::string_view kTenant = "3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c";
constexpr std::string_view kClient = "6e1f0a2b-7c3d-4e5f-8a9b-0c1d2e3f4a5b";
constexpr std::string_view kThumbprint = "F8B2B19B8F89A50F8A8E9BB8BDB5EBA456BF92D5";

std::string with(std::string_view before, std::string_view id, std::string_view after = "") {
    return std::string(before) + std::string(id) + std::string(after);
}

// A key that is no credential: a partition's, a sort's, a message's route, an object's name, a
// prefix of keys, where a key sits, a key that a page or an app is meant to publish.
TEST(PlainSettings, KeysThatAreNoCredentials) {
    const PlainSetting settings[] = {
        {"PartitionKey", "/tenantId"},
        {"Setting", "PartitionKey=/tenantId"},
        {"Cosmos__PartitionKey", "/customerId"},
        {"COSMOS_PARTITION_KEY", "/id"},
        {"SortKey", "createdAt"},
        {"Table__RowKey", "orderId"},
        {"RoutingKey", "orders.created.eu"},
        {"PAGERDUTY_ROUTING_KEY", "orders.created.eu"},
        {"ServiceBus:RoutingKey", "orders.#"},
        {"S3ObjectKey", "exports/2024/orders.csv"},
        {"KeyPrefix", "orders:"},
        {"CacheKeyPrefix", "orders-api:v2:"},
        {"RedisKeyPrefix", "ord_"},
        {"PrimaryKeyColumn", "OrderId"},
        {"ApiKeyLocation", "header"},
        {"Setting", "ApiKeyLocation=header;ApiKeyName=x-api-key"},
        {"RecaptchaSiteKey", "6LeIxAcTAAAAAJcZVRqyHh71UMIEGNQ_MXjiZKhI"},
        {"RECAPTCHA_SITE_KEY", "6LeIxAcTAAAAAJcZVRqyHh71UMIEGNQ_MXjiZKhI"},
        {"StripePublishableKey", "pk_test_TYooMQauvdEDq54NiTphI7jx"},
        {"Stripe__PublishableKey", "pk_live_51H8vXbKZr0aTq9Lw3YcNfPdE2sGhJkMnOpQrStUvWx"},
        {"Idempotency-Key", "3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c"},
        {"ShardKey", "/customerId"},
        {"Cosmos__UniqueKeys", "/email,/orderNumber"},
        {"PrimaryKey", "OrderId"},
        {"Setting", "PrimaryKey=OrderId"},
        {"HashKey", "customerId"},
        {"AppConfig__KeyFilter", "Orders:*"},
        {"AppConfig__SentinelKey", "Orders:Sentinel"},
        {"CacheKey", "orders:{tenantId}:{orderId}"},
        {"LockKey", "orders-import-lock"},
        {"DeduplicationKey", "MessageId"},
        {"ServiceBus__SessionKey", "CustomerId"},
        {"LocalizationKey", "Orders.Title"},
        {"KeyUsage", "DigitalSignature, KeyEncipherment"},
        {"KeyDelimiter", ":"},
        {"KeyDelimiter", "__"},
        {"Setting", "server.ssl.key-alias=tomcat"},
        {"KEY_ALIAS", "orders-signing"},
        // A public key in armour, under any name.
        {"JwtSigningKey",
         "-----BEGIN PUBLIC KEY-----\n"
         "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAu1SU1LfVLPHCozMxH2Mo\n"
         "4lgOEePzNm0tRgeLezV6ffAt0gunVTLw7onLRnrq0/IzW7yWR7QkrmBL7jTKEn5u\n"
         "-----END PUBLIC KEY-----"},
        {"TOKEN_SIGNING_PUBLIC_KEY",
         "-----BEGIN PUBLIC "
         "KEY-----\r\nMFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEVs/o5+uQbTjL3chynL4wXgUg2R9\r\n"
         "-----END PUBLIC KEY-----\r\n"},
        {"Password",
         "-----BEGIN "
         "CERTIFICATE-----\nMIIDdzCCAl+gAwIBAgIEAgAAuTANBgkqhkiG9w0BAQUFADBaMQswCQYDVQQGEwJJ\n"
         "-----END CERTIFICATE-----"},
    };
    expect_shown(settings);
}

// A secret word followed by a word that says what the value is: a role, an authority, a level, a
// format, a store, a subject, a time...
TEST(PlainSettings, SecretWordsFollowedByWhatTheValueIs) {
    const PlainSetting settings[] = {
        {"AUTH_ROLE", "Orders.Reader"},
        {"AUTH_AUTHORITY", with("https://login.microsoftonline.com/", kTenant, "/v2.0")},
        {"AUTH_INSTANCE", "https://login.microsoftonline.com/"},
        {"AUTH_DOMAIN_HINT", "contoso.com"},
        {"AUTH_CALLBACK", "https://orders.contoso.com/signin-oidc"},
        {"AuthLevel", "function"},
        {"AuthProviders", "AzureActiveDirectory,Google"},
        {"AuthRedirectUris",
         "https://orders.contoso.com/signin-oidc,https://localhost:5001/signin-oidc"},
        {"Auth__Authority", with("https://login.microsoftonline.com/", kTenant)},
        {"OAUTH_AUTHORITY", with("https://login.microsoftonline.com/", kTenant, "/v2.0")},
        {"AuthOptions",
         R"({"Scheme": "Bearer", "RequireHttpsMetadata": true, "SaveTokens": false})"},
        {"AuthJson", with(R"({"audience": "api://orders", "issuer": "https://sts.windows.net/)",
                          kTenant, R"(/"})")},
        {"TokenFormat", "jwt"},
        {"TokenUrls", "https://login.microsoftonline.com/common/oauth2/v2.0/token"},
        {"TOKEN_REFRESH", "on"},
        {"TokenValidationParameters__ClockSkew", "00:05:00"},
        {"PasswordHasher", "BCrypt"},
        {"PasswordHashIterations", "310000"},
        {"PASSWORD_COMPLEXITY", "high"},
        {"SECRET_STORE", "keyvault"},
        {"KeyVaultSecretPrefix", "orders-"},
        {"CertificateSubject", "CN=orders.contoso.com"},
        {"CertificateStoreLocation", "CurrentUser"},
        {"CertificateStoreName", "My"},
        {"authMechanism", "MONGODB-AWS"},
        // Vault's AppRole: the role's id, and the accessor, the uses and the lifetime of a secret
        // id, are no credential; Entra's application and client ids are GUIDs.
        {"VAULT_ROLE_ID", "db02de05-fa39-4855-059b-67221c5c2f63"},
        {"spring.cloud.vault.app-role.role-id", "db02de05-fa39-4855-059b-67221c5c2f63"},
        {"secret_id_accessor", "c454f7e5-996e-7230-6074-6ef26b7bcf86"},
        {"secret_id_num_uses", "0"},
        {"secret_id_ttl", "600"},
        {"ClientSecretId", "c454f7e5-996e-7230-6074-6ef26b7bcf86"},
        {"Setting",
         "Key                   Value\n---                   -----\n"
         "secret_id_accessor    c454f7e5-996e-7230-6074-6ef26b7bcf86\n"
         "secret_id_num_uses    0\nsecret_id_ttl         0"},
        {"AZURE_CLIENT_ID", std::string(kClient)},
        {"AppId", std::string(kClient)},
        {"Setting", with(R"({"AppId": ")", kClient, R"(", "Tenant": "contoso"})")},
        {"MicrosoftAppId", std::string(kClient)},
        // A one-time code's or a cookie's setting that says what it holds.
        {"OtpLength", "6"},
        {"OTP_ISSUER", "Contoso Orders"},
        {"VerificationCodeExpiry", "00:10:00"},
        {"CookieName", ".AspNetCore.Orders"},
        {"CookieExpiration", "08:00:00"},
        {"SessionCookieSameSite", "Lax"},
        {"Authentication__Cookie__SecurePolicy", "Always"},
        {"CookieCutterTemplate", "gh:contoso/orders-template"},
        // A logging category is no secret, whatever its last word.
        {"AzureFunctionsJobHost__logging__logLevel__Function.Auth", "Warning"},
        {"Logging__LogLevel__Microsoft.AspNetCore.Authentication", "Information"},
    };
    expect_shown(settings);
}

// Words that only hold a secret word inside them.
TEST(PlainSettings, WordsThatHoldASecretWord) {
    const PlainSetting settings[] = {
        {"SecretaryEmail", "office@contoso.com"},
        {"KANSAS_STORE", "topeka-01"},
        {"KANSAS_REGION", "us-central"},
        {"CONCERT_HALL", "Main"},
        {"Hotpot", "spicy"},
        {"FootprintRegion", "westeurope"},
        {"UPSKILL_TRACK", "cloud"},
        // Ordinary words that hold a password's name in another language.
        {"SGX_ENCLAVE", "orders-prod"},
        {"Autoclave", "unit-3"},
        {"CONCLAVE_ROOM", "north"},
        {"PAROLE_OFFICE", "Topeka"},
        {"HasLogs", "true to form"},
        {"haslogo", "contoso.png"},
        {"SK_REGION", "eu-central"},
        {"TASK_NAME", "nightly-export"},
    };
    expect_shown(settings);
}

// References and placeholders: where a secret is kept, or what stands for it in a template.
TEST(PlainSettings, ReferencesAndPlaceholders) {
    const PlainSetting settings[] = {
        {"DbPassword", "@Microsoft.KeyVault(VaultName=kv-orders; SecretName=db-password)"},
        {"DbPassword",
         "@Microsoft.KeyVault( SecretUri=https://kv-orders.vault.azure.net/secrets/db-password/ )"},
        {"OrdersDb",
         "Server=tcp:sql-orders.database.windows.net,1433;Database=orders;User ID=app;"
         "Password=@Microsoft.KeyVault(SecretUri=https://kv-orders.vault.azure.net/secrets/"
         "db-password/);"
         "Encrypt=True"},
        {"Setting", "spring.datasource.password=${DB_PASSWORD}"},
        {"Setting",
         "spring.datasource.url=jdbc:postgresql://pg:5432/orders\n"
         "spring.datasource.password=${DB_PASSWORD}\n"},
        {"DB_PASSWORD", "${DB_PASSWORD}"},
        {"ApiKey", "$(OrdersApiKey)"},
        {"SMTP_PASSWORD", "%SMTP_PASSWORD%"},
        {"Setting", "Server=db;Database=orders;User Id=app;Password={your_password};"},
        {"Setting", "Server=db;Database=orders;User Id=app;Password=<your-password>;"},
        {"Setting",
         "postgresql://app:<password>@pg-orders.postgres.database.azure.com:5432/orders"},
        {"Setting",
         "mysql://app:{your_password}@mysql-orders.mysql.database.azure.com:3306/orders"},
        {"ClientSecret", "<client secret>"},
        {"Setting", "password: ${{ secrets.DB_PASSWORD }}"},
        // Kubernetes and Compose name a secret where they take its value from.
        {"Setting",
         "env:\n  - name: DB_PASSWORD\n    valueFrom:\n      secretKeyRef:\n        name: db\n"
         "        key: password\n"},
        {"Setting", "envFrom:\n  - secretRef:\n      name: orders-secrets\n"},
        {"Setting", "secretRef: db-password"},
        {"Setting", "secretKeyRef:\n  key: password\n  name: db\n"},
        {"Setting", "secretKeyRef: {name: db, key: password}"},
        {"Setting", "valueFrom: {secretKeyRef: {name: db-secret, key: password}}"},
        {"Setting", "{name: db, key: password}"},
        {"Setting", "Culture=neutral, PublicKeyToken=b77a5c561934e089"},
        // The tokens that release pipelines, templates and shells replace, and the expressions
        // that a deployment fetches a value with, alone or in a connection string.
        {"DbPassword", "#{DbPassword}#"},
        {"DbPassword", "__DbPassword__"},
        {"DB_PASSWORD", "{{ .Values.db.password }}"},
        {"DB_PASSWORD", "{{ .Values.db.password | b64enc }}"},
        {"DB_PASSWORD", "{{DB_PASSWORD}}"},
        {"DB_PASSWORD", "${DB_PASSWORD:-}"},
        {"DB_PASSWORD", "${DB_PASSWORD:-${FALLBACK_PASSWORD}}"},
        {"LOG_LEVEL", "${LOG_LEVEL:-Information}"},
        {"DB_PASSWORD", "${env:DB_PASSWORD}"},
        {"DB_PASSWORD", "$env:DB_PASSWORD"},
        {"DB_PASSWORD", "$DB_PASSWORD"},
        {"DbPassword", "[parameters('dbPassword')]"},
        {"StorageKey",
         "[listKeys(resourceId('Microsoft.Storage/storageAccounts', 'stordersprod'), "
         "'2022-09-01').keys[0].value]"},
        {"StorageKey", "${st.listKeys().keys[0].value}"},
        {"AzureWebJobsStorage",
         "DefaultEndpointsProtocol=https;AccountName=stordersprod;"
         "AccountKey=${st.listKeys().keys[0].value};EndpointSuffix=core.windows.net"},
        {"Setting", "Server=db;Database=orders;User Id=app;Password=#{DbPassword}#;"},
        {"Setting", "Server=db;Database=orders;User Id=app;Password=__DbPassword__;"},
        {"Setting", "Server=db;Database=orders;User Id=app;Password={{DB_PASSWORD}};"},
        {"Setting", "Server=db;Database=orders;User Id=app;Password=$DB_PASSWORD;"},
        {"Setting", "Server=db;Database=orders;User Id=app;Password=[parameters('dbPassword')];"},
        {"Setting", "sqlplus scott/#{DbPassword}#@orcl"},
        {"Setting", "machine sftp.contoso.com login app password #{SftpPassword}#"},
        {"Setting", "mysql -u app -p$DB_PASSWORD -h db"},
    };
    expect_shown(settings);
}

// Names, versions and digests, and options that name a store rather than unlock it.
TEST(PlainSettings, NamesAndDigests) {
    const PlainSetting settings[] = {
        {"BUILD_SOURCEVERSION", "3f2b8c1e5a4d4e7b9c0a1d2e3f4a5b6c7d8e9f0a"},
        {"PackageSha256", "0af7651916cd43dd8448eb211c80319c0af7651916cd43dd8448eb211c80319c"},
        {"JAVA_OPTS", "-Djavax.net.ssl.keyStore=/p/ks.p12 -Djavax.net.ssl.keyStoreType=PKCS12"},
        {"MONGODB_URI",
         "mongodb+srv://cluster0.example.mongodb.net/"
         "?authMechanism=MONGODB-AWS&authSource=%24external"},
        {"Setting", "https://shop.contoso.com/countries?code=NL"},
        {"Setting", "country=NL;code=1012AB"},
        {"Setting", "country=NL;code=1012 AB"},
        {"FunctionName", "b2bImportTriggerLine"},
        {"FunctionName", "b2bSetConnectorAndGatewayV10"},
        {"Setting",
         "/subscriptions/x/resourceGroups/rg-prod/providers/Microsoft.Web/sites/func-o/"
         "functions/HttpTrigger1"},
    };
    expect_shown(settings);
}

// A digest, a revision, a tag, a serial, a fingerprint and a nonce under their own names, as build
// pipelines, storage and certificates write them.
TEST(PlainSettings, DigestsUnderTheirNames) {
    constexpr std::string_view kCommit = "9fceb02d0ae598e95dc970b74767f19372d61af8";
    const PlainSetting settings[] = {
        {"GIT_HASH", std::string(kCommit)},
        {"SOURCE_COMMIT_HASH", std::string(kCommit)},
        {"GIT_REVISION", std::string(kCommit)},
        {"SCM_REV", std::string(kCommit)},
        {"ImageTag", std::string(kCommit)},
        {"ImageTag", "20240115.3-3f2b8c1"},
        {"commitHash", std::string(kCommit)},
        {"revision", std::string(kCommit)},
        {"PackageMd5", "d41d8cd98f00b204e9800998ecf8427e"},
        {"ContentMd5", "ndTkYSaMgDT1yFZOFVxnpg=="},
        {"Etag", "0x8DC1A2B3C4D5E6F"},
        {"Etag", "W/\"d41d8cd98f00b204e9800998ecf8427e\""},
        {"CERT_SERIAL", "0B1E4F6A2C9D8E7F5A3C1B2D4E6F8091"},
        {"CERT_SERIAL", "33:00:00:01:23:a7:f1:b2:c3:d4:e5:f6:00:00:00:00:01:23"},
        {"CertificateSerialNumber", "330000012A7F1B2C3D4E5F60000000001234"},
        {"fingerprint", "SHA256:zNVryZZNUBieceZfNOqb6lKe4QDE+wnvoC3G83B0HVA"},
        {"fingerprint", "c0:91:d9:b5:aa:9c:89:48:da:b1:7e:e8:4c:c3:a1:35"},
        {"nonce", "4f6a1b2c9d8e7f5a3c1b2d4e6f809123"},
        {"nonce", "LXEWQrcmsEQBYnyp+6wy9chTD7GQPMTbAiWHF5IaSIE="},
        {"PackageSha256", "sha256-LXEWQrcmsEQBYnyp+6wy9chTD7GQPMTbAiWHF5IaSIE="},
    };
    expect_shown(settings);
}

// SSH's public keys and fingerprints, and certificate authorities' bundles: public material,
// whatever name they stand under.
TEST(PlainSettings, PublicMaterial) {
    constexpr std::string_view kEd25519 =
        "AAAAC3NzaC1lZDI1NTE5AAAAIFLyJmWmDBLSiRhdlQ7ogTYJFm9rET0XjWwP05Af8jmh";
    constexpr std::string_view kEcdsa =
        "AAAAE2VjZHNhLXNoYTItbmlzdHAyNTYAAAAIbmlzdHAyNTYAAABBBHd6e08VJBq/"
        "V71DetSxKYQFNPPzh1wlsIvqBsK"
        "HTPqk3Rey2EKEXegqW8U5iIrHgFSiOZzPyfzC2jHOPdFmvc0=";
    constexpr std::string_view kMd5 = "c0:91:d9:b5:aa:9c:89:48:da:b1:7e:e8:4c:c3:a1:35";
    constexpr std::string_view kSha256 = "SHA256:zNVryZZNUBieceZfNOqb6lKe4QDE+wnvoC3G83B0HVA";
    const std::string baltimore =
        "-----BEGIN CERTIFICATE-----\n"
        "MIIDdzCCAl+gAwIBAgIEAgAAuTANBgkqhkiG9w0BAQUFADBaMQswCQYDVQQGEwJJ\n"
        "RTESMBAGA1UEChMJQmFsdGltb3JlMRMwEQYDVQQLEwpDeWJlclRydXN0MSIwIAYD\n"
        "-----END CERTIFICATE-----\n";
    const std::string digicert =
        "-----BEGIN CERTIFICATE-----\n"
        "MIIDjjCCAnagAwIBAgIQAzrx5qcRqaC7KGSxHQn65TANBgkqhkiG9w0BAQsFADBh\n"
        "MQswCQYDVQQGEwJVUzEVMBMGA1UEChMMRGlnaUNlcnQgSW5jMRkwFwYDVQQLExB3\n"
        "-----END CERTIFICATE-----\n";
    const PlainSetting settings[] = {
        {"SSH_PUBLIC_KEY", with("ssh-ed25519 ", kEd25519, " deploy@build-agent-01")},
        {"SSH_KNOWN_HOSTS", with("sftp.contoso.com ssh-ed25519 ", kEd25519)},
        {"SSH_KNOWN_HOSTS",
         with("github.com ssh-ed25519 ", kEd25519,
              with("\n[sftp.contoso.com]:2222,10.0.0.4 ecdsa-sha2-nistp256 ", kEcdsa, "\n"))},
        {"SSH_KNOWN_HOSTS", with("|1|OjOEflu7B/0Hykd4QjGxmvRYcs4=|77n8WfT5XRQ4Gjp4MlY0e5/85pw= "
                                 "ssh-ed25519 ",
                                 kEd25519)},
        {"SSH_HOST_KEY", with("ssh-ed25519 ", kEd25519)},
        {"SSH_HOST_KEY", with("ssh-rsa 2048 ", kMd5)},
        {"SftpHostKeyFingerprint", with("ssh-rsa 2048 ", kMd5)},
        {"SftpHostKeyFingerprint", with("ssh-ed25519 255 ", kSha256)},
        {"SftpHostKeyFingerprint", std::string(kSha256)},
        {"SSL_CERT_FINGERPRINT", "3E:07:19:2A:AB:86:C4:86:0B:84:BF:10:B0:E5:AD:19:A0:C8:A0:08"},
        {"CertificateFingerprint",
         "31:84:DD:4B:04:34:60:4F:21:14:BF:E2:86:1C:D4:47:28:6F:6A:27:C3:A3:E5:57:17:43:8E:CE:48:"
         "EB:B2:50"},
        {"MYSQL_SSL_CA", baltimore + digicert},
        {"CA_BUNDLE", "# DigiCert Global Root G2\n" + digicert},
        {"CA_BUNDLE",
         "# Baltimore CyberTrust Root\n" + baltimore + "\n# DigiCert Global Root G2\n" + digicert},
    };
    expect_shown(settings);
    // So is each as a member of a configuration dump, as a server logs its settings.
    for (const auto& [name, value] : settings) {
        const std::string dump = nlohmann::json{{name, value}, {"Region", "westeurope"}}.dump();
        EXPECT_EQ(secret_spans("", dump), Spans{}) << dump;
    }
}

// A name with "auth", "token", "salt" or "secret" in it whose last words say the value is a switch,
// an address, a user, a number, a cache, a class or a date.
TEST(PlainSettings, AuthAndTokenWordsThatNameNoSecret) {
    const PlainSetting settings[] = {
        {"AUTH_DISABLED", "0"},
        {"AuthRequired", "1"},
        {"AUTH_SERVER", "https://auth.contoso.com"},
        {"AuthHost", "login.contoso.com"},
        {"AuthBaseAddress", "https://auth.contoso.com/api/"},
        {"AuthService", "https://auth.contoso.com/connect/token"},
        // A host named for what it serves, and its port.
        {"AuthService", "https://auth.internal.contoso.com:8443"},
        {"ServiceUrl", "https://token.contoso.com:8443/api"},
        {"AuthRealm", "https://keycloak.contoso.com/realms/orders"},
        {"OAuthRedirect", "https://orders.contoso.com/signin-oidc"},
        {"AUTH_USER", "admin"},
        {"SMTP_AUTH_USER", "orders@contoso.com"},
        {"HELM_ARGS", "--set auth.username=app --set auth.database=orders"},
        {"SALT_ROUNDS", "12"},
        {"BCRYPT_SALT_ROUNDS", "10"},
        {"TokenCache", "InMemory"},
        {"SECRET_PROVIDER_CLASS", "orders-kv"},
        {"ClientSecretExpiresOn", "2026-01-01"},
        {"KAFKA_SASL_JAAS_CONFIG",
         "org.apache.kafka.common.security.oauthbearer.OAuthBearerLoginModule required;"},
        // Sections under a secret word whose members name their own secrets, none of them held.
        {"AzureAd",
         with(R"({"AzureAd": {"Instance": "https://login.microsoftonline.com/", "ClientId": ")",
              kClient,
              with(R"(", "ClientCredentials": [{"SourceType": )"
                   R"("SignedAssertionFromManagedIdentity", "ManagedIdentityClientId": ")",
                   kTenant, R"("}]}})"))},
        {"AzureAd__ClientCredentials__0__SourceType", "SignedAssertionFromManagedIdentity"},
        {"STATIC_WEB_APP_CONFIG",
         with(R"({"auth": {"identityProviders": {"azureActiveDirectory": {"registration": )"
              R"({"openIdIssuer": "https://login.microsoftonline.com/)",
              kTenant,
              R"(/v2.0", "clientIdSettingName": "AAD_CLIENT_ID", )"
              R"("clientSecretSettingName": "AAD_CLIENT_SECRET"}}}}, "routes": []})")},
    };
    expect_shown(settings);
}

// App Service's documented app settings, with values as the platform or an operator sets them.
TEST(PlainSettings, AppServiceSettings) {
    const PlainSetting settings[] = {
        {"WEBSITE_SITE_NAME", "app-orders"},
        {"WEBSITE_RESOURCE_GROUP", "rg-orders"},
        // The subscription's id, "+", the resource group and the webspace: its region, "webspace"
        // and, on Linux, "-Linux".
        {"WEBSITE_OWNER_NAME", with("", kTenant, "+rg-orders-prod-WestEuropewebspace-Linux")},
        {"WEBSITE_OWNER_NAME", with("", kTenant, "+testing-rg-EastUS2webspace-Linux")},
        {"WEBSITE_OWNER_NAME", with("", kTenant, "+DefaultResourceGroup-EUS2-EastUS2webspace")},
        {"WEBSITE_OWNER_NAME", with("", kTenant, "+Orders_Prod-WestUSwebspace")},
        {"REGION_NAME", "West Europe"},
        {"WEBSITE_PLATFORM_VERSION", "104.0.7.47"},
        {"HOME", "/home"},
        {"SERVER_PORT", "8080"},
        {"WEBSITE_WARMUP_PATH", "/health"},
        {"WEBSITE_COMPUTE_MODE", "Dedicated"},
        {"WEBSITE_SKU", "PremiumV3"},
        {"SITE_BITNESS", "AMD64"},
        {"WEBSITE_HOSTNAME", "app-orders.azurewebsites.net"},
        {"WEBSITE_INSTANCE_ID", "0af7651916cd43dd8448eb211c80319c0af7651916cd43dd8448eb211c80319c"},
        {"WEBSITE_NPM_DEFAULT_VERSION", "6.14.4"},
        {"WEBSITE_NODE_DEFAULT_VERSION", "~20"},
        {"WEBSOCKET_CONCURRENT_REQUEST_LIMIT", "-1"},
        {"WEBSITE_TIME_ZONE", "W. Europe Standard Time"},
        {"WEBSITE_ADD_SITENAME_BINDINGS_IN_APPHOST_CONFIG", "1"},
        {"WEBSITE_PROACTIVE_AUTOHEAL_ENABLED", "false"},
        {"WEBSITE_RUN_FROM_PACKAGE", "1"},
        {"SCM_DO_BUILD_DURING_DEPLOYMENT", "true"},
        {"PRE_BUILD_COMMAND", "echo pre-build"},
        {"POST_BUILD_SCRIPT_PATH", "scripts/postbuild.sh"},
        {"WEBSITES_ENABLE_APP_SERVICE_STORAGE", "false"},
        {"WEBSITES_CONTAINER_START_TIME_LIMIT", "230"},
        {"WEBSITES_PORT", "8000"},
        {"DOCKER_REGISTRY_SERVER_URL", "https://contosoacr.azurecr.io"},
        {"DOCKER_REGISTRY_SERVER_USERNAME", "contosoacr"},
        {"DOCKER_ENABLE_CI", "true"},
        {"WEBSITE_PULL_IMAGE_OVER_VNET", "true"},
        {"WEBSITE_VNET_ROUTE_ALL", "1"},
        {"WEBSITE_DNS_SERVER", "168.63.129.16"},
        {"WEBSITE_HTTPLOGGING_RETENTION_DAYS", "7"},
        {"WEBSITE_LOAD_CERTIFICATES",
         with("", kThumbprint, ",D98065E5751F75143A5F61DEBC267B0BC8D3B193")},
        {"WEBSITE_LOAD_ROOT_CERTIFICATES",
         with("", kThumbprint, ",D98065E5751F75143A5F61DEBC267B0BC8D3B193")},
        {"WEBSITE_LOAD_USER_PROFILE", "1"},
        {"WEBSITE_PRIVATE_CERTS_PATH", "/var/ssl/private"},
        {"WEBSITE_PUBLIC_CERTS_PATH", "/var/ssl/certs"},
        {"WEBSITE_HEALTHCHECK_MAXPINGFAILURES", "10"},
        {"WEBSITE_SWAP_WARMUP_PING_PATH", "/health"},
        {"WEBSITE_SWAP_WARMUP_PING_STATUSES", "200,202"},
        {"WEBSITE_LOCAL_CACHE_OPTION", "Always"},
        {"WEBSITE_LOCAL_CACHE_SIZEINMB", "1500"},
        {"JAVA_OPTS", "-Dserver.port=80 -Xms512m -Xmx1024m"},
        {"ApplicationInsightsAgent_EXTENSION_VERSION", "~3"},
        {"XDT_MicrosoftApplicationInsights_Mode", "recommended"},
        {"APPINSIGHTS_PROFILERFEATURE_VERSION", "1.0.0"},
        {"APPLICATIONINSIGHTS_AUTHENTICATION_STRING", "Authorization=AAD"},
        {"APPLICATIONINSIGHTS_AUTHENTICATION_STRING", with("Authorization=AAD;ClientId=", kClient)},
        {"IDENTITY_ENDPOINT", "http://localhost:4141/msi/token"},
        {"MSI_ENDPOINT", "http://127.0.0.1:41741/MSI/token/"},
        // Authentication and authorization ("Easy Auth").
        {"WEBSITE_AUTH_ENABLED", "True"},
        {"WEBSITE_AUTH_DISABLE_IDENTITY_FLOW", "true"},
        {"WEBSITE_AUTH_HIDE_DEPRECATED_SID", "true"},
        {"WEBSITE_AUTH_NONCE_DURATION", "00:05:00"},
        {"WEBSITE_AUTH_PRESERVE_URL_FRAGMENT", "true"},
        {"WEBSITE_AUTH_USE_LEGACY_CLAIMS", "false"},
        {"WEBSITE_AUTH_DISABLE_WWWAUTHENTICATE", "true"},
        {"WEBSITE_AUTH_STATE_DIRECTORY", "/home/data/.auth/state"},
        {"WEBSITE_AUTH_TOKEN_DIRECTORY", "/home/data/.auth/tokens"},
        {"WEBSITE_AUTH_TOKEN_REFRESH_HOURS", "72"},
        {"WEBSITE_AUTH_TOKEN_STORE", "true"},
        {"WEBSITE_AUTH_REQUIRE_HTTPS", "true"},
        {"WEBSITE_AUTH_DEFAULT_PROVIDER", "AzureActiveDirectory"},
        {"WEBSITE_AUTH_UNAUTHENTICATED_ACTION", "RedirectToLoginPage"},
        {"WEBSITE_AUTH_LOGOUT_PATH", "/.auth/logout"},
        {"WEBSITE_AUTH_AUTO_AAD", "True"},
        {"WEBSITE_AUTH_CLIENT_ID", std::string(kClient)},
        {"WEBSITE_AUTH_CLIENT_SECRET_SETTING_NAME", "MICROSOFT_PROVIDER_AUTHENTICATION_SECRET"},
        {"WEBSITE_AUTH_CLIENT_SECRET_CERTIFICATE_THUMBPRINT", std::string(kThumbprint)},
        {"WEBSITE_AUTH_OPENID_ISSUER", with("https://sts.windows.net/", kTenant, "/")},
        {"WEBSITE_AUTH_ALLOWED_AUDIENCES", with("api://", kClient)},
        {"WEBSITE_AUTH_AAD_ALLOWED_TENANTS", std::string(kTenant)},
        {"WEBSITE_AUTH_LOGIN_PARAMS", "domain_hint=contoso.com"},
        {"WEBSITE_AUTH_RUNTIME_VERSION", "~1"},
        {"WEBSITE_AUTH_PROXY_HOST_HEADER", "X-Original-Host"},
        {"WEBSITE_AUTH_VALIDATE_NONCE", "true"},
        {"WEBSITE_AUTH_GOOGLE_CLIENT_ID",
         "402155789123-k3v8q1r5s7t9u2w4.apps.googleusercontent.com"},
        {"WEBSITE_AUTH_GOOGLE_SCOPE", "openid profile email"},
        {"WEBSITE_AUTH_COOKIE_EXPIRATION_TIME", "08:00:00"},
        {"WEBSITE_AUTH_COOKIE_EXPIRATION_CONVENTION", "FixedTime"},
        {"WEBSITE_AUTH_PROXY_HEADER_CONVENTION", "Standard"},
        {"WEBSITE_AUTH_API_PREFIX", "/.auth"},
        {"WEBSITE_AUTH_EXTERNAL_REDIRECT_URLS",
         "https://orders.contoso.com/,https://orders-staging.contoso.com/"},
        {"WEBSITE_AUTH_AAD_CLAIMS_AUTHORIZATION",
         with(R"({"allowed_groups": [")", kTenant,
              with(R"("], "allowed_client_applications": [")", kClient, R"("]})"))},
        {"WEBSITE_AUTH_V2_CONFIG_JSON",
         with(
             R"({"platform": {"enabled": true, "runtimeVersion": "~1"}, "globalValidation": )"
             R"({"requireAuthentication": true, "unauthenticatedClientAction": "RedirectToLoginPage"}, )"
             R"("identityProviders": {"azureActiveDirectory": {"enabled": true, "registration": )"
             R"({"openIdIssuer": "https://sts.windows.net/)",
             kTenant,
             with(R"(/v2.0", "clientId": ")", kClient,
                  R"(", "clientSecretSettingName": "MICROSOFT_PROVIDER_AUTHENTICATION_SECRET"}}}, )"
                  R"("login": {"tokenStore": {"enabled": true}, "cookieExpiration": )"
                  R"({"convention": "FixedTime", "timeToExpiration": "08:00:00"}}})"))},
    };
    expect_shown(settings);
}

// Azure Functions' documented app settings.
TEST(PlainSettings, FunctionsSettings) {
    const PlainSetting settings[] = {
        {"AzureWebJobsStorage", "UseDevelopmentStorage=true"},
        {"AzureWebJobsStorage__accountName", "stordersprod"},
        {"AzureWebJobsStorage__blobServiceUri", "https://stordersprod.blob.core.windows.net"},
        {"AzureWebJobsStorage__queueServiceUri", "https://stordersprod.queue.core.windows.net"},
        {"AzureWebJobsStorage__credential", "managedidentity"},
        {"AzureWebJobsStorage__credential", "workloadidentity"},
        {"AzureWebJobsStorage__clientId", std::string(kClient)},
        {"AzureWebJobsSecretStorageType", "keyvault"},
        {"AzureWebJobsSecretStorageKeyVaultUri", "https://kv-orders.vault.azure.net/"},
        {"AzureWebJobsSecretStorageKeyVaultClientId", std::string(kClient)},
        {"AzureWebJobsSecretStorageKeyVaultTenantId", std::string(kTenant)},
        {"AzureWebJobsKubernetesSecretName", "secrets/func-keys"},
        {"AzureWebJobsDisableHomepage", "true"},
        {"AzureWebJobsFeatureFlags", "EnableWorkerIndexing"},
        {"AzureWebJobs.ProcessOrder.Disabled", "true"},
        {"AzureFunctionsJobHost__logging__logLevel__default", "Information"},
        {"AzureFunctionsJobHost__extensions__serviceBus__prefetchCount", "100"},
        {"AzureFunctionsWebHost__hostid", "orders-host-01"},
        {"FUNCTIONS_EXTENSION_VERSION", "~4"},
        {"FUNCTIONS_WORKER_RUNTIME", "dotnet-isolated"},
        {"FUNCTIONS_WORKER_RUNTIME_VERSION", "3.11"},
        {"FUNCTIONS_WORKER_PROCESS_COUNT", "4"},
        {"FUNCTIONS_WORKER_SHARED_MEMORY_DATA_TRANSFER_ENABLED", "1"},
        {"FUNCTIONS_REQUEST_BODY_SIZE_LIMIT", "250000000"},
        {"FUNCTION_APP_EDIT_MODE", "readonly"},
        {"DOCKER_SHM_SIZE", "268435456"},
        {"ENABLE_ORYX_BUILD", "true"},
        {"MDMaxBackgroundUpgradePeriod", "7.00:00:00"},
        {"MDNewSnapshotCheckPeriod", "01:00:00"},
        {"PIP_INDEX_URL", "https://pypi.contoso.com/simple"},
        {"PYTHON_ISOLATE_WORKER_DEPENDENCIES", "1"},
        {"PYTHON_THREADPOOL_THREAD_COUNT", "1"},
        {"SCALE_CONTROLLER_LOGGING_ENABLED", "AppInsights:Verbose"},
        {"SCM_LOGSTREAM_TIMEOUT", "1800"},
        {"WEBSITE_CONTENTOVERVNET", "1"},
        {"WEBSITE_CONTENTSHARE", "func-orders-3f2b8c1e"},
        {"WEBSITE_SKIP_CONTENTSHARE_VALIDATION", "1"},
        {"WEBSITE_MAX_DYNAMIC_APPLICATION_SCALE_OUT", "5"},
        {"WEBSITE_RUN_FROM_PACKAGE_BLOB_MI_RESOURCE_ID",
         with("/subscriptions/", kTenant,
              "/resourceGroups/rg-orders/providers/Microsoft.ManagedIdentity/"
              "userAssignedIdentities/id-orders")},
        {"WEBSITE_USE_PLACEHOLDER_DOTNETISOLATED", "1"},
        {"APPLICATIONINSIGHTS_ENABLE_AGENT", "true"},
    };
    expect_shown(settings);
}

}  // namespace
}  // namespace zolm::features
