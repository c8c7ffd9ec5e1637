// Which setting values stay hidden, by their name and by what they are made of, as the app
// settings view and the health checks both decide it.

#include "features/secrets/secret_setting.hpp"
#include "../../support/repeated_text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>

namespace zolm::features {
namespace {

// One table by shape: secret and ordinary values of each shape side by side. "Setting" is a name
// that hides nothing, so its rows are decided by the value alone.
TEST(SecretSetting, ByNameAndByWhatTheValueIsMadeOf) {
    const struct {
        const char* name;
        const char* value;
        bool secret;
    } cases[] = {
        // ---- Names ----
        // A secret-sounding name hides whatever it holds.
        {"DbPassword", "hunter2", true},
        {"SvcApiKey", "abc-123", true},
        {"DB_PWD", "x", true},
        {"AuthToken", "t0k3n-x", true},
        {"ServiceBusConnectionString", "orders", true},
        {"ClientCredential", "c", true},
        {"Authorization", "x", true},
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
        {"AuthHeader", "Bearer x", true},
        {"Webhook.Sig", "x", true},
        {"Orders:Api:Key", "k", true},
        {"Smtp__Password", "hunter2", true},
        {"Password2", "hunter2", true},
        {"AZURE_DEVOPS_PAT", "p", true},
        {"CertPfx", "p", true},
        {"DB_PW", "hunter2", true},
        {"SmtpPw", "hunter2", true},
        {"PW", "hunter2", true},
        // Secret words run together with others still show; in capitals, the whole-word ones too.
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
        {"DBPASS", "hunter2", true},
        {"SMTPPASS", "hunter2", true},
        {"BLOBSAS", "sv=2022", true},
        {"SSLCERT", "MIIC", true},
        // Small letters run together too, where the name ends in pass, pw or creds; ordinary
        // words that end so are no name run together, in any case.
        {"dbpass", "hunter2", true},
        {"smtppass", "hunter2", true},
        {"Rootpw", "hunter2", true},
        {"dbcreds", "app:S3cr3t", true},
        {"X", "$CFG->dbpass = 'Moodle!2024';", true},
        {"X", "$CFG->dbuser = 'moodle';\n$CFG->dbhost = 'localhost';", false},
        {"compass", "north", false},
        {"bypass_cache", "orders", false},
        {"CACHE_BYPASS", "orders", false},
        {"Encompass", "orders", false},
        {"OverpassUrl", "https://overpass.contoso.com/api", false},
        {"X", "trespass=orders&underpass=west", false},
        // Passwords in German, a pre-shared key, an HMAC key, a wallet's seed, an Erlang node's
        // cookie; and one-time codes, whose values are short. Ordinary words that hold such a
        // word show, and so does a cookie's setting.
        {"PASSWORT", "Geheim!7", true},
        {"DbKennwort", "Geheim!7", true},
        {"SMTP_PSWD", "hunter2", true},
        {"HMAC", "k3y", true},
        {"webhookhmac", "k3y", true},
        {"WIFI_PSK", "orders-wlan", true},
        {"WPAPSK", "orders-wlan", true},
        {"MNEMONIC", "abandon ability able about above absent", true},
        {"SEED_PHRASE", "abandon ability able about above absent", true},
        {"walletSeedPhrase", "abandon ability able", true},
        {"RELEASE_COOKIE", "x7Kq", true},
        {"RABBITMQ_ERLANG_COOKIE", "x7Kq", true},
        {"Cookie", "session=abc", true},
        {"otp", "123456", true},
        {"TOTP", "123456", true},
        {"HOTP", "123456", true},
        {"OtpCode", "4711", true},
        {"mfaCode", "123456", true},
        {"MFA_CODE", "123456", true},
        {"smsCode", "4711", true},
        {"verificationCode", "832190", true},
        {"VERIFICATIONCODE", "832190", true},
        {"cvv", "123", true},
        {"CardCvc", "123", true},
        {"cvv2", "123", true},
        {"2fa", "123456", true},
        {"2FA_CODE", "123456", true},
        {"code2fa", "123456", true},
        {"Hotpot", "spicy", false},
        {"Footprint", "small", false},
        {"UpskillTrack", "cloud", false},
        {"ApiV2Fallback", "orders", false},
        {"SeedData", "orders", false},
        {"CookieName", ".AspNetCore.Orders", false},
        {"SessionCookieSameSite", "Lax", false},
        {"OtpLength", "6", false},
        {"CvvPolicy", "Required", false},
        // An ordinary word runs into a key, or ends where a key begins: the key still shows.
        {"ChaosMonkeyKey", "k", true},
        {"DaemonKey", "k", true},
        {"KeyVaultKey", "k", true},
        {"TokenizerApiKey", "k", true},
        {"KeycloakClientSecret", "s", true},
        // A secret word last, or followed by any word but one that says what kind of value the
        // name holds, hides the value.
        {"DB_PASSWORD_PROD", "hunter2", true},
        {"WEBSITE_AUTH_ENCRYPTION_KEY", "orders", true},
        {"AzureWebJobsStorage__credential", "s3cret", true},
        // A last word that says what kind of value the name holds (a type, an address, a
        // provider, a duration, a name...) lets the value decide, as under a plain name.
        {"AzureWebJobsSecretStorageType", "files", false},
        {"AzureWebJobsSecretStorageKeyVaultUri", "https://kv-orders.vault.azure.net/", false},
        {"WEBSITE_AUTH_DEFAULT_PROVIDER", "AzureActiveDirectory", false},
        {"WEBSITE_AUTH_TOKEN_REFRESH_HOURS", "72", false},
        {"KeyVaultSecretName", "db-password", false},
        {"SasUrl", "https://x/", false},
        {"SasUrl", "https://st.blob.core.windows.net/c?sv=2022-11-02&sig=AbC%2Bd", true},
        {"AUTH_CLIENTID", "Password=hunter2", true},
        {"WEBSITE_AUTH_UNAUTHENTICATED_ACTION", "RedirectToLoginPage", false},
        {"WEBSITE_AUTH_AAD_ALLOWED_TENANTS", "3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c", false},
        {"PASSWORD_MIN_LENGTH", "12", false},
        {"PasswordExpiryDays", "90", false},
        {"TOKEN_TTL", "3600", false},
        {"KEY_ALGORITHM", "RS256", false},
        {"ApiKeyHeader", "x-api-key", false},
        {"AuthScheme", "Bearer", false},
        {"TokenEndpoint",
         "https://login.microsoftonline.com/3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c/oauth2/v2.0/token",
         false},
        {"AuthIssuer", "https://sts.windows.net/3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c/", false},
        {"AUTH_AUDIENCES", "api://orders,api://billing", false},
        {"SecretCacheSize", "100", false},
        {"MaxTokenCount", "5", false},
        {"TokenLifetime", "01:00:00", false},
        {"TokenExpiry", "3600", false},
        {"PasswordPolicy", "Strong", false},
        {"KeyRotationPeriod", "P90D", false},
        {"AuthMethod", "ManagedIdentity", false},
        {"SasPermissions", "rw", false},
        {"WEBSITE_AUTH_NONCE_DURATION", "00:05:00", false},
        {"AZURE_FEDERATED_TOKEN_FILE", "/var/run/secrets/azure/tokens/azure-identity-token", false},
        {"WEBSITE_AUTH_TOKEN_DIRECTORY", "/home/data/.auth/tokens", false},
        {"AUTH_SCOPES", "api://orders/.default openid", false},
        {"AUTH_DOMAIN", "contoso.onmicrosoft.com", false},
        {"SigningKeyVersion", "7", false},
        // A certificate's thumbprint is a hash of a public certificate.
        {"CertificateThumbprint", "F8B2B19B8F89A50F8A8E9BB8BDB5EBA456BF92D5", false},
        {"CertificateThumbprint", "F8B2B19B8F89A50F8A8E9BB8BDB5EBA456BF92D5;Password=x", true},
        // Under a kind word the value still decides: a token or a key stays hidden.
        {"TokenLifetime", "eyJ0eXAiOiJKV1QiLCJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.sig",
         true},
        {"PasswordPolicy", "Password=hunter2", true},
        // A kind word before the secret word says nothing; a Bearer credential is found by its
        // value.
        {"TOKEN_SIGNING_KEY", "orders", true},
        {"WEBSITE_AUTH_SIGNING_KEY", "x", true},
        {"AUTH_HEADER", "Bearer eyJ0eXAiOiJKV1QifQ.eyJzdWIiOiJvcHMifQ.c2ln", true},
        // "managedidentity" under a credential's name switches to the app's identity.
        {"AzureWebJobsStorage__credential", "managedidentity", false},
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
        {"PASSENGER_LIMIT", "4", false},
        // An identity server's address and realm name no key.
        {"KEYCLOAK_URL", "https://sso.contoso.com/", false},
        {"Keycloak__Realm", "orders", false},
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
        // References, ids, names, short words and blank values show whatever the name.
        {"DbPassword", "@Microsoft.KeyVault(VaultName=kv;SecretName=db-password)", false},
        {"QueueName", "@Microsoft.KeyVault(VaultName=kv;SecretName=storage-key)", false},
        // A reference is public as the whole value only: what follows it is read as ever.
        {"X", "@Microsoft.KeyVault(VaultName=kv;SecretName=db) Password=hunter2", true},
        {"X", "@Microsoft.KeyVault(VaultName=kv;SecretName=db) Password=(hunter2)", true},
        {"X", "@Microsoft.KeyVault(VaultName=kv;SecretName=db) (Region=westeurope)", false},
        // A placeholder stands for a secret; what only looks like one is a value.
        {"DbPassword", "@Microsoft.KeyVault(VaultName=kv; SecretName=db-password)", false},
        {"DbPassword", "${DB_PASSWORD}", false},
        {"X", "Server=db;Password={your_password};", false},
        {"X", "postgresql://app:<password>@pg.contoso.com:5432/orders", false},
        {"X", "app:<password>@proxy.contoso.com:3128", false},
        {"DbPassword", "${DB_PASSWORD:-changeme}", true},
        {"DbPassword", "@Microsoft.KeyVault(VaultName=kv;SecretName=db;Password=x)", true},
        {"X", "Server=db;Password={Ab1!x9};", true},
        {"X", "Server=db;Password={KFvWBW-b};", true},
        {"X", "Server=db;Password=<S3cr3t!>;", true},
        {"X", "postgresql://app:<S3cr3t!>@pg.contoso.com:5432/orders", true},
        {"X", "<password>S3cr3t</password>", true},
        // A published key shows, a secret key under its name does not.
        {"StripePublishableKey", "pk_test_TYooMQauvdEDq54NiTphI7jx", false},
        {"RecaptchaSiteKey", "6LeIxAcTAAAAAJcZVRqyHh71UMIEGNQ_MXjiZKhI", false},
        {"RecaptchaSiteKey", "ghp_SigV8lS9W0Iaa0kpiXdJKmYke9M9ImFW05qA", true},
        {"RecaptchaSecretKey", "6LeIxAcTAAAAAGG-vFI1TnRWxMZNFuojJ4WifJWe", true},
        {"TenantId", "00000000-0000-0000-0000-000000000002", false},
        {"Queue", "orders-in", false},
        {"ApiKey", "", false},
        {"ApiKey", "   ", false},
        {"Words", "averyveryverylongwordwithoutanydigitsatallinit", false},
        {"Region", "west europe", false},

        // ---- Pairs: a name and a value joined by "=" or ":" ----
        // Connection strings, blanks around "=" or ":" and older key names included.
        {"Storage", "DefaultEndpointsProtocol=https;AccountName=st;AccountKey=a2V5PQ==;", true},
        {"Bus",
         "Endpoint=sb://ns.servicebus.windows.net/;SharedAccessKeyName=Root;SharedAccessKey=k=",
         true},
        {"Db", "Server=tcp:db;Database=d;User ID=u;Password=p4ss;", true},
        {"Db", "Server=db;Uid=u;Pwd=p4ss", true},
        {"Auth", "client_id=a;client_secret=b", true},
        {"Setting", "Server=db; User Id=u; Password = p@ss", true},
        {"Setting", "Host=pg.contoso.com;Username=app;PASSWORD =p4ss", true},
        {"Setting",
         "Endpoint=sb://ns.servicebus.windows.net/;SharedSecretIssuer=owner;"
         "SharedSecretValue=c2VjcmV0",
         true},
        {"Setting",
         "AccountEndpoint=https://cosmos-orders.documents.azure.com:443/; AccountKey = a2V5PQ==",
         true},
        {"Setting", "Endpoint=https://cog-orders.cognitiveservices.azure.com/;Key=0123abcd", true},
        {"Setting",
         "InstrumentationKey=00000000-0000-0000-0000-000000000001;"
         "IngestionEndpoint=https://westeurope-5.in.applicationinsights.azure.com/",
         true},
        {"Setting", "BlobEndpoint=https://st.blob.core.windows.net/;SharedAccessSignature=sv=2022",
         true},
        // A cache's string, pairs after commas and blanks; a database's keyword form.
        {"Setting", "orders.redis.cache.windows.net:6380, password = Abc123=, ssl=True", true},
        {"Setting", "orders.redis.cache.windows.net:6380,password=Abc123=,ssl=True", true},
        {"Setting", "host=pg port=5432 user=app password = hunter2", true},
        {"Setting", "host=pg port=5432 user=app\npassword=hunter2\n", true},
        // Unicode's blanks are blanks: a no-break space, an em space.
        {"Setting", "Password\xC2\xA0=\xC2\xA0s3cret", true},
        {"Setting", "host=pg\xE2\x80\x83password=s3cret", true},
        {"Setting", "Server=db;Password=no\xC2\xA0;Encrypt=yes", false},
        // A header kept in a setting, with ":".
        {"Setting", "Authorization: Basic dXNlcjpQYTU1dzByZA==", true},
        {"Setting", "x-api-key: 0123abcd", true},
        // Pairs that only name a key, a user, an address or a setting, or hold a flag or
        // nothing, show.
        {"Bus", "Endpoint=sb://ns.servicebus.windows.net/;SharedAccessKeyName=Root", false},
        {"Setting", "Endpoint=sb://ns.servicebus.windows.net/;SharedSecretIssuer=owner", false},
        {"Setting",
         "Endpoint=sb://ns.servicebus.windows.net/;SharedAccessKeyName=RootManageSharedAccessKey;"
         "EntityPath=orders",
         false},
        {"Setting",
         "endpoint=sb://ns.servicebus.windows.net/;sharedaccesskeyname=RootManageSharedAccessKey",
         false},
        {"Setting",
         "DefaultEndpointsProtocol=https;AccountName=storders;EndpointSuffix=core.windows.net",
         false},
        {"Setting",
         "Server=tcp:sql-orders.database.windows.net,1433;Database=orders;"
         "Authentication=Active Directory Managed Identity;User Id=mi-client;"
         "TrustServerCertificate=False;Encrypt=True",
         false},
        {"Setting",
         "Driver={ODBC Driver 18 for SQL Server};Server=tcp:sql-orders.database.windows.net,1433;"
         "Database=orders;Encrypt=yes;TrustServerCertificate=no;"
         "Authentication=ActiveDirectoryMsi",
         false},
        {"Setting", "Server=db; User Id=u; Password = ", false},
        {"Setting", "host=pg port=5432 user=app sslmode=require", false},
        {"Setting", "orders.redis.cache.windows.net:6380,ssl=True,abortConnect=False", false},
        {"Setting", "Server=db;User Id=sa;Password=;Encrypt=yes", false},
        {"Setting", "Server=db;User Id=sa;Password=\"\";Encrypt=yes", false},
        {"Setting", "host=pg user=app password='' sslmode=require", false},
        {"Setting", "{password: '', user: 'u'}", false},
        {"Setting", "Server=db;Password=\"No\";TrustServerCertificate='TRUE'", false},
        // A flag is one only as the whole value: a passphrase whose first word is a flag is a
        // value, up to where its syntax ends it, and blanks after a flag change nothing. Where
        // blanks part the pairs, a flag may be followed by the next pair.
        {"OrdersDb", "Server=db;User ID=app;Password=True Love 4ever;", true},
        {"OrdersDb", "Server=db;User ID=app;Password=True ;Encrypt=yes", false},
        {"Setting", "Password=no way in", true},
        {"Setting", "Password=no  \r\nHost=db", false},
        {"OrdersDb", "Driver={ODBC Driver 18 for SQL Server};Server=db;Uid=app;Pwd=No Parking 7;",
         true},
        {"OrdersDb", "Driver={ODBC Driver 18 for SQL Server};Server=db;Uid=app;Pwd=No;", false},
        {"OrdersEnv", "DB_HOST=db\nDB_PASSWORD=false alarm 99\nDB_PORT=5432", true},
        {"OrdersEnv", "DB_HOST=db\nDB_PASSWORD=false\nDB_PORT=5432", false},
        {"OrdersConfig", "database:\n  host: pg\n  password: yes I do 77\n", true},
        {"OrdersConfig", "database:\n  host: pg\n  password: yes \n", false},
        {"Cache", "orders.redis.cache.windows.net:6380,password=True Love,ssl=True", true},
        {"Cache", "orders.redis.cache.windows.net:6380,password=True,ssl=True", false},
        {"Setting", "host=pg usepassword=true user=app", false},
        {"Setting", "host=pg password=true love=x", false},
        {"Setting", "host=pg password=true love", true},
        {"Setting", "Server=db; Password=yes I=do;", true},
        {"Setting", "Server=db;Password=yes I=do;", true},
        {"Setting", "DB_PASSWORD=false a=b", false},
        {"Setting", "DB_PASSWORD=false a b", true},
        {"Setting", "Password=no ;Server=db", false},
        {"Setting", "Password=no ;Server", true},
        // A line's first pair ends at the separator after which another pair stands.
        {"Setting", "password=true host=db port=5432", false},
        {"Setting", "password=abc123xyz host=db port=5432", true},
        {"Setting", "Password=no;Server=db\nHost=x", false},
        {"Setting", "password=no&username=app", false},
        // A comment after a blank where blanks or line ends part the pairs: a flag before it is
        // the whole value. A "#" at the value's start starts the value, as an INI file reads it,
        // unless a value follows on the lines below.
        {"OrdersConfig", "database:\n  password: yes  # for now\n", false},
        {"OrdersConfig", "database:\n  password: # set below\n    Rt6\n", true},
        {"OrdersConfig", "database:\n  password: # set at deploy time\n  host: pg\n", true},
        {"OrdersEnv", "DB_PASSWORD= # none yet\nDB_HOST=db", true},
        {"OrdersEnv", "DB_PASSWORD=#none yet\nDB_HOST=db", true},
        {"OrdersConfig", "database:\n  password: Rt6  # rotated\n", true},
        {"Cache", "orders.redis.cache.windows.net:6380,password=no ,ssl=True", false},
        // A separator right after a flag ends it where it parts the pairs or the next pair
        // follows it; any other belongs to the value.
        {"Setting", "Password=True,Love;", true},
        {"Setting", "Server=db;Password=no,way;", true},
        {"Setting", "Server=db;Password=yes&no;", true},
        {"Setting", "Password=True;Love", true},
        {"Setting", "Password=True;Encrypt=yes", false},
        {"Setting", "Server=db;Password=no;Encrypt=yes", false},
        {"Setting", "{'useKey': 'true', 'x': 1}", false},
        {"Setting", "{'useKey': 'true', more}", true},
        {"Setting", "?code=true&x=1", false},
        // Empty quotes and quoted flags are read the same way.
        {"Setting", "Server=db;Password='' abc;", true},
        {"Setting", "Server=db;Password=\"No\" way;", true},
        {"Setting", "Server=db;Password=\"No\"  ;Encrypt=yes", false},
        {"Setting", "true", false},
        {"Setting", "OAUTH_ENABLED=true", false},
        {"Setting", "Trusted_Connection=yes;Server=db", false},
        // Without quotes, only ";", a line end or the end leave a value empty: a "#", "?", "&" or
        // "," at its start belongs to it.
        {"OrdersDb", "Server=db;User Id=sa;Password=#Pa55word;", true},
        {"OrdersDb", "Server=db;User Id=sa;Password=?Pa55word;", true},
        {"OrdersDb", "Server=db;User Id=sa;Password=&Pa55word;", true},
        {"OrdersDb", "Server=db;User Id=sa;Password=,Pa55word;", true},
        {"Cache", "orders.redis.cache.windows.net:6380,password=#Pa55,ssl=True", true},
        // A ":" that ends its line holds a value when the next line that is not blank starts
        // further in than the name: a YAML value on the line below.
        {"OrdersConfig", "password:\n  s3cret99", true},
        {"OrdersConfig", "- password:\n    s3cret99", true},
        {"OrdersConfig", "users:\n  - name: app\n    password:\n      s3cret99\n", true},
        {"OrdersConfig", "db:\r\n  password:  \r\n\r\n   \r\n     s3cret99\r\n", true},
        {"OrdersConfig", "db:\r  password:\r    s3cret99\r", true},
        {"OrdersConfig", "db:\r  password:\r  host: x\r", false},
        {"OrdersConfig", "\"password\":\n x", true},
        {"OrdersConfig", "db:\n  password:\n  host: x", false},
        {"OrdersConfig", "- password:\n  host: x", false},
        {"OrdersConfig", "db:\n  password:\nhost: x", false},
        {"OrdersConfig", "db:\n  password:\n\n", false},
        {"OrdersConfig", "db:\n  password=\n    x", false},
        // A block scalar's header after the ":" ends its line too: the value is below.
        {"OrdersConfig", "password: |\n  s3cret99\n", true},
        {"OrdersConfig", "db:\n  password: >-  # folded\n    s3cret99\n  host: pg\n", true},
        {"OrdersConfig", "password: |2\n    s3cret99", true},
        {"OrdersConfig", "password: |\n\nhost: pg", false},
        {"OrdersConfig", "db:\n  password: >\n  host: pg", false},
        // A ";" at the start of a value is one only where the next pair or the end follows it.
        {"OrdersEnv", "DB_PASSWORD=;efJq (]jP\nDB_PORT=5432", true},
        {"Setting", "Password=;x", true},
        {"Setting", "Password= ; Encrypt=yes", false},
        // A ";" leaves a value empty only where ";" parts the pairs.
        {"Cache", "orders.redis.cache.windows.net:6380,password=;Pa55,ssl=True", true},
        {"Setting", "host=pg password=;Pa55 user=app", true},
        {"Setting", "https://h/x?code=&sig=#", true},
        // Inside quotes only the closing quote ends a value: a doubled quote, or one escaped with
        // "\", belongs to it, and so does a quote that never closes or text right after it.
        {"SqlConnection", "Server=db;Password=\"#Pa55\";", true},
        {"SqlConnection", "Server=db;Password=\"\"\"a;b\";", true},
        {"SqlConnection", "Server=db;Password='\"\"';", true},
        {"SqlConnection", "Server=db;Password=\"no;x\";", true},
        {"Setting", "host=pg password='?vPH*g'", true},
        {"Setting", "host=pg password=';x' user=app", true},
        {"Setting", "host=pg password='#x'", true},
        {"Setting", "host=pg password=',x'", true},
        {"Setting", "host=pg password='&x'", true},
        {"Setting", "host=pg password='\\'x'", true},
        {"Setting", "host=pg password=''x", true},
        {"Setting", "host=pg password='", true},
        // Typographic quotes, as documents and chats write them, around names and values.
        {"Setting", "{“password”: “hunter2”}", true},
        {"Setting", "‘password’: ‘hunter2’", true},
        {"Setting", "Use {“password”: “”} to clear it", false},
        {"Setting", "{“password”: “true”, “user”: “ops”}", false},
        {"Setting", "“user”: “ops”, “region”: “west”", false},
        // A service's error text after a secret-sounding name and ": " is a sentence, not a
        // credential; a value, or anything after "=", stays hidden.
        {"Setting",
         "MalformedToken: The credentials contained in the authorization header are not in the "
         "WRAP format. TrackingId:3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c, "
         "SystemTracker:sb-orders.servicebus.windows.net:orders, Timestamp:2026-12-17T01:02:03",
         false},
        {"Setting", "ExpiredToken: The token is expired.", false},
        {"Setting", "password: hunter2", true},
        {"Setting", "Password=Tq8#vLw2Zr", true},
        {"Setting", "token: eyJ0eXAiOiJKV1QiLCJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJvcHMifQ.c2ln", true},
        {"Setting", "password: correct horse battery staple", true},
        {"Setting", "Password=The token is expired.", true},
        {"Setting", "Server=db;Password=correct horse battery staple.;Encrypt=yes", true},
        {"Setting", "password: The token2 is expired.", true},

        // ---- Addresses ----
        // A key among the query or fragment parameters; each name read percent-decoded and in
        // any case.
        {"Setting", "https://fn-orders.azurewebsites.net/api/Orders?code=aBc1-_xYz0==", true},
        {"Setting", "https://fn-orders.azurewebsites.net/api/Orders?clientId=default&CODE=aBc1",
         true},
        {"Setting", "https://apim-contoso.azure-api.net/orders/v1?subscription-key=0123abcd", true},
        {"Setting", "https://api.contoso.com/v1/orders?Api-Key=k&page=2", true},
        {"Setting", "https://api.contoso.com/v1/orders?api%5Fkey=k", true},
        {"Setting", "https://api.contoso.com/v1/orders?x=1&%73ig=AbC", true},
        {"Setting", "https://api.contoso.com/v1/orders?access_token=eyJ0", true},
        {"Setting", "https://app.contoso.com/callback#access_token=eyJ0&token_type=Bearer", true},
        {"Setting", "https://login.contoso.com/token?client_id=a&client_secret=b", true},
        {"Blob", "https://st.blob.core.windows.net/c?sv=2022-11-02&se=2026&sp=r&sig=AbC%2Bd", true},
        {"Hook", "https://h/x?token=abc", true},
        {"Setting", "https://fn-orders.azurewebsites.net/api/Orders?code=", false},
        {"Setting", "https://api.contoso.com/v1/orders?page=2&keyword=x", false},
        {"Setting", "https://api.contoso.com/v1/orders?sort=name&monkey=1&tokenizer=standard",
         false},
        {"Setting", "https://fn-orders.azurewebsites.net/api/Orders?api-version=2024-01-01#top",
         false},
        {"Page", "https://x/?design=1", false},
        {"ApiUrl", "https://api.contoso.com/orders/v1/submit-with-a-long-path", false},
        // A SAS token without its address.
        {"Setting", "sv=2022-11-02&ss=b&srt=sco&sp=rl&se=2026-01-01T00:00:00Z&sig=AbC%2Bd", true},
        {"Setting", "sv=2022-11-02&ss=b&srt=sco&sp=rl&se=2026-01-01T00:00:00Z", false},
        // A user and a password, of any scheme.
        {"DATABASE_URL", "postgres://admin:Sup3r@db.internal:5432/orders", true},
        {"WebhookUrl", "https://user:s3cret@hooks.contoso.com/in", true},
        {"Broker", "amqp://guest:p%40ss@mq:5672/vhost", true},
        // Past http and https, the user information runs to the last "@", whatever it holds: a
        // password with "/", "?" or "#", with digits before its "/" or starting with one.
        {"Mongo", "mongodb://acct:Ab12/Cd34+Ef==@acct.mongo.cosmos.azure.com:10255/?ssl=true",
         true},
        {"Mongo", "mongodb://acct:4711/Cd34Ef==@acct.mongo.cosmos.azure.com:10255/?ssl=true", true},
        {"Mongo", "mongodb://acct:/Cd34Ef==@acct.mongo.cosmos.azure.com:10255/", true},
        {"Mongo", "mongodb://acct:Ab12/Cd34@h1:27017,h2:27017/orders?replicaSet=rs0", true},
        {"Cache", "redis://:pa?ss#w0rd@cache.contoso.com:6380/0", true},
        {"Cache", "rediss://default:12/34@cache.contoso.com:6380", true},
        {"Db", "sqlserver://sa:4711/x@db:1433", true},
        // With http and https, a password with "/", "?" or "#" ends at the "@" before the host.
        {"Setting", "https://user:pa/ss@api.contoso.com/orders", true},
        {"Setting", "https://user:p?ss@api.contoso.com/orders", true},
        {"Setting", "https://user:/pass@api.contoso.com/orders", true},
        // Read two ways, a host and a port before the path, or a password with digits before its
        // "/": hidden. An "@" in the query after a port is no end of a password.
        {"Setting", "https://user:4711/x@api.contoso.com/orders", true},
        {"Api", "https://api.contoso.com:8443/v1/@me", true},
        // A password may hold a "://" of its own: the address is read past it, whatever scheme
        // the text before it looks like. A "://" after the host starts another address.
        {"Hook", "https://user:pa://ss77@host.example.org/", true},
        {"Hook", "http://user:a://b@api.contoso.com:8080/orders?x=1", true},
        {"Hook", "https://user:://pass@api.contoso.com/", true},
        {"Hook", "https://user:4711://x@api.contoso.com/", true},
        {"Hook", "https://user@host.example.org/x?next=a://b", false},
        {"Hook", "https://host.example.org/a://b@c", false},
        {"Hook", "https://host.example.org:8443/r?next=https://ops@contoso.com/", false},
        {"Hook", "http://[::1]:7071/api/orders?email=ops@contoso.com", false},
        {"Hook", "http://[fe80::1]/api?to=a:b@c", false},
        // A user without a password, a port before the path, an "@" in the path or the query.
        {"Repo", "ssh://deploy@git.contoso.com/orders", false},
        {"Mongo", "mongodb://acct.mongo.cosmos.azure.com:10255/?ssl=true", false},
        {"Feed", "https://user:@feed.contoso.com/", false},
        {"Profile", "https://graph.contoso.com/users/ops@contoso.com", false},
        {"Form", "https://forms.contoso.com/a?email=a:b@contoso.com", false},
        {"Form", "https://forms.contoso.com:8443?email=a:b@contoso.com", false},

        // ---- JSON ----
        // A member under a secret name that holds a value, at any depth, and a string that
        // carries a secret as a text would.
        {"Setting", R"({"tenantId": "t", "clientId": "c", "clientSecret": "s3cr3t"})", true},
        {"Setting", R"({"smtp": {"host": "mail.contoso.com", "port": 587, "Password": "p4ss"}})",
         true},
        {"Setting", R"([{"name": "erp", "apiKey": "k"}])", true},
        {"Setting", R"({"oauth": {"client_secret": "s"}})", true},
        {"Setting", R"({"webhook": {"token": 123456}})", true},
        {"Setting", R"({"db": {"connectionString": "orders-db"}})", true},
        {"Setting", R"({"credentials": {"user": "u", "pass": ["p"]}})", true},
        {"Setting", R"({"credentials": {"user": "u"}})", true},
        {"Setting", R"({"headers": {"Authorization": "Basic dXNlcjpQYTU1dzByZA=="}})", true},
        {"Setting", R"({"db": "Server=db;Password=p4ss"})", true},
        {"Setting", R"(["https://a.contoso.com/", "mongodb://u:p4/ss@h:10255/"])", true},
        // Written by a person: a trailing comma or single quotes are read as pairs.
        {"Setting", R"({"user":"u","password":"x",})", true},
        {"Setting", R"({'user': 'u', 'password': 'x'})", true},
        {"Setting", R"({user: "u", apiKey: "x"})", true},
        // JSON written inside a JSON string, with or without the string's own quotes, or inside
        // two: an escaped quote is a quote, on both sides of the ":", flags and empty values too.
        {"Setting", R"({\"password\":\"x12345Q\"})", true},
        {"Setting", R"("{\"db\": {\"host\": \"pg\", \"password\": \"x12345Q\"}}")", true},
        {"Setting", R"({\\\"password\\\":\\\"x12345Q\\\"})", true},
        {"Setting", R"({\"password\": \"No\", \"x\": 1})", false},
        {"Setting", R"({\"password\": \"p\\\"q\"})", true},
        {"Setting", R"({\"password\":\"true\"})", false},
        {"Setting", R"({\"password\":\"\"})", false},
        {"Setting", R"("{\"password\": \"\", \"usePassword\": \"YES\"}")", false},
        {"Setting", R"({\\\"password\\\":\\\"\\\"})", false},
        {"Setting", R"({\"user\":\"app\"})", false},
        {"Setting", R"({"tenantId": "t", "clientId": "c", "scope": "api://orders/.default"})",
         false},
        {"Setting", R"({"keyVaultName": "kv-prod", "retry": {"count": 3}})", false},
        {"Setting", R"({"password": "", "apiKey": null, "usePassword": false, "token": {}})",
         false},
        {"Setting", R"([{"name": "orders"}, {"name": "invoices"}])", false},
        {"Setting", R"(["redis://cache:6380", "ops@contoso.com"])", false},
        {"Setting", R"({'user': 'u', 'password': '',})", false},
        // A string that is a flag, in any case and with blanks around it, holds nothing; one that
        // only starts with a flag, or a list with more than flags in it, holds something.
        {"Setting", R"({"password": "TRUE"})", false},
        {"Setting", R"({"db": {"UseToken": " no "}, "retries": "3"})", false},
        {"Setting", R"({"password": "TRUE love"})", true},
        {"Setting", R"({"password": ["yes", "s3cret"]})", true},
        {"Setting", "{orders}-{yyyyMMdd}", false},
        // A member's name is read as a setting's: a last word that says what kind of value it
        // holds lets the value decide, in any case, run together too.
        {"Setting",
         R"({"tokenType":"Bearer","keyId":"3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c","passwordLength":16,)"
         R"("tokenEndpoint":"https://login.microsoftonline.com/3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c/oauth2/v2.0/token"})",
         false},
        {"Setting", R"({"signing": {"keyVersion": 7, "secretName": "db-password"}})", false},
        {"Setting", R"({"tokenLifetime": "01:00:00", "tokenexpiry": 3600, "KEYID": 4})", false},
        {"Setting",
         R"({"tokenLifetime": "eyJ0eXAiOiJKV1QiLCJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJvcHMifQ.c2ln"})",
         true},
        {"Setting", R"({"signingKeyValue": 7, "token_signing_key": "orders"})", true},
        {"Setting", "secretName: db-password\ntokenType: Bearer\n", false},
        {"Setting", "tokenendpoint=https://login.contoso.com/oauth2/token;keyid=7", false},
        {"Setting", "--token-lifetime 01:00:00 --auth-method ManagedIdentity", false},
        {"Setting", "<tokenType>Bearer</tokenType><add key=\"TokenExpiry\" value=\"3600\"/>",
         false},
        {"Setting", "env:\n  - name: TOKEN_LIFETIME\n    value: \"01:00:00\"\n", false},
        {"Setting", "env:\n  - name: TOKEN_SIGNING_KEY\n    value: orders\n", true},

        // ---- Credentials and tokens whatever their name ----
        {"Header", "Basic YWRtaW46U3VwM3I=", true},
        {"Header", "basic YWRtaW46U3VwM3I=", true},
        {"Header", "BEARER eyJ0eXAi", true},
        {"Header", "Bearer eyJ0eXAi", true},
        {"Header",
         "Bearer\xC2\xA0"
         "eyJ0eXAi",
         true},
        {"Sas", "SharedAccessSignature sr=x&sig=y&se=1", true},
        {"Signing", "-----BEGIN PRIVATE KEY-----\nMIIE\n-----END PRIVATE KEY-----", true},
        {"Jwt", "eyJ0eXAiOiJKV1QiLCJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.sig", true},
        // Hex digits of one case are a hash or an id inside a text; a whole value of 32 or more is
        // a key, unless the name says it holds an id or a version.
        {"Opaque", "  0123456789abcdef0123456789abcdef  ", true},
        {"ApiKey", "0123456789abcdef0123456789abcdef", true},
        {"Opaque", "'0123456789abcdef0123456789abcdef'", true},
        {"BuildCommitId", "f8b2b19b8f89a50f8a8e9bb8bdb5eba456bf92d5", false},
        {"BuildCommit", "f8b2b19b8f89a50f8a8e9bb8bdb5eba456bf92d5", false},
        {"Image",
         "acr.azurecr.io/"
         "orders@sha256:9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08",
         false},
        {"CmkKeyVersion", "0123456789abcdef0123456789abcdef", false},
        {"Trace", "traceparent 00-0af7651916cd43dd8448eb211c80319c-b7ad6b7169203331-01", false},
        {"Note", "deployed f8b2b19b8f89a50f8a8e9bb8bdb5eba456bf92d5 to prod", false},
        // A word after "Bearer" that can be no credentials is a word of the sentence.
        {"X", "AKV10000: Request is missing a Bearer or PoP token.", false},
        {"X", "Authorization failed: Bearer", false},
        {"X", "Rejected: Bearer TOK-123 expired", true},
        {"X", "Send it with SharedAccessSignature or a key.", false},
        {"Plan", "Basic", false},
        {"Plan", "Basic tier for testing", false},

        // ---- Web addresses whose path holds a token ----
        // A run of letters and digits with the make of a token in an address's path is the
        // webhook's secret: random mixes of capitals, small letters and digits, hex keys.
        {"X", "https://hooks.slack.com/services/T0A1B2C3D/B0A1B2C3D/AbCdEfGhIjKlMnOpQrStUvWx",
         true},
        {"X",
         "https://contoso.webhook.office.com/webhookb2/"
         "9f3c2a1e-4b5d-4c6e-8f7a-0b1c2d3e4f5a@72f988bf-86f1-41af-91ab-2d7cd011db47/"
         "IncomingWebhook/bc0e15637ebb8e3b91d26ab4a829a952/5e6f7a8b-9c0d-4e1f-a2b3-c4d5e6f7a8b9",
         true},
        {"X",
         "https://discord.com/api/webhooks/112233445566778899/"
         "gtD7fGUOv8fw-fBb0jXxUJR4QQAAabVVl_ZaXZxmCu1VShIqmArIntn9oX98WHgCtzC1",
         true},
        {"X", "curl -X POST https://hooks.slack.com/services/T0/B0/SigV8lS9W0Iaa0kpiXdJKmYk -d x",
         true},
        {"X",
         "https://app.contoso.com/cb?next=https://hooks.slack.com/services/T0/B0/"
         "SigV8lS9W0Iaa0kpiXdJKmYk",
         true},
        // Names, GUIDs, a resource ID, words parted by "-", words in camel case show.
        {"X",
         "https://management.azure.com/subscriptions/3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c/"
         "resourceGroups/rg-orders/providers/Microsoft.Web/sites/fn-orders?api-version=2022-03-01",
         false},
        {"X", "https://api.contoso.com/orders/v1/items", false},
        {"X", "https://api.contoso.com/orders/3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c", false},
        {"X", "https://api.contoso.com/ApplicationInsights2024Export/userAssignedIdentities",
         false},
        {"X", "https://api.contoso.com/reports/orders-integration-queue-westeurope-01", false},
        {"X", "https://contoso.webhook.office.com/webhookb2/IncomingWebhook", false},
        // A token in the query is one wherever it stands.
        {"X", "https://api.contoso.com/orders?page=SigV8lS9W0Iaa0kpiXdJKmYk", true},

        // ---- User information: a password, or a user with the make of a token ----
        {"X", "https://ghp_abcdefghijklmnopqrstuvwxyz0123456789AB@github.com/contoso/orders.git",
         true},
        {"X",
         "https://jt4kdf8zcpwq30jdc5vnii0gk1xjd0sj3k735u4rs4zjhy8l5vlf@dev.azure.com/contoso/_git/"
         "orders",
         true},
        {"X", "git+ssh://SigV8lS9W0Iaa0kpiXdJKmYke9M9ImFW05qA@git.contoso.com/orders", true},
        {"X", "https://ops@contoso.com:8443/", false},
        {"X", "https://deploy-user-2024-production@git.contoso.com/orders", false},
        {"X", "ssh://git@ssh.dev.azure.com/v3/contoso/orders/orders", false},

        // ---- Oracle connect strings ----
        // "user/password@" at a word's start or after "thin:", then "//" or a host and a port.
        {"X", "app/S3cr3t@//ora.example.org:1521/ORCLPDB1", true},
        {"X", "app/S3cr3t@ora.example.org:1521/ORCL", true},
        {"X", "jdbc:oracle:thin:app/S3cr3t@ora.example.org:1521:ORCL", true},
        {"X", "jdbc:oracle:thin:app/S3cr3t@//host:1521/svc", true},
        {"X", "JDBC:ORACLE:THIN:app/S3cr3t@//host:1521/svc", true},
        {"X", "sqlplus app/S3cr3t@//ora.example.org:1521/ORCLPDB1 @report.sql", true},
        // A password in double quotes runs to its closing quote, "@" and "/" in it included; a
        // quote that never closes is read as the rest of a password.
        {"X", "scott/\"p@ss/w\"@//host:1521/svc", true},
        {"X", "jdbc:oracle:thin:scott/\"p@ss/w\"@host:1521:ORCL", true},
        {"X", "sqlplus scott/\"p@ss w\"@//host:1521/svc", true},
        {"X", "scott/\"p@//host:1521/svc", true},
        // A user without a password, a path, an "@" inside a path or after a name, a plain name
        // with "/" and "@" and no port.
        {"X", "jdbc:oracle:thin:@//ora.example.org:1521/ORCLPDB1", false},
        {"X", "/subscriptions/x/resourceGroups/y", false},
        {"X", "https://graph.contoso.com/users/a/b@contoso.com:443", false},
        {"X", "team/ops@contoso.com", false},
        {"X", "orders/v1@2", false},
        {"X", "scott/\"p@ss\"", false},
        {"X", "scott/\"p@ss/w\"@report.sql", false},
        {"X", "scott/\"\"@//host:1521/svc", false},
        // Without a port: a host with a "." and a service, a scheme, a descriptor; after
        // "thin:" a network alias. A file's name after a path's "@" has no service after it.
        {"X", "orders/Gt6vB9nQ2w@db-prod.contoso.com/ORDERSPDB", true},
        {"X", "jdbc:oracle:thin:scott/Gt6vB9nQ2w@orders_high", true},
        {"X", "app/Gt6vB9nQ2w@tcps://adb.oraclecloud.com:1522/svc", true},
        {"X", "app/Gt6vB9nQ2w@(DESCRIPTION=(ADDRESS=(HOST=db)(PORT=1521)))", true},
        {"X", "/path/to/file@2x.png", false},
        {"X", "images/logo@2x.png", false},
        {"X", "a/b@c", false},

        // ---- A user and a password before "@", with no scheme ----
        // Go's MySQL data source names, proxies' and caches' addresses.
        {"X", "user:password@tcp(host:3306)/db?tls=true", true},
        {"X", "user:password@unix(/var/run/mysqld/mysqld.sock)/db", true},
        {"X", "user:password@/db", true},
        {"X", "proxyuser:Wn4!pZr7Tq@proxy.contoso.com:3128", true},
        {"X", ":Ra7vK2mQ9xWz@redis-orders.redis.cache.windows.net:6380", true},
        {"X", "CONTOSO\\svc:P4ss!word@proxy:8080", true},
        // An "@" with no password before it, a scheme's address, a time, a user alone.
        {"X", "git@github.com:org/repo.git", false},
        {"X", "ops@contoso.com", false},
        {"X", "mailto:ops@contoso.com", false},
        {"X", "user@host", false},
        {"X", "user@host:22", false},
        {"X", "image@sha256:0a1b2c3d4e5f", false},
        {"X", "10:30@office", false},
        {"X", "10:30@office.contoso.com", false},
        {"X", "Server=tcp:db.contoso.com,1433;User ID=ops@contoso.com;Encrypt=yes", false},
        {"X", "user:pw@localhost", false},

        // ---- Percent-encoded text ----
        // An encoded address or connection string's secret; plain text encoded stays plain.
        {"X", "redirect=%2Fexport%3Fcode%3DaBc1-_xYz0%3D%3D", true},
        {"X", "odbc_connect=Driver%3D%7BODBC%7D%3BServer%3Ddb%3BPwd%3DQw8%21eRt5Yu%3B", true},
        {"X", "odbc_connect=Driver%3D%7BODBC%7D%3BServer%3Ddb%3BDatabase%3Dorders", false},
        {"X", "https://contoso.com/search?q=orders%20west%2Fnorth&page=2", false},
        {"X", "100%25 of orders", false},

        // ---- XML ----
        // An element under a secret name with text in it, and attributes that are a name/value
        // pair under a secret name.
        {"X", "<credentials><username>app</username><password>S3cr3t</password></credentials>",
         true},
        {"X", "<db>\n  <password>\n    S3cr3t\n  </password>\n</db>", true},
        {"X", "<password><![CDATA[S3<cr>3t]]></password>", true},
        {"X", "<password>P&amp;ss&lt;w0rd&gt;&apos;x2024</password>", true},
        {"X", "<Setting name=\"DbPassword\" value=\"S3cr3t\" />", true},
        {"X", "<add key=\"DbPassword\" value=\"S3cr3t\"/>", true},
        {"X", "<add value='S3cr3t'\n     key='Smtp:Password'/>", true},
        {"X", "<x password=\"S3cr3t\"/>", true},
        // An element whose "name" or "key" attribute is a secret name, with text in it or in a
        // `value` element inside it.
        {"X", "<setting name=\"DbPassword\" serializeAs=\"String\"><value>s3cret</value></setting>",
         true},
        {"X", "<entry key=\"db.password\">s3cret</entry>", true},
        {"X", "<property name=\"password\">\n  <value>s3cret</value>\n</property>", true},
        {"X", "<entry key=\"db.host\">pg</entry><entry key=\"db.password\"></entry>", false},
        {"X", "<property name=\"usePassword\"><value>true</value></property>", false},
        {"X", "<setting name=\"DbPassword\"><value/><values>s3cret</values></setting>", false},
        // Empty elements, flags, names that are no secret, a key that names a setting.
        {"X", "<password></password>", false},
        {"X", "<password>  </password><usePassword>true</usePassword>", false},
        {"X", "<password><![CDATA[]]></password>", false},
        {"X", "<credentials><username>app</username></credentials>", false},
        {"X", "<add key=\"FeatureFlag\" value=\"on\"/>", false},
        {"X", "<add key=\"DbPassword\" value=\"\"/><add key=\"Region\" value=\"west\"/>", false},
        {"X", "<Setting name=\"DbPasswordName\" value=\"db-password\" />", false},
        {"X", "<appSettings><add key=\"Orders:Region\" value=\"westeurope\"/></appSettings>",
         false},

        // ---- Lists of names and values ----
        // An object or a mapping with a secret name under "name" or "key" and a value under
        // "value", in either order.
        {"X", R"([{"name":"DB_PASSWORD","value":"S3cr3t"}])", true},
        {"X", R"([{"key":"DB_PASSWORD","value":"S3cr3t"}])", true},
        {"X", R"([{"Value":"S3cr3t","Name":"DB_PASSWORD"}])", true},
        {"X",
         R"({"env": [{"name": "HOST", "value": "db"}, {"name": "DB_PASSWORD", "value": 4711}]})",
         true},
        {"X", "env:\n  - name: DB_PASSWORD\n    value: S3cr3t", true},
        {"X", "env:\n  - value: \"S3cr3t\"\n    name: DB_PASSWORD\n", true},
        {"X", "env:\r  - name: HOST\r    value: db\r  - name: DB_PASSWORD\r    value: S3cr3t",
         true},
        // A secure value, as a container app keeps one, whatever its name.
        {"X", R"([{"name": "DB", "secureValue": "s3cret"}])", true},
        {"X", "env:\n  - name: DB\n    secureValue: s3cret", true},
        {"X", R"([{"name": "DB", "secureValue": ""}, {"name": "USE_TLS", "secureValue": "true"}])",
         false},
        // The name or the value alone in an item, names that are no secret, a value taken from a
        // secret store, flags and empty values.
        {"X", R"([{"name":"DB_HOST","value":"db"},{"name":"DB_PASSWORD"}])", false},
        {"X", R"([{"name":"USE_PASSWORD","value":"true"},{"name":"DB_PASSWORD","value":""}])",
         false},
        {"X", R"([{"key":"region","value":"westeurope"}])", false},
        {"X", "env:\n  - name: DB_HOST\n    value: db\n  - name: DB_PASSWORD\n", false},
        {"X",
         "env:\n  - name: DB_PASSWORD\n    valueFrom:\n      fieldRef:\n        fieldPath: x\n",
         false},
        {"X", "env:\n  - name: DB_PASSWORD\n  - value: x\n", false},
        {"X", "- name: DB_PASSWORD\n  labels:\n    value: x\n", false},
        {"X", "env:\n  - name: DB_PASSWORD\n    value: |\n      S3cr3t\n", true},
        {"X", "env:\n  - name: DB_PASSWORD\n    value: # from the vault\n", false},

        // ---- Command lines ----
        // A flag under a secret name, then blanks or "=" and a value that is not the next flag.
        {"X", "--user app --password S3cr3t --host db", true},
        {"X", "--password=S3cr3t", true},
        {"X", "run.sh --client-secret 'S3cr3t' --verbose", true},
        {"X", "java -jar app.jar -keystorePassword S3cr3t", true},
        {"X", "--password\xC2\xA0S3cr3t", true},
        {"X", "--password\xC2\xA0--host db", false},
        {"X", "--password --host db", false},
        {"X", "--password '' --host db", false},
        {"X", "--use-password true --host db", false},
        {"X", "--user app --host db --port 5432", false},
        {"X", "--key region --value west", false},
        // A flag after "=" followed by the next option is the whole value where blanks part the
        // pairs; followed by a word, or elsewhere, it starts a passphrase.
        {"X", "sqlcmd --save-password=TRUE --dry-run", false},
        {"X", "sqlcmd --use-token=no -v --host db", false},
        {"Setting", "SMTP_PASS=Yes -A7V", true},
        {"Setting", "db:\n  password: fAlSE -Hyp", true},
        {"X", "sqlcmd --password=TRUE secret", true},
        {"X", "sqlcmd --password=TRUE - --host db", true},
        {"X", "sqlcmd --password=TRUE --", true},
        {"Setting", "Server=db;Password=True --dry-run;", true},

        // ---- Private keys in armour ----
        {"X",
         "-----BEGIN PGP PRIVATE KEY BLOCK-----\n\nlQOYBF\n-----END PGP PRIVATE KEY BLOCK-----",
         true},
        {"X", "-----BEGIN RSA PRIVATE KEY-----\nMIIE\n-----END RSA PRIVATE KEY-----", true},
        {"X", "-----BEGIN ENCRYPTED PRIVATE KEY-----\r\nMIIE", true},
        {"X", "-----BEGIN PGP PUBLIC KEY BLOCK-----\n\nmQEN\n-----END PGP PUBLIC KEY BLOCK-----",
         false},
        {"X", "-----BEGIN CERTIFICATE-----\nMIIC\n-----END CERTIFICATE-----", false},
        {"X", "-----BEGIN PRIVATE\nKEY-----", false},
        // A public key's or a certificate's base64 carries no pair, whatever letters stand before
        // its padding; anything else in its armour, or after it, is read as ever.
        {"X",
         "-----BEGIN PUBLIC KEY-----\r\nMYOMfxRF2xVOAJNjGNFylLeUWy8fze5DEuPw3w==\r\n"
         "-----END PUBLIC KEY-----",
         false},
        {"X",
         "-----BEGIN PGP PUBLIC KEY BLOCK-----\nComment: orders\n\nmQENDEuPw3w==\n=Pw3w\n"
         "-----END PGP PUBLIC KEY BLOCK-----\n",
         false},
        {"X", "-----BEGIN CERTIFICATE-----\nMIICDEuPw3w==\n-----END CERTIFICATE-----", false},
        {"X", "-----BEGIN PUBLIC KEY-----\nPassword=S3cr3t;\n-----END PUBLIC KEY-----", true},
        {"X", "-----BEGIN PUBLIC KEY-----\nMIIC\n-----END PUBLIC KEY-----\nPassword=S3cr3t", true},
        {"X", "-----BEGIN PUBLIC KEY-----\nMIIC\n-----END CERTIFICATE-----\npw=S3cr3t", true},
        {"X", "password==S3cr3t", true},

        // ---- Names that say credentials ----
        {"DB_CREDS", "app:S3cr3t", true},
        {"SmtpCreds", "ops@contoso.com:S3cr3t", true},
        {"SMTPCREDS", "ops@contoso.com:S3cr3t", true},
        {"Orders__Cred", "x", true},
        {"CreditLimit", "5000", false},
        {"IncredibleFeature", "on-ish", false},

        // ---- Tokens and the plain values that look like one ----
        // Keys, personal access tokens and signed tokens stay hidden.
        {"X", "ghp_SigV8lS9W0Iaa0kpiXdJKmYke9M9ImFW05qA", true},
        {"X", "ghp_abcdefghijklmnopqrstuvwxyz0123456789AB", true},
        {"X", "jt4kdf8zcpwq30jdc5vnii0gk1xjd0sj3k735u4rs4zjhy8l5vlf", true},
        {"X", "F8B2B19B8F89A50F8A8E9BB8BDB5EBA456BF92D5", true},
        {"X", "f8B2b19B8F89a50F8a8E9bb8BDB5eba456BF92d5", true},
        {"X", "a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5/2k=", true},
        // A key in one pair of quotes, as az prints it.
        {"X",
         "\"Eby8vdM02xNOcqFlqUwJPLlmEtlCDXJ1OUzFT50uSRZ6IFsuFq2UVErCz4I6tq/K1SZFPTOtr/"
         "KBHBeksoGMGw==\"",
         true},
        {"X", "'jt4kdf8zcpwq30jdc5vnii0gk1xjd0sj3k735u4rs4zjhy8l5vlf'", true},
        {"X", "\"sb-orders-prod-01.servicebus.windows.net\"", false},
        {"X", "\"3F2B8C1E-5A4D-4E7B-9C0A-1D2E3F4A5B6C\"", false},
        // Random tokens that "/", "-" or "_" cut into short words, each mixing capitals and digits.
        {"X", "8D_Y0_2haglB0JnkCQaPQg-lV6BsyYAeQlT5xf5_pxcUaDFFBcMw5Qz_Vi3bQRdgOkAEFJu", true},
        {"X", "ANdP7JMAuKb1mU/AnqSmw3WyS/2DoL8OFfgBNra2rUw", true},
        {"X", "qg0h9JY/6vOuUsmw3iu/ziWvRY/ir0zB6rLM", true},
        // Pieces that are each built as a name would be, but change from one part to the next as
        // random text does.
        {"X", "eqZ7AKjkwgakegK7_wMwPwzTCc_MpdGgsIU", true},
        {"X", "/subscriptions/3F2B8C1E-5A4D-4E7B-9C0A-1D2E3F4A5B6C/resourceGroups/rg-orders",
         false},
        // Host names, resource IDs and paths, words parted by "-": plain words.
        {"ServiceBusConnection__fullyQualifiedNamespace",
         "sb-orders-prod-01.servicebus.windows.net", false},
        {"X", "kv-orders-prod-01.vault.azure.net", false},
        {"X", "sql-orders-prod-01.database.windows.net", false},
        {"X",
         "/subscriptions/3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c/resourceGroups/rg-orders/providers/"
         "Microsoft.ManagedIdentity/userAssignedIdentities/id-orders",
         false},
        {"X", "orders-integration-queue-westeurope-01", false},
        // Names the portal makes, with a region or a version after capitalised words or capitals.
        {"X",
         "/subscriptions/3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c/resourceGroups/"
         "DefaultResourceGroup-EUS2/providers/Microsoft.OperationalInsights/workspaces/"
         "DefaultWorkspace-3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c-EUS2",
         false},
        {"X",
         "/subscriptions/3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c/resourceGroups/rg/providers/"
         "Microsoft.Web/serverfarms/EastUS2LinuxDynamicPlan",
         false},
        {"X", "OrdersV2-IntegrationEvents-WE1-Prod", false},
        // A plan's SKU and a version in a name.
        {"X",
         "/subscriptions/3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c/resourceGroups/rg-ops/providers/"
         "Microsoft.Web/serverfarms/ASP-rgops-P2v3",
         false},
        {"X", "SalesV3-OrderEventsTopic-NE2-Test01", false},
        // A token of 20 characters or more wherever it stands: after "=" under any name, in a
        // sentence, a YAML, INI or XML value; random capitals and small letters alone too, as a
        // piece between "-" or "_". Names in camel case, however long, are none.
        {"X", "ENDPOINT_REF=ghp_SigV8lS9W0Iaa0kpiXdJKmYke9M9ImFW05qA", true},
        {"X", "Post as xoxb-2841937465-5528193746201-NaHedcmpMbXDuCLmHoOsFaQf to the ops channel.",
         true},
        {"X", "hub:\n  region: westeurope\n  ref: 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\n", true},
        {"X", "[hub]\nref = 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\n", true},
        {"X", "<hub><ref>SigV8lS9W0Iaa0kpiXdJKmYk</ref></hub>", true},
        {"X", "search?q=orders+SigV8lS9W0Iaa0kpiXdJKmYk", true},
        {"X", "ApplicationInsightsConnection", false},
        {"X", "The ApplicationInsightsConnection feeds OrdersIntegrationEventsTopic.", false},
        {"X", "topic=OrdersIntegrationEventsTopic;getElementsByTagName", false},
        {"X", "3F2B8C1E-5A4D-4E7B-9C0A-1D2E3F4A5B6C", false},
        // Names built of words, acronyms, digits and versions, however long.
        {"X", "LogicAppToAPIMToSAPFlow", false},
        {"X", "ExportSQLToADLSGen2Daily", false},
        {"X", "usp_GetOrdersByCustomerIDAndDateRangeV2", false},
        {"X", "POST https://func-orders.azurewebsites.net/api/ProcessOrderCreatedEventV2 (500)",
         false},
        // Azure's own ids: a run's name, a workflow's id, a trace id, an operation id, a commit, an
        // image's digest, a key's version.
        {"X",
         "/workflows/0af7651916cd43dd8448eb211c80319c/triggers/manual/runs/"
         "08585013417155355473473036511CU47",
         false},
        {"X", R"({"traceId":"00-0af7651916cd43dd8448eb211c80319c-b7ad6b7169203331-00"})", false},
        {"X",
         "commit 3f2b8c1e5a4d4e7b9c0a1d2e3f4a5b6c7d8e9f0a, image "
         "orders@sha256:0af7651916cd43dd8448eb211c80319c0af7651916cd43dd8448eb211c80319c",
         false},
        {"X", "https://kv-orders.vault.azure.net/keys/cmk/0AF7651916CD43DD8448EB211C80319C", false},

        // ---- Values that are public whatever they look like ----
        // A certificate's thumbprint under WEBSITE_LOAD_CERTIFICATES, and the rest of the value read
        // after a list that is no list of thumbprints.
        {"WEBSITE_LOAD_CERTIFICATES", "F8B2B19B8F89A50F8A8E9BB8BDB5EBA456BF92D5", false},
        {"WEBSITE_LOAD_CERTIFICATES",
         "F8B2B19B8F89A50F8A8E9BB8BDB5EBA456BF92D5, D98065E5751F75143A5F61DEBC267B0BC8D3B193",
         false},
        {"WEBSITE_LOAD_CERTIFICATES", "F8B2B19B8F89A50F8A8E9BB8BDB5EBA456BF92D5;Password=x", true},
        {"WEBSITE_LOAD_CERTIFICATES", "*, F8B2B19B8F89A50F8A8E9BB8BDB5EBA456BF92D5", false},
        // An App Configuration reference names a key of the store.
        {"X",
         "@Microsoft.AppConfiguration(Endpoint=https://appcs-orders.azconfig.io; "
         "Key=Orders:Db:Host; Label=prod)",
         false},
        {"DbPassword",
         "@Microsoft.AppConfiguration(Endpoint=https://appcs-orders.azconfig.io; "
         "Key=Orders:Db:Pwd)",
         false},
        {"X",
         "@Microsoft.AppConfiguration(Endpoint=https://appcs-orders.azconfig.io; Key=k; "
         "Password=S3cr3t)",
         true},

        // ---- A pair named "key" alone ----
        // A plain name under it names a setting; anything else is a key.
        {"X", "key=region", false},
        {"X", "Key=Orders:Db:Host;Label=prod", false},
        {"X", "{'key': 'FeatureFlag', 'value': 'on'}", false},
        // A key member without a value member beside it holds a key, as a setting kept as an
        // object or a mapping keeps one; beside a value it names a setting.
        {"X",
         R"({"Jwt": {"Key": "SuperSecretKeyForJwtAuthentication", "Issuer": "https://id.example.com", "Audience": "orders-api"}})",
         true},
        {"X", "Jwt:\n  Key: SuperSecretKeyForJwtAuthentication\n  Issuer: https://id.example.com\n",
         true},
        {"X", R"({"key": "region", "value": "westeurope"})", false},
        {"X", R"({"Jwt": {"Key": "true", "Issuer": "https://id.example.com"}})", false},
        {"X", "- key: region\n  value: westeurope\n- key: plan\n  value: basic\n", false},
        {"X", "<add key=\"Region\" value=\"west\"/>", false},
        {"X", "Endpoint=https://cog-orders.cognitiveservices.azure.com/;Key=0123abcd", true},
        {"X", "key=0123abcd", true},
        {"X", "key=region2", true},
        {"X", "key=AbCdEfGhIjKlMnOpQrStUvWx", true},
        {"X", "key=region west", true},
        // A lone "key" member holds a plain value as readily as a key: a ticket's id, a
        // selector's label, a region's name show; what does not read as a name stays hidden.
        {"X", R"({"ticket": {"key": "OPS-1234", "summary": "Orders stuck"}})", false},
        {"X", "selector:\n  matchExpressions:\n    - key: app\n      operator: In\n", false},
        {"X", R"({"key": "West Europe"})", false},
        {"X", "- key: West Europe\n  operator: In\n", false},
        {"X", R"({"key": "0123abcd"})", true},
        {"X", R"({"key": "Tq8#vLw2Zr"})", true},
        {"X", "- key: Tq8#vLw2Zr\n", true},
        {"X",
         R"({"key": "Eby8vdM02xNOcqFlqUwJPLlmEtlCDXJ1OUzFT50uSRZ6IFsuFq2UVErCz4I6tq/KBHBeksoGMGw=="})",
         true},
        // A JWT's key in an INI section, or as `dotnet user-secrets list` prints it; a plain
        // name under "key" still shows.
        {"X", "[Jwt]\nKey = 8f2c6a1e9b7d4c3f\nIssuer = https://id.example.com\n", true},
        {"X", "Jwt:Key = 8f2c6a1e9b7d4c3f\nJwt:Issuer = https://id.example.com\n", true},
        {"X", "Jwt:Key = Sup3r$ecret!", true},
        {"X", "[Labels]\nkey = orders\n", false},
        // A password's or a key's name in other languages, whole, run together or in camel case;
        // an ordinary word that holds one is no secret name.
        {"SENHA", "Blue-Sky-Red", true},
        {"DB_SENHA", "Blue-Sky-Red", true},
        {"dbSenha", "Blue-Sky-Red", true},
        {"CONTRASENA", "Blue-Sky-Red", true},
        {"CONTRASE\xC3\x91"
         "A",
         "Blue-Sky-Red", true},
        {"contrase\xC3\xB1"
         "aBaseDatos",
         "Blue-Sky-Red", true},
        {"CLAVE", "Blue-Sky-Red", true},
        {"ClaveApi", "Blue-Sky-Red", true},
        {"MOT_DE_PASSE", "Blue-Sky-Red", true},
        {"motDePasse", "Blue-Sky-Red", true},
        {"MDP", "Blue-Sky-Red", true},
        {"SMTP_MDP", "Blue-Sky-Red", true},
        {"WACHTWOORD", "Blue-Sky-Red", true},
        {"DatabaseWachtwoord", "Blue-Sky-Red", true},
        {"LOSENORD", "Blue-Sky-Red", true},
        {"L\xC3\x96SENORD", "Blue-Sky-Red", true},
        {"HASLO", "Blue-Sky-Red", true},
        {"dbhaslo", "Blue-Sky-Red", true},
        // In their own letters, composed or as a letter and a combining mark; a kind word last
        // or an ordinary word still says plain.
        {"HASŁO", "Blue-Sky-Red", true},
        {"hasło", "Blue-Sky-Red", true},
        {"DbHasło", "Blue-Sky-Red", true},
        {"ŞİFRE", "Blue-Sky-Red", true},
        {"şifre", "Blue-Sky-Red", true},
        {"S\u0327ifre", "Blue-Sky-Red", true},
        {"contraseña", "Blue-Sky-Red", true},
        {"Lösenord", "Blue-Sky-Red", true},
        {"ŞİFRE_TYPE", "Blue-Sky-Red", false},
        {"Résumé", "Blue-Sky-Red", false},
        {"ENCLAVÉ", "Blue-Sky-Red", false},
        {"SALASANA", "Blue-Sky-Red", true},
        {"SIFRE", "Blue-Sky-Red", true},
        {"PAROL", "Blue-Sky-Red", true},
        {"DBPAROL", "Blue-Sky-Red", true},
        {"CHAVE_API", "Blue-Sky-Red", true},
        {"SGX_ENCLAVE", "Blue-Sky-Red", false},
        {"Autoclave", "Blue-Sky-Red", false},
        {"ENCLAVE_NAME", "Blue-Sky-Red", false},
        {"PAROLE", "Blue-Sky-Red", false},
        {"haslogs", "Blue-Sky-Red", false},
        // A secret key as payment services abbreviate it, last in the name.
        {"STRIPE_SK", "Kq7mLm2Px9WdRt4Yb", true},
        {"PaystackSk", "Kq7mLm2Px9WdRt4Yb", true},
        {"SK_REGION", "Kq7mLm2Px9WdRt4Yb", false},
        // "id" after "secret" is Vault's AppRole credential; a role's, a client's and a client
        // secret's id, and a secret id's accessor, are no secret.
        {"VAULT_SECRET_ID", "6a174c20-f6de-a53c-74d2-6018fcceff64", true},
        {"spring.cloud.vault.app-role.secret-id", "6a174c20-f6de-a53c-74d2-6018fcceff64", true},
        {"Vault__SecretId", "6a174c20-f6de-a53c-74d2-6018fcceff64", true},
        {"VAULT_SECRETID", "6a174c20-f6de-a53c-74d2-6018fcceff64", true},
        {"VAULT_ROLE_ID", "6a174c20-f6de-a53c-74d2-6018fcceff64", false},
        {"AZURE_CLIENT_SECRET_ID", "6a174c20-f6de-a53c-74d2-6018fcceff64", false},
        {"SECRET_ID_ACCESSOR", "6a174c20-f6de-a53c-74d2-6018fcceff64", false},
        {"X", R"({"role_id": "db02de05-fa39-4855-059b-67221c5c2f63"})", false},
        // An app id that its vendor issues as a key: hex digits, or Wolfram|Alpha's shape, under
        // the name, a member's or a query parameter's; Entra's GUIDs stay ids.
        {"OPENWEATHER_APPID", "8d3c1f2a9b7e4d6c5a0f1e2d3c4b5a69", true},
        {"OpenExchangeRates__AppId", "8d3c1f2a9b7e4d6c5a0f1e2d3c4b5a69", true},
        {"WOLFRAM_APP_ID", "DEMO12-3456789ABC", true},
        {"X", R"({"AppId": "8d3c1f2a9b7e4d6c5a0f1e2d3c4b5a69"})", true},
        {"X",
         "https://api.openweathermap.org/data/2.5/"
         "weather?q=Oslo&appid=8d3c1f2a9b7e4d6c5a0f1e2d3c4b5a69",
         true},
        {"X",
         "https://openexchangerates.org/api/latest.json?app_id=8d3c1f2a9b7e4d6c5a0f1e2d3c4b5a69",
         true},
        {"X", "https://api.wolframalpha.com/v2/query?input=pi&appid=DEMO12-3456789ABC", true},
        {"X", "appid=DEMO12-3456789ABC", true},
        {"AZURE_CLIENT_ID", "6a174c20-f6de-a53c-74d2-6018fcceff64", false},
        {"AppId", "6a174c20-f6de-a53c-74d2-6018fcceff64", false},
        {"X", R"({"AppId": "6a174c20-f6de-a53c-74d2-6018fcceff64"})", false},
        {"X", "Release DEMO12-3456789ABC shipped.", false},
        // Under a secret name a random value is a key, whatever else the name says; a routing key
        // of words and dots is a route.
        {"PAGERDUTY_ROUTING_KEY", "R0uT1nGk3yAbCdEf9hIjKlMnOpQrStUv", true},
        {"PAGERDUTY_ROUTING_KEY", "e93facc04764012d7bfb002500d5d1a6", true},
        {"PAGERDUTY_ROUTING_KEY", "orders.created.eu", false},
        // A secret name first on its line keeps its value whole, whatever it reads as; a list of
        // where secrets go after a word of a sentence is no value.
        {"X", "DB_PASSWORD: Blue-Sky, Red-Token.", true},
        {"X", "HOST=db\nDB_PASSWORD: Blue-Sky, Red-Token.", true},
        {"X", "Send one of the following authorization signature: aeg-sas-token, aeg-sas-key.",
         false},
        // "code" before "=" names a Function's key, long and random; a short plain code is a
        // country's or a product's.
        {"X", "https://shop.contoso.com/countries?code=NL", false},
        {"X", "https://shop.contoso.com/products?code=SKU-1234&lang=en", false},
        {"X",
         "https://fn-orders.azurewebsites.net/api/Orders?"
         "code=Xq9vL2mR7tK4wP8sN3bF6hJ1yC5dG0aZeU4iO7nM2qW9rT3xAA==",
         true},
        // The end of an XML tag after the closing quote ends the value, "key" last too.
        {"X", "<add value='uksouth' key='DB_USER'/>", false},
        {"X", "<add value=\"on\" key=\"FeatureFlag\" />", false},
        {"X", "<add value='west' key='Region'></add>", false},
        {"X", "<x password=\"true\"/>", false},
        {"X", "<add value='uksouth' key='0123abcd'/>", true},
        {"X", "<add value='uksouth' key='Region'x/>", true},
        {"X", "<x password=\"true\" love/>", true},

        // ---- A flag is never a secret, whatever its name ----
        {"OAUTH_ENABLED", "true", false},
        {"UseApiKey", "False", false},
        {"DbPassword", " YES ", false},
        {"ClientSecret", "no", false},
        {"ClientSecret", "nope", true},
        {"Token", "truest", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_secret_setting(c.name, c.value), c.secret) << c.name << " = " << c.value;
}

// A word of letters and digits is secret by its name alone up to the length of the shortest word a
// reader finds a secret in by its make: a public word under a secret name stays plain, and a
// longer word is read by the readers whatever its name.
TEST(SecretSetting, AShortWordBySecretNameAndALongerOneByItsMake) {
    const struct {
        const char* name;
        const char* value;
        Spans secret;
    } cases[] = {
        {"Password", "o", {{0, 1}}},
        {"Password", "  Winter2024  ", {{2, 12}}},
        {"Setting", "o", {}},
        {"Setting", "AbCdEfGh12345678", {}},
        {"RecaptchaSiteKey", "abc123", {}},
        {"AzureWebJobsStorage__credential", "ManagedIdentity", {}},
        {"Setting", "SharedAccessSignatureX", {{21, 22}}},
        {"Setting", "AKIAZ3MSJV4WWNKWW5FG", {{0, 20}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(secret_spans(c.name, c.value), c.secret) << c.name << " = " << c.value;
}

// Values of a megabyte in shapes that make a scan go back over what it read: the rule still reads
// them right (what they cost is in the benchmark).
TEST(SecretSetting, LongValuesOfEveryShape) {
    auto times = [](std::string_view piece, std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text += piece;
        return text;
    };
    const std::size_t n = (std::size_t{1} << 20) / 4;
    const struct {
        std::string value;
        bool secret;
    } cases[] = {
        {times("a://", n), false},
        {times("a://", n) + "x:y@host", true},
        {times("https://", n / 2) + "u:p/q@h", true},
        {times("https://h:1/", n / 3) + "?@", false},
        {times("https://h:1/", n / 3) + "?https://u:p@h", true},
        {times("https://h:x/", n / 3) + "@", true},
        {times("@", n), false},
        {times("=", n), false},
        {times("a=b;", n), false},
        {times("a=b;", n) + "pwd=x", true},
        // JDBC addresses one after another, each read once for the pairs in its query.
        {times("jdbc:", n), false},
        {times("jdbc:x ?a=b&", n / 8), false},
        {times("jdbc:x?a=b&", n / 8) + "password=\"x", true},
        {times("a=no   ", n / 2), false},
        {"x password=no " + times("b", 4 * n), true},
        {"password=; " + times("b", 4 * n), true},
        {times(R"(\"a\":\"\",)", n / 2), false},
        // Strings that are JSON documents, each read as one: many short ones, and one that
        // opens a document of strings that open documents.
        {"[" + times(R"("[{\"name\": \"a\"}]", )", n / 8) + "0]", false},
        {"[" + times(R"("[\"[)", n / 4) + "]", false},
        {"password=\\\"" + times("\\", 4 * n), true},
        {"password=" + times("\\", 2 * n) + "\"" + times("\\", 2 * n) + "\"", false},
        {times("a:\n", n), false},
        {"password:" + times("\n  ", n), false},
        {"password:" + times("\n  ", n) + "x", true},
        {"db:\n" + times(" ", 4 * n) + "password:\n" + times(" ", 4 * n) + "x", false},
        {times(": ", n), false},
        {times("%", n), false},
        {times("[", n), false},
        {times("[", n) + times("]", n), false},
        {times("{\"a\":", 500) + "{\"password\":\"x\"}" + times("}", 500), true},
        {std::string(1 << 20, '\xff'), false},
        {times("monkey", n), false},
        {times("ab:", n), false},
        // Colons and dashes that start no YAML key or list item, each looked at once.
        {times("a:b-c ", n), false},
        {times("a:b-c ", n) + "\npassword: x", true},
        {times("-", 4 * n) + "\npassword: x", true},
        {times("x ", n) + "password=x", true},
        {times("a:\r", n), false},
        {times("a:\r", n) + "password:\r  x", true},
        {times("a:\r", n) + "password:\r\r  \r", false},
        {times("<", n), false},
        {times("<a b='", n / 2), false},
        {times("<password>", n / 4), false},
        {times("<password>", n / 4) + "x", true},
        {times("<password><![CDATA[", n / 4) + " ", true},
        {"<password><![CDATA[" + times(" ", 4 * n), false},
        {times("<x key='pwd'> <value ", n / 8), false},
        {times("<x key='pwd'> <value>", n / 8) + "x", true},
        // What comments and CDATA sections hold, read as markup again: comments never closed,
        // comments over elements, sections never closed in comments, end tags closing nothing.
        {times("<!--<a>", n / 4), false},
        {times("<!--<password>-->", n / 8), false},
        {times("<!--<a><![CDATA[", n / 8) + "-->", false},
        {times("<a>", n / 4) + times("</b>", n / 4), false},
        {times("<key>k</key><!--<string>-->", n / 16), false},
        // Values read as spelled until a reference or a line end asks for them to be decoded.
        {"<add key='DbPassword' value='" + times("a", 4 * n) + "&amp;'/>", true},
        {"<password>" + times("a<!---->", n / 2) + "&#38;\r\n</password>", true},
        {times("<a b='&amp;' c='\t'>", n / 8), false},
        {times("- name: DB_PASSWORD\n", n / 4), false},
        {times("- name: DB_PASSWORD\n", n / 4) + "  value: x", true},
        // YAML read line by line: roots parted by prose, each going on with the mapping before
        // it or standing under its key; quotes and flow collections that never close on their
        // line; a staircase of keys, each further in than the last.
        {times("name: DB_PASSWORD\nSee the wiki.\n", n / 8), false},
        {times("password:\n- a\nSee the wiki.\n", n / 8), true},
        {times("a: 'x\nb: [c, {d\n", n / 8), false},
        {[&] {
             std::string staircase;
             for (std::size_t column = 0; staircase.size() < 4 * n; ++column)
                 staircase += std::string(column, ' ') + "k:\nnote\n";
             return staircase;
         }(),
         false},
        {times("--password ", n / 2), false},
        // curl's "-u" over and over: each reads its own value, a quote to the next of its kind.
        {"curl " + times("-u a: ", n / 2), false},
        {"curl " + times("-u ", n / 2) + "a:b", true},
        {"curl " + times("-u '", n / 2), false},
        {times("-ua:", n / 2), false},
        {"curl" + times(" -u a", n / 2), false},
        {times("--password" + std::string(16, ' '), n / 8) + "x", true},
        {times("a/b@", n), false},
        // Users and passwords before "@": addresses in one word that each leave the user
        // information open for the next, a password of many ":" and blanks before one address,
        // protocols that never close, e-mail addresses as users, pairs' values that never hold
        // a user, Oracle's users after "=".
        {times("u:p@", n), false},
        {times("a@", 2 * n), false},
        {times("a:", 2 * n) + "@tcp(h:1)/d", true},
        {times("a@h.com:1;", n / 3), false},
        {"u:" + times("a@h.com:1;", n / 3), true},
        {times("a=b:c d ", n / 2) + "@tcp(h:1)/d", true},
        {times("x@h.com:1 ", n / 3), false},
        {times("@tcp(", n), false},
        {times("s:p@tcp(h:1)/d ", n / 4), true},
        {times("ops@contoso.com:", n / 4) + "p@h:1", true},
        {times("\"a:", n) + "@h:1", true},
        {times("x=a/", n), false},
        {"oracle " + times("a/b@c ", n / 2), true},
        {times("atns ", n), false},
        {times("thin:a/", n), false},
        {times("thin:a/\"@", n / 2), false},
        {times("-----BEGIN ", n / 2), false},
        {"-----BEGIN PUBLIC KEY-----\n" + times("MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8A\n", n / 8) +
             "DEuPw3w==\n-----END PUBLIC KEY-----",
         false},
        {times("https://h/", n / 2), false},
        // Addresses ended where prose ends them, after runs of what ends them, one address after
        // another in one word, paths written without a host, hosts named for them.
        {"https://h/" + times("'", 4 * n), false},
        {"https://h/" + times(")", 4 * n), false},
        {"https://h/" + times(".", 4 * n), false},
        {"https://h/" + times(". ", 2 * n), false},
        {"https://h/a" + times(".,", 2 * n) + "b", false},
        {times("https://h/hooks/a,", n / 4), false},
        {times("https://h/hooks/a,", n / 4) + "https://h/hooks/bywsw8zt5jgpte3nm65qjiru6h", true},
        {times("https://h:1/", n / 3) + "\"/hooks/bywsw8zt5jgpte3nm65qjiru6h\"", true},
        {times("\"/hooks/", n / 2), false},
        {times("/a'", n), false},
        {times("=/a", n), false},
        {times("host='h' /a ", n / 4), false},
        {times("host='discord.com' ", n / 4) + "/api/webhooks/1/abcdefghij", true},
        {"https://f.azurewebsites.net/api/x?" + times("code&", n), false},
        {"https://f.azurewebsites.net/api/x?" + times("a=b&", n) + "code=NL", true},
        {"https://h/" + times("orders-v1/", n / 2) + "SigV8lS9W0Iaa0kpiXdJKmYk", true},
        {times("sb-orders-prod-01.", n / 4) + "net", false},
        {times("Orders", n), false},
        {times("aB", 2 * n), true},
        {times("a=", 2 * n), false},
        {times("ab-", n), false},
        {times("ab/", n) + "SigV8lS9W0Iaa0kpiXdJKmYk", true},
        {"host=pg" + times(" password=“p4ss", n / 4), true},
        {times("/sntrys_", n / 2) + "-", true},
        {times("abcQ~", n), true},
        {times("pat.", n), false},
        {times("AKIA.", n), false},
        // Issuers' tokens that hold a "=", whose format is read past a run's end, and a scheme
        // word over and over.
        {times("ATATT3a=", n / 2), false},
        {"whsec_" + times("ab=", n), true},
        {times("sc_abcde.abcd.acc_0123456789.=", n / 8), true},
        {times("Splunk ", n / 2), false},
        {times("Splunk 2c84afd0-8373-48d9-8c3a-820a3971fbc ", n / 12), false},
        {times("appid=DEMO12-", n / 4), false},
        {times("0123456789abcdef0123456789abcdef-us.", n / 8), false},
        {times("MalformedToken: The token is not in the WRAP format. ", n / 8), false},
        {times("MalformedToken: The token is not in the WRAP format. ", n / 8) + "token: x", true},
        {times("[\"--password\", ", n / 4), false},
        {times("[\"--password\", ", n / 4) + "\"x\"]", true},
        {times("['", n), false},
        {times("[--password,\n", n / 4) + "x]", true},
        {"args:\n" + times("  - \"--password\"\n", n / 8), false},
        {times("machine a ", n / 2), false},
        {times("machine a ", n / 2) + "password x", true},
        {times("machine a\n", n / 2) + "password x", true},
        {times("password x y\n", n / 4), false},
        {times("password_ ", n / 2), false},
        {times("[secrets]", n / 4), false},
        {times("[secrets]\n", n / 4), false},
        {times("[secrets]\n", n / 4) + "a = x", true},
        {times("<secrets>", n / 4), false},
        {times("<secrets><a>", n / 8), false},
        {times("<secrets>", n / 4) + "<a>x</a>", true},
        {"secrets:\n" + times("  - db_password\n", n / 8), false},
        {"passwords:\n" + times("  -\n", n / 4), false},
        {"passwords:\n" + times("  -\n", n / 4) + "  - x", true},
        {times("secrets:\n  ", n / 4) + "a: x", true},
        {times("value: x\n", n / 4) + "secret: true", true},
        // YAML flow mappings, nested deep or one after another, each "key" judged when its
        // mapping closes.
        {times("x: {", n / 4) + "key: app" + times("}", n / 4), false},
        // Lists of keys in hex: many elements that are none before one, lists that stop at the
        // next pair, runs one digit short, many items under one long name, the setting's too.
        {"p: [" + times("x, ", n) + "0123456789abcdef0123456789abcdef]", true},
        {times("p: [x, ", n / 4), false},
        {times("p=0123456789abcdef0123456789abcde,", n / 8), false},
        {times("0123456789abcdef0123456789abcdef,", n / 8) + "0123456789abcdef0123456789abcdef",
         true},
        {times("p 0123456789abcdef0123456789abcde\n", n / 8), false},
        {times("p", n) + ":\n" + times("  - 0123456789abcdef0123456789abcdef\n", n / 16), true},
        {"commits:\n" + times("  - 0123456789abcdef0123456789abcdef\n", n / 16), false},
        {times("p", n) + "Commits:\n" + times("  - 0123456789abcdef0123456789abcdef\n", n / 16),
         false},
        {times("- {name: db, key: password}\n", n / 8), false},
        {times("- {key: password}\n", n / 4), true},
        // Siblings that name each other's value: nested deep, one pair after another, a key
        // looked past to its sibling.
        {times("<a>", n), false},
        {times("<a><name>db.password</name>", n / 8), false},
        {times("<a><name>db.password</name>", n / 8) + "<value>x</value>", true},
        {times("<key>k</key> ", n / 4), false},
        {"<dict>" + times("<key>Region</key><string>west</string>", n / 16) +
             "<key>ApiSecret</key><string>x</string></dict>",
         true},
        {times("{\"ParameterKey\": \"DbPassword\", ", n / 8), false},
        // JSON as lenient readers take it: comments, commas before a closing bracket, strings in
        // single quotes, and what stops being JSON only at its end.
        {"[" + times("1, // c\n", n / 4) + "]", false},
        {"[" + times("'a', /* c */", n / 4) + "{'password': 'x'},]", true},
        {"[" + times("/*", n / 2), false},
        {"[" + times("'a\"", n / 2), false},
        {"// " + times("password ", n / 4), false},
        {times("[", 400) + times("1,", n / 2) + times("],", 400), false},
        {"{" + times("a: b, ", n / 6) + "}", false},
        {times("{a: ", n / 4), false},
        {"['" + times("\\x20\\\n", n / 6) + "']", false},
        {"{password: '" + times("\\x41", n / 4) + "'}", true},
        // Values marked secret by their file: decorators without their parameter, blocks
        // that never close, a cookie flag over and over.
        {times("@secure()\n", n / 4), false},
        {times("@secure()\n@d('x')\n", n / 8) + "param p string = 'x'", true},
        {times("variable \"a\" {", n / 4), false},
        {"variable \"a\" {\n  sensitive = true\n" + times("b = \"c\" ", n / 4) + "default = \"x\"",
         true},
        {times("variable \"a\" {\"", n / 4), false},
        {times("=-setcookie", n / 4), false},
        {times("\"-setcookie ", n / 4) + "x\"", true},
        // A note that opens with a user and a password and ends with an e-mail address, a
        // password of many words before one address, a list of e-mail addresses; a parent whose
        // name is half the value over children that each ask what it says.
        {"Owner:platform-team\n" + times("the orders queue feeds the billing app.\n", n / 10) +
             "Escalation: oncall@contoso.com",
         false},
        {"app:" + times("x ", 2 * n) + "@tcp(db)/d", true},
        {"Recipients: " + times("user0@contoso.com; ", n / 5), false},
        {times("%25%3D", n / 2), false},
        {"[" + times("orders", n / 3) + "]\n" + times("key=a\n", n / 3), false},
        {"<" + times("orders", n / 3) + ">" + times("<Key>a</Key>", n / 6), false},
        {times("orders", n / 3) + ":\n" + times("  - key: a\n", n / 6), false},
        {times("orders", n / 3) + ":\n" + times("  - a\n", n / 3), false},
        {"{\"" + times("orders", n / 3) + "\": [" + times(R"({"Key": "a"}, )", n / 6) + "{}]}",
         false},
        {"{\"" + times("orders", n / 3) + "\": [" +
             times(R"("0123456789abcdef0123456789abcdef", )", n / 18) + "\"x\"]}",
         true},
        // Bundles of certificates, SSH's keys, kinds of values and deployment expressions.
        {times("# a\n", n), false},
        {times("-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n", n / 16), false},
        {"# a\n" + times("-----BEGIN CERTIFICATE-----\n", n / 8), false},
        {times("ssh-ed25519 AAAA ", n / 4), false},
        {times("ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIFLyJmWmDBLSiRhdlQ7ogTYJFm9rET0XjWwP05Af8jmh\n",
               n / 32),
         false},
        {times("CacheKey=orders ", n / 4), false},
        {times("auth.username=app ", n / 4), false},
        {times("${a:-", n), false},
        {"[" + times("parameters(", n), false},
        // Names of letters with marks, each read as spelled and again with its base letters.
        {"{\"" + times("ł", n) + "\": \"Blue-Sky-Red\"}", false},
        {"{" + times(R"("ł": "x", )", n / 4) + R"("hasło": "x"})", true},
        // Names cut in letters with marks: a long run of them before a joiner, joiners one after
        // another inside a value that a name in letters found, names on lines and after "--".
        {times("ł", n) + "=x", false},
        {times("ł", n) + "hasło=Kq7mLp2Wx9", true},
        {times("ł:", n), false},
        {times("ŞİFRE=", n / 2), true},
        {times("ŞİFRE_TYPE=", n / 4), false},
        {times("hasło ", n / 2), false},
        {times("--hasło ", n / 2), false},
        {"db:\n" + times("  - şifre_type: x\n", n / 8), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_secret_setting("Setting", c.value), c.secret) << c.value.substr(0, 40);
    EXPECT_TRUE(
        is_secret_setting(times("p", n), times("- 0123456789abcdef0123456789abcdef\n", n / 16)));
    EXPECT_FALSE(is_secret_setting(times("p", n) + "Commits",
                                   times("- 0123456789abcdef0123456789abcdef\n", n / 16)));
    EXPECT_FALSE(is_secret_setting("CertificateFingerprint", times("ab:", n) + "ab"));
    EXPECT_TRUE(is_secret_setting(times("Cache", n) + "Key", times("Kq7Lm2Px9Wd", n / 4)));
    EXPECT_TRUE(is_secret_setting("monkey", times("b2bX", n)));
    EXPECT_TRUE(is_secret_setting(times("monkey", n) + "key", "x"));
    EXPECT_FALSE(is_secret_setting(times("monkey", n), "x"));
    EXPECT_TRUE(is_secret_setting(times("ł", n) + "hasło", "x"));
    EXPECT_FALSE(is_secret_setting(times("ł", n), "x"));
    // A long name over many texts that ask what it says: it is read once.
    EXPECT_FALSE(is_secret_setting(times("tn", n), "[" + times("\"a/b@c\",", n / 8) + "0]"));
    EXPECT_TRUE(
        is_secret_setting(times("tn", n) + "Oracle", "[" + times("\"a/b@c\",", n / 8) + "0]"));
}

using zolm::testing::repeated;

// Values that a reader could read again from each word, each address or each child of one parent
// to the text's end, or over the parent's name, or decode keeping a place for each byte: 32 times
// the text costs about 32 times as much.
TEST(SecretSetting, EachShapeCostsItsLength) {
    const struct {
        const char* what;
        std::string (*make)(std::size_t size);
        bool secret;
    } shapes[] = {
        {"a note that opens with a user and a password and ends with an e-mail address",
         [](std::size_t size) {
             return "Owner:platform-team\n" +
                    repeated("the orders queue feeds the billing app.\n", size) +
                    "Escalation: oncall@contoso.com";
         },
         false},
        {"a password of many words before one address",
         [](std::size_t size) { return "app:" + repeated("x ", size) + "@tcp(db)/d"; }, true},
        {"a list of e-mail addresses",
         [](std::size_t size) {
             std::string text = "Recipients: ";
             for (std::size_t n = 0; text.size() < size; ++n)
                 text += "user" + std::to_string(n) + "@contoso.com; ";
             return text;
         },
         false},
        {"an INI section over lines of a lone key",
         [](std::size_t size) {
             return "[" + repeated("orders", size / 2) + "]\n" + repeated("key=a\n", size / 2);
         },
         false},
        {"an XML element over lone keys",
         [](std::size_t size) {
             return "<" + repeated("orders", size / 2) + ">" + repeated("<Key>a</Key>", size / 2);
         },
         false},
        {"a YAML key over a list of mappings with a lone key",
         [](std::size_t size) {
             return repeated("orders", size / 2) + ":\n" + repeated("  - key: a\n", size / 2);
         },
         false},
        {"a YAML key over a list of values",
         [](std::size_t size) {
             return repeated("orders", size / 2) + ":\n" + repeated("  - a\n", size / 2);
         },
         false},
        {"a JSON member over objects with a lone key",
         [](std::size_t size) {
             return "{\"" + repeated("orders", size / 2) + "\": [" +
                    repeated(R"({"Key": "a"}, )", size / 2) + "{}]}";
         },
         false},
        {"connection strings written with percent escapes",
         [](std::size_t size) {
             return repeated("Server%3Ddb%3BUid%3Dsvc%3BPwd%3DQw8%21eRt5Yu%3B", size);
         },
         true},
        {"a JSON member over keys in hex",
         [](std::size_t size) {
             return "{\"" + repeated("orders", size / 2) + "\": [" +
                    repeated(R"("0123456789abcdef0123456789abcdef", )", size / 2) + "\"x\"]}";
         },
         true},
        {"members named in letters with marks",
         [](std::size_t size) { return "{" + repeated(R"("ł": "x", "şifre": "x", )", size) + "}"; },
         true},
        {"names over JSON documents, each read as a pair's value",
         [](std::size_t size) { return repeated(R"(A=[{"name": "B=[1]", "v": 1}] )", size); },
         false},
        {"names over documents that never close",
         [](std::size_t size) { return repeated("A=[\"x\", B={", size); }, false},
    };
    using Clock = std::chrono::steady_clock;
    auto judged_in = [](const std::string& value, bool secret) {
        const auto start = Clock::now();
        EXPECT_EQ(is_secret_setting("Setting", value), secret);
        return Clock::now() - start;
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.what);
        const std::string small = shape.make(std::size_t{32} << 10);
        auto fastest = Clock::duration::max();
        for (int run = 0; run < 3; ++run)
            fastest = std::min(fastest, judged_in(small, shape.secret));
        const auto large = judged_in(shape.make(std::size_t{1} << 20), shape.secret);
        // The square would cost 1,024 times as much; twice the linear figure and half a second
        // more are ample for a sanitized build on a busy machine.
        EXPECT_LT(large, 64 * fastest + std::chrono::milliseconds(500));
    }
}

}  // namespace
}  // namespace zolm::features
