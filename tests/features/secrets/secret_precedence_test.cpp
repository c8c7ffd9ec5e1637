// A reading that makes a value plain (a kind word, an id, a message, a plain name) never shows what
// a rule that says secret finds: a key in hex standing whole under its name, a sentence under a
// secret name, a key under "key" alone whose parent or make says it is one, in every form a
// setting or a service writes them.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "../../support/secret_texts.hpp"
#include "features/secrets/secret_setting.hpp"

namespace zolm::features {
namespace {

using testing::secret_texts;

const std::vector<std::string> kNone;

constexpr std::string_view kHexKey = "ec37be49d87054e067bef509b272a3bf";
constexpr std::string_view kCommit = "9fceb02d0ae598e95dc970b74767f19372d61af8";

// A key in hex that stands whole under a name is found whole in every form, as it is when it is a
// setting's whole value; under a name that says it holds an id, a version or a digest, and inside
// a text, one-case hex is an id.
TEST(SecretPrecedence, AKeyInHexStandingWholeUnderItsName) {
    const std::string key(kHexKey);
    const std::string commit(kCommit);
    const struct {
        std::string value;
        std::vector<std::string> found;
    } cases[] = {
        {"PartnerValue=" + key, {key}},
        {R"({"partner": {"value": ")" + key + R"("}})", {key}},
        {R"({"partner": [")" + key + R"("]})", {key}},
        {"partner:\n  value: " + key + "\n", {key}},
        {"partner:\n  value: '" + key + "'\n", {key}},
        {"<partner><value>" + key + "</value></partner>", {key}},
        {"Server=db;PartnerKey=" + key + ";Encrypt=yes", {key}},
        // An id, a version, a commit or a digest by its name's last word.
        {R"({"build": {"commitId": ")" + commit + R"("}})", {}},
        {"BUILD_COMMIT=" + commit, {}},
        {"sha256=" + key + key, {}},
        {"image: registry.contoso.com/orders@sha256:" + key + key, {}},
        {R"({"operationId": ")" + key + R"(", "name": ")" + key + R"("})", {}},
        {"CmkKeyVersion: " + key, {}},
        // Inside a text, hex of one letter case reads as an id.
        {"Run " + key + " failed after 3 retries", {}},
        {"traceparent: 00-" + key + "-00f067aa0ba902b7-01", {}},
        {"/workflows/" + key + "/runs/08585013417155355473473036511CU47", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(secret_texts("Setting", c.value), c.found) << c.value;
    EXPECT_EQ(secret_texts("Partner", "[\"" + key + "\"]"), std::vector{key});
    EXPECT_EQ(secret_texts("BuildCommit", "[\"" + commit + "\"]"), kNone);
}

// A sentence after ": " is a message only after an error code; under a secret name it is the
// value, a passphrase as readily as a message.
TEST(SecretPrecedence, ASentenceIsAMessageOnlyAfterAnErrorCode) {
    const struct {
        std::string_view value;
        bool secret;
    } cases[] = {
        {"MalformedToken: The credentials contained in the authorization header are not in the "
         "WRAP format.",
         false},
        {"ExpiredToken: The token is expired.", false},
        {"InvalidAuthenticationToken: The access token is invalid.", false},
        {"invalid_token: The token has been revoked.", false},
        {"password: Correct horse battery staple.", true},
        {"DbPassword: The token is expired.", true},
        {"client_secret: Seven lazy purple elephants dance.", true},
        {"token: Correct horse battery staple.", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!secret_spans("Setting", c.value).empty(), c.secret) << c.value;
}

// The signing keys that tutorials write, which a reader finds under "key" alone in every form a
// setting is kept in.
constexpr std::string_view kTutorialKeys[] = {
    "ThisIsMySuperSecretKeyForJwtAuthentication",
    "super-secret-key",
    "my_secret_key_12345",
    "orders-api-signing-material",
    "ThisIsAVeryLongSigningKeyForHs256",
    "my-very-long-jwt-signing-key-2024",
    "YourSuperSecureKeyGoesHere",
    "ordersapisigningkeyforprod",
    "contoso_orders_jwt_signing_key",
    "CHANGE-ME-to-a-long-random-string",
    "some-long-random-string-here",
    "development-only-signing-key-do-not-use",
};

// Each form a setting's key under "key" alone stands in, with a parent that says what the key is
// for, and the same form under a parent that says nothing.
struct LoneKeyForm {
    std::string_view form;
    std::string (*under_purpose)(std::string_view key);
    std::string (*under_plain_parent)(std::string_view key);
};

std::string s(std::string_view text) {
    return std::string(text);
}

const LoneKeyForm kLoneKeyForms[] = {
    {"INI", [](std::string_view k) { return "[Jwt]\nKey = " + s(k) + "\nIssuer = https://id\n"; },
     [](std::string_view k) { return "[Labels]\nKey = " + s(k) + "\n"; }},
    {"user-secrets", [](std::string_view k) { return "Jwt:Key = " + s(k) + "\nJwt:Issuer = x\n"; },
     [](std::string_view k) { return "Ticket:Key = " + s(k) + "\n"; }},
    {"TOML", [](std::string_view k) { return "[jwt]\nkey = \"" + s(k) + "\"\n"; },
     [](std::string_view k) { return "[ticket]\nkey = \"" + s(k) + "\"\n"; }},
    {"XML",
     [](std::string_view k) { return "<Jwt><Key>" + s(k) + "</Key><Issuer>x</Issuer></Jwt>"; },
     [](std::string_view k) { return "<Ticket><Key>" + s(k) + "</Key></Ticket>"; }},
    {"JSON", [](std::string_view k) { return R"({"Jwt": {"Key": ")" + s(k) + R"("}})"; },
     [](std::string_view k) { return R"({"ticket": {"key": ")" + s(k) + R"("}})"; }},
    {"BOM JSON",
     [](std::string_view k) { return "\xEF\xBB\xBF{\"Jwt\": {\"Key\": \"" + s(k) + "\"}}"; },
     [](std::string_view k) { return "\xEF\xBB\xBF{\"ticket\": {\"key\": \"" + s(k) + "\"}}"; }},
    {"YAML", [](std::string_view k) { return "Jwt:\n  Key: " + s(k) + "\n  Issuer: x\n"; },
     [](std::string_view k) { return "ticket:\n  key: " + s(k) + "\n"; }},
    {"YAML flow", [](std::string_view k) { return "Jwt: {Key: " + s(k) + ", Issuer: x}"; },
     [](std::string_view k) { return "ticket: {key: " + s(k) + "}"; }},
};

TEST(SecretPrecedence, AKeyUnderKeyAloneInEveryForm) {
    constexpr std::string_view kPlainValues[] = {"OPS-1234", "app", "region", "orders"};
    for (const LoneKeyForm& form : kLoneKeyForms) {
        for (const std::string_view key : kTutorialKeys) {
            for (const std::string& text : {form.under_purpose(key), form.under_plain_parent(key)})
                EXPECT_EQ(secret_texts("Setting", text), std::vector{s(key)})
                    << form.form << ": " << text;
        }
        // A parent that says what the key is for makes it one whatever it reads as; under any
        // other, a short plain value is a ticket's id, a label or a region.
        for (const std::string_view plain : kPlainValues) {
            const std::string keyed = form.under_purpose(plain);
            const std::string shown = form.under_plain_parent(plain);
            EXPECT_EQ(secret_texts("Setting", keyed), std::vector{s(plain)})
                << form.form << ": " << keyed;
            EXPECT_EQ(secret_texts("Setting", shown), kNone) << form.form << ": " << shown;
        }
    }
    // JSON5, read as text: a key long enough to sign with.
    for (const std::string_view key : kTutorialKeys) {
        const std::string json5 = "{\n  // signing\n  Jwt: {\n    Key: '" + s(key) + "',\n  },\n}";
        EXPECT_EQ(secret_texts("Setting", json5), std::vector{s(key)}) << json5;
    }
    // A label's or a setting's path, and the entry a reference takes, are no keys.
    EXPECT_EQ(secret_texts("Setting", "- key: app.kubernetes.io/name\n  operator: In\n"), kNone);
    EXPECT_EQ(secret_texts("Setting", "[Labels]\nkey = Orders:Database:Host\n"), kNone);
    EXPECT_EQ(secret_texts("Setting",
                           "env:\n  configMapKeyRef:\n    name: cfg\n    key: ORDERS_DB_HOST\n"),
              kNone);
    // Beside a member named "name", "key" says which key of what that member names, on its lines
    // or in a flow mapping; beside none, a key made of words is one.
    for (const std::string_view reference :
         {"secretKeyRef: {key: password, name: db}",
          "env:\n  - name: DB_PASSWORD\n    valueFrom: {secretKeyRef: {name: db, key: password}}\n",
          "- {key: region, value: westeurope}\n"})
        EXPECT_EQ(secret_texts("Setting", reference), kNone) << reference;
    for (const std::string_view lone :
         {"secretKeyRef:\n  key: password\n", "secretKeyRef: {key: password}", "{key: password}"})
        EXPECT_EQ(secret_texts("Setting", lone), std::vector<std::string>{"password"}) << lone;
}

// A name that says its value is a digest, a user, an address, a record's key or public material
// shows a value of that kind only: an issuer's token, a grammar's password slot, a random key, a
// password's hash or a default password stay found whatever the name says.
TEST(SecretPrecedence, ANamedKindNeverShowsASecret) {
    const std::string ghp = "ghp_SigV8lS9W0Iaa0kpiXdJKmYke9M9ImFW05qA";
    const std::string ed25519 =
        "AAAAC3NzaC1lZDI1NTE5AAAAIFLyJmWmDBLSiRhdlQ7ogTYJFm9rET0XjWwP05Af8jmh";
    const std::string account_key =
        "Kq7Lm2Px9WdZr4Tv8Bn3Yc6Hf1Gs5Jk0Qw2Ea7Ux9Io4Pl3Mn8Bv6Cx1Za5Sd2Fg==";
    const struct {
        std::string name;
        std::string value;
        std::vector<std::string> found;
    } cases[] = {
        {"GIT_HASH", ghp, {ghp}},
        {"ImageTag", ghp, {ghp}},
        {"fingerprint", ghp, {ghp}},
        {"nonce",
         "sk_live_51H8vXbKZr0aTq9Lw3YcNfPdE2sGhJkMnOpQrStUvWx",
         {"sk_live_51H8vXbKZr0aTq9Lw3YcNfPdE2sGhJkMnOpQrStUvWx"}},
        {"ADMIN_PASSWORD_HASH", std::string(kCommit), {std::string(kCommit)}},
        {"PasswordHash",
         "$2b$12$KIXQJ8v9mW0Z5r6d3h2aOe3u9rD2sYbQkq0Vw1X7pLn8Jc4Tf6GmS",
         {"$2b$12$KIXQJ8v9mW0Z5r6d3h2aOe3u9rD2sYbQkq0Vw1X7pLn8Jc4Tf6GmS"}},
        // Pairs of hex digits alone could be a key's bytes: only a fingerprint's name shows them.
        {"ENCRYPTION_KEY",
         "c0:91:d9:b5:aa:9c:89:48:da:b1:7e:e8:4c:c3:a1:35",
         {"c0:91:d9:b5:aa:9c:89:48:da:b1:7e:e8:4c:c3:a1:35"}},
        {"AUTH_USER", "admin:S3cr3t!Pass", {"admin:S3cr3t!Pass"}},
        {"AUTH_USER", "Kq7Lm2Px9Wd", {"Kq7Lm2Px9Wd"}},
        {"AUTH_SERVER", "https://admin:S3cr3tPass9@auth.contoso.com", {"S3cr3tPass9"}},
        {"HELM_ARGS", "--set auth.username=app --set auth.password=S3cr3tPass9", {"S3cr3tPass9"}},
        {"PrimaryKey", account_key, {account_key}},
        {"PrimaryKey", "changeme", {"changeme"}},
        {"PrimaryKey", "Summer2024", {"Summer2024"}},
        {"PrimaryKey", "Changeme", {"Changeme"}},
        {"HashKey", std::string(kHexKey), {std::string(kHexKey)}},
        {"SESSION_KEY", "MySessionSigningKey", {"MySessionSigningKey"}},
        {"ServiceBus__SessionKey", "Kq7Lm2Px9Wd", {"Kq7Lm2Px9Wd"}},
        {"CacheKey", "Kq7Lm2Px9Wd", {"Kq7Lm2Px9Wd"}},
        {"CacheKey", std::string(kHexKey), {std::string(kHexKey)}},
        {"SpeechResourceKey", "OrdersSpeech", {"OrdersSpeech"}},
        // A shell's reference shows as one; its default is what stands where it is not set.
        {"DbPassword", "${DB_PASSWORD:-changeme}", {"changeme"}},
        {"DB_PASSWORD", "${DB_PASSWORD:-x}", {"x"}},
        {"Setting", "Server=db;Password=${DB_PASSWORD-Kq7mLp2Wx9};Encrypt=yes", {"Kq7mLp2Wx9"}},
        {"DbPassword", "$ecretPass", {"$ecretPass"}},
        {"DbPassword", "__init__Pass9", {"__init__Pass9"}},
        {"DbPassword", "[hunter2]", {"[hunter2]"}},
        {"DbPassword", "[base64('hunter2')]", {"[base64('hunter2')]"}},
        {"DbPassword",
         "{{ .Values.db.password | default \"hunter2\" }}",
         {"{{ .Values.db.password | default \"hunter2\" }}"}},
        {"Setting", "Server=db;Password=#{DbPassword}#x;Encrypt=yes", {"#{DbPassword}#x"}},
        {"SSH_PUBLIC_KEY", "ssh-ed25519 " + ed25519 + " password=hunter2x", {ed25519, "hunter2x"}},
        // A section under a secret word whose members are not all of a kind is secret whole.
        {"AzureAd",
         R"({"ClientCredentials": [{"SourceType": "ClientSecret", "ClientSecret": "hunter2"}]})",
         {R"([{"SourceType": "ClientSecret", "ClientSecret": "hunter2"}])"}},
        {"Setting",
         R"({"auth": {"username": "app", "password": "hunter2"}})",
         {R"({"username": "app", "password": "hunter2"})"}},
        {"Setting",
         R"({"secrets": {"orders": "hunter2", "source": "vault"}})",
         {R"({"orders": "hunter2", "source": "vault"})"}},
        {"Setting", R"({"password": ["hunter2"]})", {R"(["hunter2"])"}},
        {"KAFKA_SASL_JAAS_CONFIG",
         "org.apache.kafka.common.security.plain.PlainLoginModule required "
         "username=\"$ConnectionString\" password=\"Endpoint=sb://ns.servicebus.windows.net/;"
         "SharedAccessKeyName=send;SharedAccessKey=" +
             account_key + "\";",
         {"Endpoint=sb://ns.servicebus.windows.net/;SharedAccessKeyName=send;SharedAccessKey=" +
          account_key}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(secret_texts(c.name, c.value), c.found) << c.name << " = " << c.value;
}

// The secret alone, without the joiner of the language it is written in.
TEST(SecretPrecedence, TheSpanIsTheSecretWhateverJoinsIt) {
    EXPECT_EQ(secret_texts("Setting", "client_token := \"Zx8vQ2mL7pW4nR6t\""),
              std::vector<std::string>{"Zx8vQ2mL7pW4nR6t"});
    EXPECT_EQ(secret_texts("Setting", "$config = ['secret_key' => 'Zx8vQ2mL7pW4nR6t', 'x' => 1];"),
              std::vector<std::string>{"Zx8vQ2mL7pW4nR6t"});
    EXPECT_EQ(secret_texts("Setting", "{:password => \"Zx8vQ2mL7pW4nR6t\"}"),
              std::vector<std::string>{"Zx8vQ2mL7pW4nR6t"});
}

}  // namespace
}  // namespace zolm::features
