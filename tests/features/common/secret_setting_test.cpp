// Which setting values stay hidden, by their name and by what they hold, as the app settings view
// and the health checks both decide it.

#include "features/common/secret_setting.hpp"

#include <gtest/gtest.h>

namespace zolm::features {
namespace {

TEST(SecretSetting, ByNameOrByValue) {
    const struct {
        const char* name;
        const char* value;
        bool secret;
    } cases[] = {
        // A secret-sounding name hides whatever it holds.
        {"DbPassword", "hunter2", true},
        {"SvcApiKey", "abc-123", true},
        {"DB_PWD", "x", true},
        {"AuthToken", "t0k3n-x", true},
        {"ServiceBusConnectionString", "orders", true},
        {"SasUrl", "https://x/", true},
        {"ClientCredential", "c", true},
        // Secret words whatever the name's case and separators: words split at case changes,
        // digits and "_", "-", ".", ":" or "__".
        {"DB_PASS", "hunter2", true},
        {"SMTP_PASS", "hunter2", true},
        {"Passwd", "hunter2", true},
        {"MailPassphrase", "correct horse", true},
        {"AdminPin", "4711", true},
        {"PIN_CODE", "4711", true},
        {"JwtSigningCert", "MIIC", true},
        {"JWTSigningCertificate", "MIIC", true},
        {"SigningSalt", "s4lt", true},
        {"OAuthClientAssertion", "assert", true},
        {"AuthHeader", "x", true},
        {"Webhook.Sig", "x", true},
        {"Orders:Api:Key", "k", true},
        {"Smtp__Password", "hunter2", true},
        {"Password2", "hunter2", true},
        {"AZURE_DEVOPS_PAT", "p", true},
        {"CertPfx", "p", true},
        {"DB_PW", "hunter2", true},
        {"SmtpPw", "hunter2", true},
        {"PW", "hunter2", true},
        // Secret words run together with others still show.
        {"dbpassword", "hunter2", true},
        {"SMTPPASSWD", "hunter2", true},
        {"apikey", "k", true},
        {"APIKEYVALUE", "k", true},
        {"CONNECTIONSTRING", "orders", true},
        {"APPLICATIONINSIGHTS_CONNECTION_STRING", "x", true},
        {"APPINSIGHTS_INSTRUMENTATIONKEY", "x", true},
        {"FunctionKeys", "k", true},
        {"ClientAccessToken", "t", true},
        {"MailPasscode", "p", true},
        {"hmac_keyval", "k", true},
        {"AESKEYHEX", "00ff", true},
        {"signingkeyvalue", "k", true},
        {"apikeyprimary", "k", true},
        // An ordinary word runs into a key, or ends where a key begins: the key still shows.
        {"ChaosMonkeyKey", "k", true},
        {"DaemonKey", "k", true},
        {"KeyVaultKey", "k", true},
        {"TokenizerApiKey", "k", true},
        {"KeyVaultSecretName", "db-password", true},
        // What a value holds hides it under any name: an address with a user and a password, of
        // any scheme, and Basic or Bearer credentials.
        {"DATABASE_URL", "postgres://admin:Sup3r@db.internal:5432/orders", true},
        {"WebhookUrl", "https://user:s3cret@hooks.contoso.com/in", true},
        {"Broker", "amqp://guest:p%40ss@mq:5672/vhost", true},
        // A password with a raw "/", "?" or "#" still ends at the "@" before the host.
        {"Mongo", "mongodb://acct:Ab12/Cd34+Ef==@acct.mongo.cosmos.azure.com:10255/?ssl=true",
         true},
        {"Mongo", "mongodb://acct:Ab12/Cd34@h1:27017,h2:27017/orders?replicaSet=rs0", true},
        {"Cache", "redis://:pa?ss#w0rd@cache.contoso.com:6380/0", true},
        {"Header", "Basic YWRtaW46U3VwM3I=", true},
        {"Header", "basic YWRtaW46U3VwM3I=", true},
        {"Header", "BEARER eyJ0eXAi", true},
        {"Signing", "-----BEGIN PRIVATE KEY-----\nMIIE\n-----END PRIVATE KEY-----", true},
        // What a value holds hides it under any name.
        {"Storage", "DefaultEndpointsProtocol=https;AccountName=st;AccountKey=a2V5PQ==;", true},
        {"Bus",
         "Endpoint=sb://ns.servicebus.windows.net/;SharedAccessKeyName=Root;SharedAccessKey=k=",
         true},
        {"Db", "Server=tcp:db;Database=d;User ID=u;Password=p4ss;", true},
        {"Db", "Server=db;Uid=u;Pwd=p4ss", true},
        {"Blob", "https://st.blob.core.windows.net/c?sv=2022-11-02&se=2026&sp=r&sig=AbC%2Bd", true},
        {"Hook", "https://h/x?token=abc", true},
        {"Auth", "client_id=a;client_secret=b", true},
        {"Sas", "SharedAccessSignature sr=x&sig=y&se=1", true},
        {"Header", "Bearer eyJ0eXAi", true},
        {"Jwt", "eyJ0eXAiOiJKV1QiLCJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.sig", true},
        {"Opaque", "  0123456789abcdef0123456789abcdef  ", true},
        // Nothing to hide: references, addresses, ids, names, short words, connection strings
        // without a key, and blank values, whatever the name.
        {"DbPassword", "@Microsoft.KeyVault(VaultName=kv;SecretName=db-password)", false},
        {"QueueName", "@Microsoft.KeyVault(VaultName=kv;SecretName=storage-key)", false},
        {"ApiUrl", "https://api.contoso.com/orders/v1/submit-with-a-long-path", false},
        {"TenantId", "00000000-0000-0000-0000-000000000002", false},
        {"Queue", "orders-in", false},
        {"Bus", "Endpoint=sb://ns.servicebus.windows.net/;SharedAccessKeyName=Root", false},
        {"Page", "https://x/?design=1", false},
        {"ApiKey", "", false},
        {"ApiKey", "   ", false},
        {"Words", "averyveryverylongwordwithoutanydigitsatallinit", false},
        {"Region", "west europe", false},
        // Ordinary names that only hold a secret word inside a longer one, with ordinary values.
        {"ShippingMode", "express", false},
        {"Pinned", "true", false},
        {"Spinner", "dots", false},
        {"Authority", "https://login.microsoftonline.com/contoso", false},
        {"AuthorityHost", "login.microsoftonline.com", false},
        {"Passenger", "none", false},
        {"Compass", "north", false},
        {"BypassCache", "true", false},
        {"Certainty", "high", false},
        {"Design", "v2", false},
        {"Kansas", "topeka", false},
        {"Keyboard", "us", false},
        {"ChaosMonkey", "off", false},
        {"Keynote", "on", false},
        {"SearchKeyword", "orders", false},
        {"HotkeyMap", "default", false},
        {"Donkey", "x", false},
        {"Turkey", "tr", false},
        {"Hockey", "x", false},
        {"Whiskey", "x", false},
        {"Passive", "true", false},
        {"Author", "ops", false},
        {"Pathway", "a", false},
        {"Patch", "3", false},
        {"Pattern", "*.json", false},
        {"Spatial", "on", false},
        {"CassandraKeyspace", "orders", false},
        // A tokenizer cuts a text into words: its setting names one, it holds no token.
        {"SearchTokenizer", "standard", false},
        // A Key Vault's name and address name the vault, not a secret of it.
        {"KeyVaultName", "kv-prod", false},
        {"KeyVaultUri", "https://kv-prod.vault.azure.net/", false},
        {"AZURE_KEY_VAULT_ENDPOINT", "https://kv-prod.vault.azure.net/", false},
        {"FUNCTIONS_WORKER_RUNTIME", "dotnet-isolated", false},
        {"WEBSITE_RUN_FROM_PACKAGE", "1", false},
        {"WEBSITE_LOAD_CERTIFICATES", "*", false},
        {"FUNCTIONS_EXTENSION_VERSION", "~4", false},
        // Values that only look like a credential: an address with a user but no password, a
        // port before the path, an "@" in the path or the query, a plan named Basic.
        {"Repo", "ssh://deploy@git.contoso.com/orders", false},
        {"Feed", "https://user:@feed.contoso.com/", false},
        {"Api", "https://api.contoso.com:8443/v1/@me", false},
        {"Profile", "https://graph.contoso.com/users/ops@contoso.com", false},
        {"Form", "https://forms.contoso.com/a?email=a:b@contoso.com", false},
        {"Form", "https://forms.contoso.com:8443?email=a:b@contoso.com", false},
        {"Plan", "Basic", false},
        {"Plan", "Basic tier for testing", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_secret_setting(c.name, c.value), c.secret) << c.name << " = " << c.value;
}

// The parts of a value that carry their own name: an address's query and fragment parameters and
// a connection string's pairs. Each name is read percent-decoded, trimmed and in any case.
TEST(SecretSetting, ByTheNamedPartsOfAValue) {
    const struct {
        const char* value;
        bool secret;
    } cases[] = {
        // An address with a key among its parameters, and one with none.
        {"https://fn-orders.azurewebsites.net/api/Orders?code=aBc1-_xYz0==", true},
        {"https://fn-orders.azurewebsites.net/api/Orders?clientId=default&CODE=aBc1", true},
        {"https://fn-orders.azurewebsites.net/api/Orders?code=", false},
        {"https://apim-contoso.azure-api.net/orders/v1?subscription-key=0123abcd", true},
        {"https://api.contoso.com/v1/orders?Api-Key=k&page=2", true},
        {"https://api.contoso.com/v1/orders?api%5Fkey=k", true},
        {"https://api.contoso.com/v1/orders?x=1&%73ig=AbC", true},
        {"https://api.contoso.com/v1/orders?access_token=eyJ0", true},
        {"https://app.contoso.com/callback#access_token=eyJ0&token_type=Bearer", true},
        {"https://login.contoso.com/token?client_id=a&client_secret=b", true},
        {"https://api.contoso.com/v1/orders?page=2&keyword=x", false},
        {"https://api.contoso.com/v1/orders?sort=name&monkey=1&tokenizer=standard", false},
        {"https://fn-orders.azurewebsites.net/api/Orders?api-version=2024-01-01#top", false},
        // A SAS token without its address.
        {"sv=2022-11-02&ss=b&srt=sco&sp=rl&se=2026-01-01T00:00:00Z&sig=AbC%2Bd", true},
        {"sv=2022-11-02&ss=b&srt=sco&sp=rl&se=2026-01-01T00:00:00Z", false},
        // Connection strings, blanks around "=" and older key names included; pairs that only
        // name a key, a user, an address or a setting show.
        {"Server=db; User Id=u; Password = p@ss", true},
        {"Host=pg.contoso.com;Username=app;PASSWORD =p4ss", true},
        {"Endpoint=sb://ns.servicebus.windows.net/;SharedSecretIssuer=owner;"
         "SharedSecretValue=c2VjcmV0",
         true},
        {"AccountEndpoint=https://cosmos-orders.documents.azure.com:443/; AccountKey = a2V5PQ==",
         true},
        {"Endpoint=https://cog-orders.cognitiveservices.azure.com/;Key=0123abcd", true},
        {"InstrumentationKey=00000000-0000-0000-0000-000000000001;"
         "IngestionEndpoint=https://westeurope-5.in.applicationinsights.azure.com/",
         true},
        {"BlobEndpoint=https://st.blob.core.windows.net/;SharedAccessSignature=sv=2022&sp=r", true},
        {"Endpoint=sb://ns.servicebus.windows.net/;SharedSecretIssuer=owner", false},
        {"Endpoint=sb://ns.servicebus.windows.net/;SharedAccessKeyName=RootManageSharedAccessKey;"
         "EntityPath=orders",
         false},
        {"endpoint=sb://ns.servicebus.windows.net/;sharedaccesskeyname=RootManageSharedAccessKey",
         false},
        {"DefaultEndpointsProtocol=https;AccountName=storders;EndpointSuffix=core.windows.net",
         false},
        {"Server=tcp:sql-orders.database.windows.net,1433;Database=orders;"
         "Authentication=Active Directory Managed Identity;User Id=mi-client;"
         "TrustServerCertificate=False;Encrypt=True",
         false},
        {"Server=db; User Id=u; Password = ", false},
        // JSON with a member under a secret name that holds a value, at any depth.
        {R"({"tenantId": "t", "clientId": "c", "clientSecret": "s3cr3t"})", true},
        {R"({"smtp": {"host": "mail.contoso.com", "port": 587, "Password": "p4ss"}})", true},
        {R"([{"name": "erp", "apiKey": "k"}])", true},
        {R"({"oauth": {"client_secret": "s"}})", true},
        {R"({"webhook": {"token": 123456}})", true},
        {R"({"db": {"connectionString": "orders-db"}})", true},
        {R"({"credentials": {"user": "u", "pass": ["p"]}})", true},
        {R"({"credentials": {"user": "u"}})", true},
        {R"({"tenantId": "t", "clientId": "c", "scope": "api://orders/.default"})", false},
        {R"({"keyVaultName": "kv-prod", "retry": {"count": 3}})", false},
        {R"({"password": "", "apiKey": null, "usePassword": false, "token": {}})", false},
        {R"([{"name": "orders"}, {"name": "invoices"}])", false},
        {"{orders}-{yyyyMMdd}", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_secret_setting("Setting", c.value), c.secret) << c.value;
}

}  // namespace
}  // namespace zolm::features
