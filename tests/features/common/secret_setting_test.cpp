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
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_secret_setting(c.name, c.value), c.secret) << c.name << " = " << c.value;
}

}  // namespace
}  // namespace zolm::features
