// Where in a value the secret rule finds its secrets: the exact text each stretch covers, one value
// of each form, so that masking them hides the secret and leaves the rest of the value readable.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../../support/secret_texts.hpp"
#include "features/secrets/secret_setting.hpp"

namespace zolm::features {
namespace {

using testing::secret_texts;

TEST(SecretSpans, CoverTheSecretOfEachForm) {
    const struct {
        const char* name;
        std::string value;
        std::vector<std::string> secrets;
    } cases[] = {
        // Under a secret name the whole value, without the white space around it.
        {"DbPassword", "  hunter2 \n", {"hunter2"}},
        // Pairs: up to the separator that parts them, blanks inside a value kept; a flag word at
        // its start is part of a passphrase.
        {"Setting", "Server=db;Password=p@ss w0rd;Encrypt=yes", {"p@ss w0rd"}},
        {"Setting", "Server=db;User ID=app;Password=True Love 4ever;", {"True Love 4ever"}},
        // A line's first pair runs to the first separator after which another pair stands, or
        // where none does, to the line's end: a separator there may be the value's own, as in an
        // environment file.
        {"Setting", "Password=abc;Server=db\nHost=x", {"abc"}},
        {"Setting", "Server=tcp:db;Password=Winter2024!xyz;Encrypt=True", {"Winter2024!xyz"}},
        {"Setting", "password=abc123xyz host=db port=5432", {"abc123xyz"}},
        {"Setting", "password=p4ss&username=app&grant_type=password", {"p4ss"}},
        {"Setting", "Password=True Love 4ever", {"True Love 4ever"}},
        {"Setting", "DB_PASSWORD=a;b c\nDB_HOST=db", {"a;b c"}},
        {"Setting", "password=a;b host=db", {"a;b"}},
        {"Setting", "host=pg password=hunter2 user=app", {"hunter2"}},
        {"Setting", "host=pg password=true love", {"true love"}},
        {"Setting", "orders.redis.cache.windows.net:6380,password=Abc123=,ssl=True", {"Abc123="}},
        {"Setting", "DB_HOST=db\nDB_PASSWORD=false alarm 99\nDB_PORT=5432", {"false alarm 99"}},
        // Inside quotes where the quoted text is the whole value, a doubled or escaped quote
        // included; with text after the closing quote, from the opening one.
        {"Setting", "Server=db;Password=\"\"\"a;b\";Encrypt=yes", {"\"\"a;b"}},
        {"Setting", "Server=db;Password='a\"\" ;b';Encrypt=yes", {"a\"\" ;b"}},
        {"Setting", "host=pg password='\\'x y' user=app", {"\\'x y"}},
        {"Setting", "Server=db;Password='' abc;Encrypt=yes", {"'' abc"}},
        {"Setting", "<x password=\"S3cr3t\"/>", {"S3cr3t"}},
        {"Setting", "{'user': 'u', 'password': 'x y',}", {"x y"}},
        {"Setting", R"({\"password\":\"x12345Q\"})", {"x12345Q"}},
        {"Setting", R"({\"password\": \"p\\\"q\", \"x\": 1})", {R"(p\\\"q)"}},
        // ODBC's and JDBC's braces, a "}" in them doubled: what they hold, as a server quotes it;
        // with more after the closing brace, from the opening one.
        {"Setting", "Server=db;Uid=app;Pwd={p;w}}x};Encrypt=yes;", {"p;w}}x"}},
        {"Setting", "Driver={ODBC Driver 18};Pwd={Ab1!x9}", {"Ab1!x9"}},
        {"Setting", "Server=db;Pwd={Ab1}x9;Encrypt=yes", {"{Ab1}x9"}},
        // A YAML flow mapping: a "," or its closing "}" ends a value without quotes.
        {"Setting", "{password: x}", {"x"}},
        {"Setting", "db: {password: Rt6$yUi2Op, host: pg}", {"Rt6$yUi2Op"}},
        {"Setting", "db: {host: pg, password: Rt6}yUi2Op}", {"Rt6}yUi2Op"}},
        {"Setting", "{user: app, password: Kx9mLq2w}", {"Kx9mLq2w"}},
        {"Setting", "{name: db, password: hunter2}", {"hunter2"}},
        // Typographic quotes: the value inside them; a quote that never closes on its line opens
        // a value that runs as one without quotes does.
        {"Setting", "{“user”: “ops”, “password”: “p@ss w0rd”}", {"p@ss w0rd"}},
        {"Setting", "‘password’: ‘it\'s x’, ‘user’: ‘ops’", {"it\'s x"}},
        {"Setting", "“password”: “p@ss w0rd\nuser: ops", {"“p@ss w0rd"}},
        // A run-together name in small letters, and a key under "key" alone in an INI section.
        {"Setting", "$CFG->dbpass = 'Moodle!2024';", {"Moodle!2024"}},
        {"Setting", "[Jwt]\nKey = 8f2c6a1e9b7d4c3f\nIssuer = orders\n", {"8f2c6a1e9b7d4c3f"}},
        // A service's error text after ": " shows; a password after it on another line does not.
        {"Setting",
         "ExpiredToken: The token is expired. TrackingId:x_G1\npassword: hunter2",
         {"hunter2"}},
        // YAML: on the name's line, or the lines below that stand further in than the name.
        {"Setting", "database:\n  host: pg\n  password: yes I do 77\n", {"yes I do 77"}},
        {"Setting",
         "db:\n  password:\n    s3cret\n\n    more  \n  host: pg",
         {"s3cret\n\n    more"}},
        // A block scalar's lines, from the first character of its text to the last, whatever
        // its indicators; a "#" in them is the text's own.
        {"Setting", "password: |\n  Rt6$yUi2Op\n", {"Rt6$yUi2Op"}},
        {"Setting", "db:\n  password: >-\n    Rt6$yUi2Op\n  host: pg\n", {"Rt6$yUi2Op"}},
        {"Setting",
         "- password: |+  # kept\n    one # two\n\n      three\n  host: pg",
         {"one # two\n\n      three"}},
        {"Setting", "password: |2\n    Rt6$yUi2Op\r\nhost: pg", {"Rt6$yUi2Op"}},
        {"Setting", "password: >1-\n Rt6$yUi2Op\n", {"Rt6$yUi2Op"}},
        // A comment where blanks or line ends part the pairs, as YAML, INI and environment files
        // write one: a "#" after a blank. Elsewhere, and inside a word or quotes, a "#" is the
        // value's own.
        {"Setting", "password: Rt6$yUi2Op  # rotated monthly", {"Rt6$yUi2Op"}},
        {"Setting", "DB_PASSWORD=Rt6$yUi2Op # rotated\nDB_HOST=db", {"Rt6$yUi2Op"}},
        {"Setting", "[db]\npassword = pass#word\n", {"pass#word"}},
        {"Setting", "password: 'Rt6 #yUi'  # rotated", {"Rt6 #yUi"}},
        {"Setting", "password:  # below\n  Rt6$yUi2Op  # rotated", {"Rt6$yUi2Op"}},
        {"Setting", "password:\n  # rotated monthly\n  Rt6$yUi2Op\n  # next\n", {"Rt6$yUi2Op"}},
        {"Setting", "host=pg password=Rt6$yUi2Op # rotated", {"Rt6$yUi2Op"}},
        {"Setting", "Server=db;Password=ab #cd;Encrypt=yes", {"ab #cd"}},
        // A "#" at the value's start starts it, as an INI file reads it, where no value follows
        // on the lines below.
        {"Setting", "[db]\npassword: # set at deploy time\nhost: pg", {"# set at deploy time"}},
        // Addresses: a password, a user with the make of a token, a path's token, a key in the
        // query.
        {"Setting", "postgres://admin:Sup3r@db.internal:5432/orders", {"Sup3r"}},
        {"Setting",
         "https://SigV8lS9W0Iaa0kpiXdJKmYke9M9ImFW05qA@github.com/orders.git",
         {"SigV8lS9W0Iaa0kpiXdJKmYke9M9ImFW05qA"}},
        {"Setting",
         "https://hooks.slack.com/services/T0A1B2C3D/B0A1B2C3D/AbCdEfGhIjKlMnOpQrStUvWx",
         {"AbCdEfGhIjKlMnOpQrStUvWx"}},
        {"Setting",
         "https://fn-orders.azurewebsites.net/api/Orders?code=aBc1-_xYz0==&x=1",
         {"aBc1-_xYz0=="}},
        // Credentials that a word announces, and a long token whole.
        {"Header", "Bearer eyJ0eXAi.abc", {"eyJ0eXAi.abc"}},
        {"Header", "Basic YWRtaW46U3VwM3I=", {"YWRtaW46U3VwM3I="}},
        {"Header", "SharedAccessSignature sr=orders&sig=y2Z%2B&se=1", {"y2Z%2B"}},
        // A token after "token" where an authorization word announces it, as GitHub's API takes
        // one; "token" alone announces nothing.
        {"X",
         "GitHub answered 401 for Authorization token 0123456789abcdef0123456789abcdef01234567",
         {"0123456789abcdef0123456789abcdef01234567"}},
        {"X", "The token 0123456789abcdef0123456789abcdef01234567 is a commit.", {}},
        // Splunk's scheme: the GUID after "Splunk" is the collector's token, wherever the header
        // stands; a GUID elsewhere, and "Splunk" before a word, are none.
        {"X",
         "The collector answered 403 to Splunk 2c84afd0-8373-48d9-8c3a-820a3971fbc3; rotate it.",
         {"2c84afd0-8373-48d9-8c3a-820a3971fbc3"}},
        {"X",
         R"({"headers": {"X-Collector": "Splunk 2c84afd0-8373-48d9-8c3a-820a3971fbc3"}})",
         {"2c84afd0-8373-48d9-8c3a-820a3971fbc3"}},
        {"X", "Splunk Enterprise 9.2 indexes 2c84afd0-8373-48d9-8c3a-820a3971fbc3 events.", {}},
        {"X",
         "a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5/2k=",
         {"a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5/2k="}},
        // A token wherever it stands, alone: after "=", in a sentence, as XML text, in a path.
        {"X",
         "ENDPOINT_REF=ghp_SigV8lS9W0Iaa0kpiXdJKmYke9M9ImFW05qA\nREGION=westeurope",
         {"ghp_SigV8lS9W0Iaa0kpiXdJKmYke9M9ImFW05qA"}},
        {"X",
         "Post as xoxb-2841937465-5528193746201-NaHedcmpMbXDuCLmHoOsFaQf, not as ops.",
         {"xoxb-2841937465-5528193746201-NaHedcmpMbXDuCLmHoOsFaQf"}},
        {"X",
         "<ref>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</ref>",
         {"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"}},
        {"X", "/mnt/share/SigV8lS9W0Iaa0kpiXdJKmYk/in", {"SigV8lS9W0Iaa0kpiXdJKmYk"}},
        // A run of token characters that holds a token is one whole: a key that "/" or "."
        // parts, a token its issuer marks, but for the sentence's full stop.
        {"X",
         "aws_secret wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY1 set",
         {"wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY1"}},
        {"X",
         R"({"detail": "secret abc8Q~Xy.Zq_3kL-9pW~rT.vB5nM2cD4fG6hJ8kL0pQ rejected"})",
         {"abc8Q~Xy.Zq_3kL-9pW~rT.vB5nM2cD4fG6hJ8kL0pQ"}},
        {"X", "Use glpat-Ab_3-dE5fG7hJ9kL1mN3pQ.", {"glpat-Ab_3-dE5fG7hJ9kL1mN3pQ"}},
        {"X", "Rotated to Kb1mUAnqSmw3WyS/2DoL8OF.", {"Kb1mUAnqSmw3WyS/2DoL8OF"}},
        // A value in an address's query ends at the quote that ends an HTML attribute.
        {"X",
         R"(<a href="https://acct.blob.core.windows.net/c/b?sv=2022-11-02&sig=AbC%2BdEf%3D">Found</a>.)",
         {"AbC%2BdEf%3D"}},
        // After "&amp;", as HTML writes an address's "&", or after "?", as well: Go's redirect
        // page and Flask's keep their markup and their sentence.
        {"X",
         R"(<a href="/exports/orders.csv?sv=2022-11-02&amp;sr=b&amp;sig=AbC%2BdEf%3D">Found</a>.)",
         {"AbC%2BdEf%3D"}},
        {"X",
         R"(the target URL: <a href="https://acct.blob.core.windows.net/c/b?sv=2022-11-02&amp;sig=AbC%2BdEf%3D">https://acct.blob.core.windows.net/c/b?sv=2022-11-02&amp;sig=AbC%2BdEf%3D</a>. If not, click the link.)",
         {"AbC%2BdEf%3D", "AbC%2BdEf%3D"}},
        {"X",
         R"(<a href="https://fn-orders.azurewebsites.net/api/Orders?code=aBc1-_xYz0==">Found</a>.)",
         {"aBc1-_xYz0=="}},
        {"X", R"({"note": "sent as Bearer eyJ0eXAi.abc"})", {"eyJ0eXAi.abc"}},
        // A long token in one pair of quotes, without them.
        {"X",
         "'a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5/2k='",
         {"a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5/2k="}},
        // Unicode's spaces are blanks: around a pair's "=", after "Bearer".
        {"Setting", "Server=db;Password\u00a0=\u2003p4ss;Encrypt=yes", {"p4ss"}},
        {"Header", "Bearer\u00a0eyJ0eXAi.abc", {"eyJ0eXAi.abc"}},
        // A private key's armour from its BEGIN line to its END line, or to the value's end.
        {"X",
         "signing key\n-----BEGIN RSA PRIVATE KEY-----\nMIIE\n-----END RSA PRIVATE KEY-----\nend",
         {"-----BEGIN RSA PRIVATE KEY-----\nMIIE\n-----END RSA PRIVATE KEY-----"}},
        {"X",
         "-----BEGIN ENCRYPTED PRIVATE KEY-----\r\nMIIE",
         {"-----BEGIN ENCRYPTED PRIVATE KEY-----\r\nMIIE"}},
        // XML: an element's text, the value of a name/value pair in its attributes.
        {"X",
         "<credentials><username>app</username><password> S3cr3t </password></credentials>",
         {"S3cr3t"}},
        {"X", "<add key=\"DbPassword\" value=\"S3cr3t\"/>", {"S3cr3t"}},
        // The text as it stands, its character references in it: a server echoes it so.
        {"X",
         "<password>P&amp;ss&lt;w0rd&gt;&apos;x2024</password>",
         {"P&amp;ss&lt;w0rd&gt;&apos;x2024"}},
        // References decoded where a name or a value is judged, the secret found as spelled; a
        // value that reads as plain only decoded stays hidden ("tr&#117;e" is no flag as written).
        {"X", "<add key=\"DbPassword\" value=\" S3&#38;cr3t \"/>", {"S3&#38;cr3t"}},
        {"X", "<password>tr&#117;e</password>", {"tr&#117;e"}},
        {"X", "<password> <![CDATA[ S3<cr>3t ]]> </password>", {"S3<cr>3t"}},
        // XML wherever it stands: commented out, after an end tag that closes nothing, in prose.
        {"X", "<db><!-- <password>Old2024x</password> --></db>", {"Old2024x"}},
        {"X", "<db></cache><password>S3cr3t</password>", {"S3cr3t"}},
        {"X", "The pool reads <password>S3cr3t</password> at start.", {"S3cr3t"}},
        {"X",
         "<credentials><partner>Sc7^xQ2p</partner></stray><vendor>Vd9^xQ2p</vendor>",
         {"Sc7^xQ2p", "Vd9^xQ2p"}},
        // An element that its "name" or "key" attribute names: its text, or its `value` element's.
        {"X", "<entry key=\"db.password\"> s3cret </entry>", {"s3cret"}},
        {"X",
         "<setting name=\"DbPassword\" serializeAs=\"String\">\n  "
         "<value>s3cret</value>\n</setting>",
         {"s3cret"}},
        // Lists of names and values: the value member's text.
        {"X", "env:\n  - value: \"S3 cr3t\"\n    name: DB_PASSWORD\n", {"S3 cr3t"}},
        {"X", R"([{"Value":"S3cr3t","Name":"DB_PASSWORD"}])", {"S3cr3t"}},
        // A secureValue under any name.
        {"X", R"([{"name": "DB", "secureValue": "S3cr3t"}])", {"S3cr3t"}},
        {"X", "env:\n  - name: DB\n    secureValue: 'S3 cr3t'\n", {"S3 cr3t"}},
        // Escaped in its quotes: the secret's spelling is hidden.
        {"X",
         "env:\n  - name: DB\n    secureValue: \"S3\\\"cr3t\\u00e9\"\n",
         {"S3\\\"cr3t\\u00e9"}},
        {"X", "env:\n  - name: DB_PASSWORD\n    value: S3cr3t  # from the vault\n", {"S3cr3t"}},
        {"X", "env:\n  - value: |\n      S3 cr3t\n    name: DB_PASSWORD\n", {"S3 cr3t"}},
        // A key without a value beside it: a setting's key kept as an object or a mapping, a
        // plain name too.
        {"X",
         R"({"Jwt": {"Key": "SuperSecretKeyForJwtAuthentication", "Issuer": "https://id.example.com", "Audience": "orders-api"}})",
         {"SuperSecretKeyForJwtAuthentication"}},
        {"X",
         "Jwt:\n  Key: SuperSecretKeyForJwtAuthentication\n  Issuer: https://id.example.com\n",
         {"SuperSecretKeyForJwtAuthentication"}},
        // Each parent says what the keys it holds are for, every one of them, and no other
        // parent's: a section, an element, a key over a list, a member over an array, a list
        // below a secret name.
        {"X", "[Jwt]\nKey = orders\nkey = region\n[Labels]\nKey = orders\n", {"orders", "region"}},
        {"X", "Jwt:Key = orders\nLabels:Key = orders\n", {"orders"}},
        {"X",
         "<Jwt><Key>orders</Key><Key>region</Key></Jwt><Labels><Key>orders</Key></Labels>",
         {"orders", "region"}},
        {"X",
         "Jwt:\n  - Key: orders\n  - Key: region\nLabels:\n  - Key: orders\n",
         {"orders", "region"}},
        {"X",
         R"({"Jwt": [{"Key": "orders"}, {"Key": "region"}], "Labels": [{"Key": "orders"}]})",
         {"orders", "region"}},
        {"X",
         R"({"partner": ["0123456789abcdef0123456789abcdef", "fedcba9876543210fedcba9876543210"], "commitId": ["00112233445566778899aabbccddeeff"]})",
         {"0123456789abcdef0123456789abcdef", "fedcba9876543210fedcba9876543210"}},
        {"X", "passwords:\n  - a1\n  - b2\nhosts:\n  - c3\n", {"a1", "b2"}},
        // JSON: a member's value, a string inside its quotes, a number, an object; a string's
        // secret where it stands, its escapes with it.
        {"X", R"({"tenantId": "t", "clientSecret": "s3cr3t", "port": 1})", {"s3cr3t"}},
        {"X", R"({"webhook": {"token": 123456}})", {"123456"}},
        {"X", R"({"credentials": {"user": "u"}, "retries": 3})", {R"({"user": "u"})"}},
        {"X", R"({"db": "Server=db;Password=p4ss;Encrypt=yes"})", {"p4ss"}},
        {"X", R"({"db": "Server=db;\nPassword=p4ss"})", {"p4ss"}},
        {"X", R"({"db": "Server=db;Password=p\u00e4ss\n;Encrypt=yes"})", {R"(p\u00e4ss)"}},
        {"X", R"({"q": "login(password: \"Zx8!wvUt5kQ\") { token }"})", {"Zx8!wvUt5kQ"}},
        // A command line flag's value, inside its quotes; an Oracle connect string's password.
        {"X", "run.sh --client-secret 'S3 cr3t' --verbose", {"S3 cr3t"}},
        // A shell word goes on past its closing quote with an escaped quote or another quoted part.
        {"X", "run.sh --db-password 'it'\\''s-9 x' --verbose", {"it'\\''s-9 x"}},
        {"X", "run.sh --db-password \"a b\"'c d' --verbose", {"a b\"'c d"}},
        {"X", "sqlplus app/S3cr3t@//ora.example.org:1521/ORCLPDB1 @report.sql", {"S3cr3t"}},
        {"X", "scott/\"p@ss/w\"@//host:1521/svc", {"p@ss/w"}},
        // Go's MySQL data source name: the password up to the last "@" that its protocol, or "/"
        // and the database, follows, whatever it holds; whole, as a JSON or YAML member, as an
        // environment file's line.
        {"X", "user:password@tcp(host:3306)/db?tls=true", {"password"}},
        {"X", "user:pass@word@unix(/var/run/mysqld/mysqld.sock)/db", {"pass@word"}},
        {"X", "user:password@/db", {"password"}},
        {"X", R"({"Dsn": "user:p4ss@tcp(db:3306)/orders"})", {"p4ss"}},
        {"X", "db:\n  dsn: \"user:p4ss@tcp(db:3306)/orders\"\n", {"p4ss"}},
        {"X",
         "MYSQL_DSN = orders_svc:Tq8#vLw2Zr@tcp(mysql-orders-prod.mysql.database.azure.com:3306)/"
         "orders?parseTime=true",
         {"Tq8#vLw2Zr"}},
        {"X", "MYSQL_DSN=orders_svc:Tq8#vLw2Zr@tcp(db:3306)/orders", {"Tq8#vLw2Zr"}},
        // A user and a password before a host, with no scheme: a proxy's, a cache's.
        {"X", "proxyuser:Wn4!pZr7Tq@proxy.contoso.com:3128", {"Wn4!pZr7Tq"}},
        {"X", ":Ra7vK2mQ9xWz@redis-orders.redis.cache.windows.net:6380", {"Ra7vK2mQ9xWz"}},
        {"X", "CONTOSO\\svc:P4ss!word@proxy:8080", {"P4ss!word"}},
        {"X", "HTTPS_PROXY=proxyuser:Wn4!pZr7Tq@proxy.contoso.com:3128", {"Wn4!pZr7Tq"}},
        // Oracle without a port: a host and a service, a scheme, a descriptor, a network alias
        // after "thin:".
        {"X", "orders/Gt6vB9nQ2w@db-prod.contoso.com/ORDERSPDB", {"Gt6vB9nQ2w"}},
        {"X", "jdbc:oracle:thin:scott/Gt6vB9nQ2w@orders_high", {"Gt6vB9nQ2w"}},
        {"X", "app/Gt6vB9nQ2w@tcps://adb.eu-frankfurt-1.oraclecloud.com:1522/svc", {"Gt6vB9nQ2w"}},
        {"X", "app/Gt6vB9nQ2w@(DESCRIPTION=(ADDRESS=(HOST=db)(PORT=1521)))", {"Gt6vB9nQ2w"}},
        // Percent-encoded: a connection string or an address inside a value, each decoded
        // character standing for its escape whole.
        {"X",
         "mssql+pyodbc:///?odbc_connect=Driver%3D%7BODBC+Driver+18+for+SQL+Server%7D%3BServer%3Dtcp"
         "%3Asql.database.windows.net%2C1433%3BUid%3Dsvc%3BPwd%3DQw8%21eRt5Yu%3B",
         {"Qw8%21eRt5Yu"}},
        {"X",
         "https://app.contoso.com/login?returnUrl=%2Fexport%3Fcode%3DaBc1-_xYz0%3D%3D",
         {"aBc1-_xYz0%3D%3D"}},
        // An Event Grid token's signature, and a SAS signature with escapes in it, whole.
        {"X",
         "r=https%3a%2f%2fmytopic.eastus-1.eventgrid.azure.net%2fapi%2fevents&e=6%2f15%2f2026+6%"
         "3a30"
         "%3a00+PM&s=XEtKQ7dCaTIA1b6kqYVrK1AWzg%2fWqdmDyHN5zrP4PxA%3d",
         {"XEtKQ7dCaTIA1b6kqYVrK1AWzg%2fWqdmDyHN5zrP4PxA%3d"}},
        {"X",
         "https://acct.blob.core.windows.net/"
         "c?sv=2022-11-02&sig=AbCd%2FEf%2BGh1234567890abcdEFG%3D",
         {"AbCd%2FEf%2BGh1234567890abcdEFG%3D"}},
        // Values that what stands around them marks secret, under names that say nothing of one:
        // a Kubernetes secret's entries, in YAML and in JSON...
        {"X",
         "apiVersion: v1\nkind: Secret\nmetadata:\n  name: orders-db\ndata:\n  username: "
         "b3JkZXJz\n  host: ZGI=  # base64\nstringData:\n  conn: \"Server=db\"\n  tls.key: |\n"
         "    MIIEvQ\n    AbCd\ntype: Opaque\n",
         {"b3JkZXJz", "ZGI=", "Server=db", "MIIEvQ\n    AbCd"}},
        {"X",
         "kind: ConfigMap\ndata:\n  region: west\n---\ndata:\n  user: b3Jk\nkind: Secret\n",
         {"b3Jk"}},
        {"X",
         R"({"apiVersion": "v1", "data": {"user": "b3Jk", "host": "ZGI="}, "kind": "Secret"})",
         {"b3Jk", "ZGI="}},
        // ...an API Management named value marked secret, alone or in a list...
        {"X",
         R"([{"displayName": "backend-key", "value": "Kd8mQ2", "secret": true}, {"displayName": "region", "value": "west", "secret": false}])",
         {"Kd8mQ2"}},
        // ...an element under a secret name with its value in an attribute...
        {"X",
         "<log4net><password value=\"Lg4!net\"/><level value=\"INFO\"/></log4net>",
         {"Lg4!net"}},
        // ...a secret flag's value in the next element of a list, as a container's "args" hold it...
        {"X", R"({"args": ["--db-password", "Ar9$gs", "--port", "5432"]})", {"Ar9$gs"}},
        {"X", "args:\n  - --db-password\n  - \"Ar9$gs\"\n  - --port\n  - \"5432\"\n", {"Ar9$gs"}},
        // ...in quoted items, and in a list in brackets as YAML's flow style and a Dockerfile's
        // exec form write one, in quotes or not, without them...
        {"X", "args:\n  - \"--db-password\"\n  - \"Ar9$gs\"\n", {"Ar9$gs"}},
        {"X", "args:\n  - '--db-password'\n  - 'Ar9$gs'\n", {"Ar9$gs"}},
        {"X", R"(command: ["redis-server", "--requirepass", "Rd7!xQ2p"])", {"Rd7!xQ2p"}},
        {"X",
         "command: [\n  \"redis-server\",\n  \"--requirepass\", \"Rd7!xQ2p\"\n]",
         {"Rd7!xQ2p"}},
        {"X", "args: [--db-password, Ar9$gs, --port, 5432]", {"Ar9$gs"}},
        {"X", "CMD ['redis-server', '--requirepass', 'it''s-Rd7']", {"it''s-Rd7"}},
        {"X", R"({"args": ["--db-password", "Ar9$gs",]})", {"Ar9$gs"}},
        // ...but not the next flag, a flag word, nor a flag that is no secret's.
        {"X", R"(args: ["--db-password", "--port", "5432", "--password", "true"])", {}},
        {"X", R"(command: ["redis-server", "--port", "6379"])", {}},
        {"X", "args:\n  - \"--port\"\n  - \"5432\"\n", {}},
        // ...and the users' passwords of Kafka's JAAS configuration.
        {"X",
         "org.apache.kafka.common.security.plain.PlainLoginModule required username=\"admin\" "
         "password=\"Adm1n!\" user_admin=\"Adm1n!\" user_alice=\"Al1ce#\";",
         {"Adm1n!", "Adm1n!", "Al1ce#"}},
        // Lines of a name and a value parted by blanks: a properties file's, redis's, Fluent
        // Bit's, netrc's on one line or on several...
        {"X",
         "spring.datasource.username app\nspring.datasource.password Sp7#xQ2p\n",
         {"Sp7#xQ2p"}},
        {"X",
         "bind 0.0.0.0\nrequirepass Rd7!xQ2p\nmasterauth foobared\n",
         {"Rd7!xQ2p", "foobared"}},
        {"X",
         "[OUTPUT]\n    Name  http\n    http_User svc\n    HTTP_Passwd   Fb7%xQ2p\n",
         {"Fb7%xQ2p"}},
        {"X", "http_Passwd Fb7%xQ2p", {"Fb7%xQ2p"}},
        {"X", "machine api.contoso.com login svc password Nt7$xQ2p", {"Nt7$xQ2p"}},
        {"X",
         "machine api.contoso.com\n  login svc\n  password hunter\n\ndefault password anon",
         {"hunter", "anon"}},
        {"X", "password Rt6$yUi2Op", {"Rt6$yUi2Op"}},
        // ...but prose is none: more words than two, or a word of prose after one.
        {"X", "the password is required\nReset password link sent\npassword expired\n", {}},
        {"X",
         "Password Expired\nSecret Santa\ntoken revoked\nmachine a.com login b password\n",
         {}},
        // A pair with nothing after its joiner holds nothing, whatever the next line holds.
        {"X", "PASSWORD  =  \npartner  =  OrdersPartner\nhasło :\n", {}},
        {"X", "SharedAccessSignature sr=orders&sig=y2Z%2B&se=1", {"y2Z%2B"}},
        // Values marked secret: an API Management named value in YAML, an ARM template's secure
        // parameter's default, a Logic App's raw authentication whole...
        {"X",
         "properties:\n  displayName: backend-key\n  value: Nv7&xQ2p\n  secret: true\n",
         {"Nv7&xQ2p"}},
        {"X",
         "- name: partner\n  secret: true\n  value: Nv7&xQ2p\n- name: region\n  value: west\n"
         "  secret: false\n",
         {"Nv7&xQ2p"}},
        {"X",
         R"({"parameters": {"partner": {"type": "securestring", "defaultValue": "Ar7!xQ2p"}, "region": {"type": "string", "defaultValue": "westeurope"}}})",
         {"Ar7!xQ2p"}},
        {"X",
         R"({"partner": {"type": "secureObject", "defaultValue": {"id": "a", "sig": "b"}}})",
         {R"({"id": "a", "sig": "b"})"}},
        {"X",
         R"({"inputs": {"method": "GET", "authentication": {"type": "Raw", "value": "SharedKey orders:Qk8+vZ1w=="}}})",
         {"SharedKey orders:Qk8+vZ1w=="}},
        // ...but not an expression that says where the value comes from, nor a value no type
        // marks.
        {"X",
         R"json({"partner": {"type": "securestring", "defaultValue": "[newGuid()]"}})json",
         {}},
        {"X",
         R"json({"authentication": {"type": "Raw", "value": "@parameters('partner')"}})json",
         {}},
        {"X", R"({"content": {"type": "Raw", "value": "orders export"}})", {}},
        {"X", R"({"parameters": {"partner": {"value": "westeurope"}}})", {}},
        // The entries below a secret name in YAML, and of an XML element or an INI section named
        // for secrets, but not those whose name says they hold a plain value...
        {"X", "secrets:\n  - name: partner\n    value: Sc7^xQ2p\n", {"Sc7^xQ2p"}},
        {"X", "secrets:\n- name: partner\n  value: Sc7^xQ2p\n", {"Sc7^xQ2p"}},
        {"X", "secrets:\n  partner: Sc7^xQ2p\n  partnerFile: ./partner.txt\n", {"Sc7^xQ2p"}},
        {"X", "apiKeys:\n  primary: Ab12Cd\n  secondary: |\n    Ef34Gh\n", {"Ab12Cd", "Ef34Gh"}},
        {"X",
         "passwords:\n  - Pw1!xQ2p\n  - \"Pw2!xQ2p\"\nhosts:\n  - db\n",
         {"Pw1!xQ2p", "Pw2!xQ2p"}},
        {"X",
         "<secrets>\n  <partner> Sc7^xQ2p </partner>\n  <user>app</user>\n</secrets>",
         {"Sc7^xQ2p"}},
        {"X",
         "[Secrets]\npartner = \"Sc7^xQ2p\"\nuser = app\n[Orders]\nregion = west\n",
         {"Sc7^xQ2p"}},
        // ...and not what names or points at a secret kept elsewhere: a Kubernetes reference, a
        // Compose file's secrets given by name and kept in a file.
        {"X",
         "env:\n  - name: DB\n    valueFrom:\n      secretKeyRef:\n        name: db\n        key: "
         "password\n",
         {}},
        {"X",
         "services:\n  app:\n    secrets:\n      - db_password\nsecrets:\n  db_password:\n    "
         "file: ./db_password.txt\n",
         {}},
        {"X",
         "envFrom:\n  - secretRef:\n      name: db-secrets\nimagePullSecrets:\n  - name: acr\n",
         {}},
        {"X", "<credentials><username>app</username><region>west</region></credentials>", {}},
        // Every secret of a value, each where it stands, whatever found the one before it.
        {"X", "Server=db;Password=one;\nhttps://u:two@h/ --token three", {"one", "two", "three"}},
        {"X", "Server=db;password=a;pwd=b;secret=c", {"a", "b", "c"}},
        // Under a name whose last word says what kind of value it holds, the value decides, as
        // under a plain name: only the password of an address.
        {"WEBSITE_AUTH_TOKEN_URL", "https://app:p4ss@auth.contoso.com/", {"p4ss"}},
        // A Key Vault reference with more after its ")" is read as any value is.
        {"X", "@Microsoft.KeyVault(VaultName=kv;SecretName=db) Password=hunter2", {"hunter2"}},
        // Services' error texts that name where a secret goes, and codes that are no key.
        {"X",
         "Request must contain one of the following authorization signature: aeg-sas-token, "
         "aeg-sas-key. Report '7b3e9d2c-5a41-4f6e-8c1b-3d2e7f9a0b64:7:12/17/2026 1:02:03 AM "
         "(UTC)' to our forums for assistance or raise a support ticket.",
         {}},
        {"X",
         "The request authorization key is not authorized for ORDERS.WESTEUROPE-1.EVENTGRID.AZURE."
         "NET. This is due to the reason: The input is not a valid Base-64 string as it contains "
         "a non-base 64 character, more than two padding characters, or an illegal character "
         "among the padding characters.",
         {}},
        {"X",
         R"({"error":"invalid_client","error_description":"AADSTS7000215: Invalid client secret provided. Ensure the secret being sent in the request is the client secret value, not the client secret ID, for a secret added to app 'b1111111-0000-0000-0000-00000000000b'.\r\nTrace ID: 7ee12043-a01e-48d4-b32e-87b9555b2368\r\nCorrelation ID: 836e8d62-9ff4-4085-a1d7-c2097bf4073d\r\nTimestamp: 2026-11-23 09:17:16Z","error_codes":[7000215],"timestamp":"2026-11-23 09:17:16Z","trace_id":"7ee12043-a01e-48d4-b32e-87b9555b2368","correlation_id":"836e8d62-9ff4-4085-a1d7-c2097bf4073d","error_uri":"https://login.microsoftonline.com/error?code=7000215"})",
         {}},
        {"X", "https://shop.contoso.com/cart?code=SUMMER2025&lang=en", {}},
        // Names that a secret goes under, but none of them one: a secret after all.
        {"X", "signature: alpha-one, beta-two.", {"alpha-one, beta-two."}},
        // Nothing where nothing is secret.
        {"DbPassword", "@Microsoft.KeyVault(VaultName=kv;SecretName=db-password)", {}},
        {"ClientSecret", "no", {}},
        {"KeyVaultSecretName", "db-password", {}},
        {"AzureWebJobsSecretStorageType", "files", {}},
        {"AzureWebJobsStorage__credential", "managedidentity", {}},
        {"X", "Server=db;Password=;Encrypt=yes", {}},
        {"X", R"([{"key": "region", "value": "westeurope"}])", {}},
        {"X", "- key: Region\n  value: west\n", {}},
        {"X", "<add key=\"Region\" value=\"west\"/>", {}},
        {"X", "password: |\n\nhost: pg", {}},
        {"X", "password=true host=db", {}},
        {"X", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(secret_texts(c.name, c.value), c.secrets) << c.name << " = " << c.value;
}

// Fills a form's "{name}" and "{value}".
std::string filled(std::string form, std::string_view name, std::string_view value) {
    for (const auto& [slot, text] : {std::pair{std::string_view("{name}"), name},
                                     std::pair{std::string_view("{value}"), value}}) {
        for (auto at = form.find(slot); at != std::string::npos; at = form.find(slot, at))
            form.replace(at, slot.size(), text);
    }
    return form;
}

// A sibling that names the value beside it, in every syntax: under a secret name the value alone
// is hidden, the name shown; under a plain name nothing is.
TEST(SecretSpans, ValueThatASiblingNames) {
    const char* forms[] = {
        // XML: elements that name each other's value, in either order, and attributes.
        "<property><name>{name}</name><value>{value}</value></property>",
        "<property>\n  <value>{value}</value>\n  <name>{name}</name>\n</property>",
        "<context-param><param-name>{name}</param-name><param-value>{value}</param-value>"
        "</context-param>",
        "<servlet><init-param><param-name>{name}</param-name><param-value>{value}</param-value>"
        "</init-param></servlet>",
        "<env-entry><env-entry-name>{name}</env-entry-name><env-entry-type>java.lang.String"
        "</env-entry-type><env-entry-value>{value}</env-entry-value></env-entry>",
        "<map><entry><key>{name}</key><value>{value}</value></entry></map>",
        "<setting><name>{name}</name><value>{value}</value></setting>",
        // A property list's entries follow each other: each value pairs with the key before it.
        "<dict>\n  <key>Region</key>\n  <string>westeurope</string>\n  <key>{name}</key>\n"
        "  <string>{value}</string>\n  <key>Tier</key>\n  <string>basic</string>\n</dict>",
        "<Parameter Name=\"{name}\" DefaultValue=\"{value}\" />",
        "<Parameter Name=\"{name}\" Value=\"{value}\" />",
        "<Property Id=\"{name}\" Value=\"{value}\"/>",
        "<add key=\"{name}\" value=\"{value}\"/>",
        // JSON.
        R"([{"ParameterKey": "{name}", "ParameterValue": "{value}"}, {"ParameterKey": "Tier", )"
        R"("ParameterValue": "basic"}])",
        R"([{"parameterKey": "{name}", "parameterValue": "{value}"}])",
        R"({"variable": "{name}", "value": "{value}"})",
        R"([{"name": "{name}", "value": "{value}"}])",
        R"({"key": "{name}", "value": "{value}"})",
        // YAML.
        "- name: {name}\n  value: {value}\n",
        "Parameters:\n  - ParameterKey: {name}\n    ParameterValue: {value}\n",
        // YAML amid other lines: prose around it, documents, tabs that indent, a block scalar.
        "Set these before the release:\n- name: {name}\n  value: \"{value}\"\nSee the wiki.\n",
        "---\nvariables:\n- name: '{name}'\n  value: >-\n    {value}\n  isSecret: false\n",
        "env:\n\t- name: {name}\n\t  value: {value}  # rotated in May\n",
        "- name: {name}\nthe value follows\n  value: {value}\n",
        // JSON as lenient readers take it.
        "// app settings\n[{\"name\": \"{name}\", \"value\": \"{value}\"}]",
        R"([{"name": "{name}", "value": "{value}"},])",
        "[{'name': '{name}', 'value': '{value}'} /* one */]",
    };
    const struct {
        const char* name;
        const char* value;
        bool secret;
    } settings[] = {
        {"javax.jdo.option.ConnectionPassword", "Winter2024!x", true},
        {"SQLPASSWORD", "Kq7Lm2Px9Wd", true},
        {"ApiSecret", "orders", true},
        {"javax.jdo.option.ConnectionURL", "westeurope", false},
        {"Region", "orders-eu", false},
    };
    for (const char* form : forms) {
        for (const auto& setting : settings) {
            const std::string value = filled(form, setting.name, setting.value);
            const std::vector<std::string> hidden = setting.secret
                                                        ? std::vector<std::string>{setting.value}
                                                        : std::vector<std::string>{};
            EXPECT_EQ(secret_texts("Setting", value), hidden) << value;
        }
    }
}

// A settings dump that keeps each value as a JSON string, as a server prints its configuration:
// a string that is a JSON document is read as one, at any depth, as a setting's value is.
TEST(SecretSpans, ADocumentInAStringIsReadAsOne) {
    // A JSON string holding the text, its quotes and backslashes escaped.
    const auto in_string = [](std::string_view text) {
        std::string escaped;
        for (const char c : text) {
            if (c == '"' || c == '\\') escaped += '\\';
            escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
        }
        return escaped;
    };
    const std::string documents[] = {
        R"([{"ParameterKey": "DbPassword", "ParameterValue": "Kq7Lm2Px9Wd"}])",
        R"({"variable": "DB_PASSWORD", "value": "Kq7Lm2Px9Wd"})",
        "// app settings\n[{\"name\": \"DB_PASSWORD\", \"value\": \"Kq7Lm2Px9Wd\"},]",
        R"({"displayName": "backend", "value": "Kq7Lm2Px9Wd", "secret": true})",
    };
    for (const std::string& document : documents) {
        const std::string once = R"({"settings": {"Params": ")" + in_string(document) + "\"}}";
        EXPECT_EQ(secret_texts("Setting", once), std::vector<std::string>{"Kq7Lm2Px9Wd"}) << once;
        const std::string twice =
            R"({"dump": ")" + in_string(R"({"Params": ")" + in_string(document) + "\"}") + "\"}";
        // (Text read as pairs may hide more around a word escaped twice.)
        const std::vector<std::string> hidden = secret_texts("Setting", twice);
        EXPECT_NE(std::ranges::find(hidden, "Kq7Lm2Px9Wd"), hidden.end()) << twice;
    }
    // A plain name beside its value stays shown.
    EXPECT_EQ(secret_texts("Setting", R"({"Params": "[{\"name\": \"Region\", \"value\": )"
                                      R"(\"westeurope\"}]"})"),
              std::vector<std::string>{});
}

// A JSON document as a pair's value in a dump (an environment's "NAME=...", a YAML key's flow
// value) is read as a setting's value that is one, under the pair's name; brackets inside its
// strings do not end it, and one that never closes is no document.
TEST(SecretSpans, ADocumentAsAPairsValueIsReadAsOne) {
    const std::string documents[] = {
        R"([{"name": "DB_PASSWORD", "value": "Kq7Lm2Px9Wd"}])",
        R"([{"ParameterKey": "DbPassword", "ParameterValue": "Kq7Lm2Px9Wd"}])",
        R"({"Jwt": {"Key": "Kq7Lm2Px9Wd", "Issuer": "orders ] }"}})",
        "{'displayName': 'backend', 'value': 'Kq7Lm2Px9Wd', 'secret': true,}",
    };
    for (const std::string& document : documents) {
        for (const std::string& dump :
             {"SETTINGS=" + document, "A=1\nSETTINGS = " + document + "\nB=2",
              "INFO started SETTINGS=" + document + " pid=4",
              "app:\n  settings: " + document + "\n"}) {
            EXPECT_EQ(secret_texts("", dump), std::vector<std::string>{"Kq7Lm2Px9Wd"}) << dump;
        }
    }
    for (const std::string& plain : {
             std::string(R"(SETTINGS=[{"name": "Region", "value": "westeurope"}])"),
             std::string(R"(SETTINGS=[{"name": "DB_PASSWORD", "value": "Kq7Lm2Px9Wd"})"),
             std::string(R"(=[{"name": "DB_PASSWORD", "value": "Kq7Lm2Px9Wd"}])"),
         })
        EXPECT_EQ(secret_texts("", plain), std::vector<std::string>{}) << plain;
}

// JSON as lenient readers take it (comments, a comma before a closing bracket, strings in single
// quotes) holds the secrets its strict form holds, and a comment's text is read as text.
TEST(SecretSpans, LenientJsonAsStrict) {
    const auto with_trailing_commas = [](std::string json) {
        for (std::size_t at = 1; at < json.size(); ++at) {
            const std::size_t before = json.find_last_not_of(" \n", at - 1);
            if ((json[at] == '}' || json[at] == ']') && json[before] != '{' && json[before] != '[')
                json.insert(at++, ",");
        }
        return json;
    };
    const auto in_single_quotes = [](std::string json) {
        std::ranges::replace(json, '"', '\'');
        return json;
    };
    // Members' names without their quotes: `"name": ` as `name: `.
    const auto bare_names = [](const std::string& json) {
        return std::regex_replace(json, std::regex(R"re("(\w+)":)re"), "$1:");
    };
    const struct {
        const char* json;
        std::vector<std::string> secrets;
    } cases[] = {
        {R"([{"name": "DB_PASSWORD", "value": "Winter2024!x"}])", {"Winter2024!x"}},
        {R"([{"name": "Jwt__Key", "value": "jk8-signing-material"}])", {"jk8-signing-material"}},
        {R"({"apiVersion": "v1", "kind": "Secret", "data": {"username": "YXBw", "password": )"
         R"("czNjcmV0"}})",
         {"YXBw", "czNjcmV0"}},
        {R"({"properties": {"displayName": "backend-key", "value": "orders-7", "secret": true}})",
         {"orders-7"}},
        {R"({"parameters": {"partner": {"type": "securestring", "defaultValue": "orders-7"}}})",
         {"orders-7"}},
        {R"({"Logging": {"LogLevel": {"Default": "Information"}}, "AllowedHosts": "*"})", {}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(secret_texts("Setting", c.json), c.secrets) << c.json;
        for (const std::string& lenient :
             {"// app settings\n" + std::string(c.json), with_trailing_commas(c.json),
              "/* exported */ " + in_single_quotes(with_trailing_commas(c.json)),
              in_single_quotes(bare_names(c.json))})
            EXPECT_EQ(secret_texts("Setting", lenient), c.secrets) << lenient;
    }
    // A comment is text: what it holds is found as in any text.
    EXPECT_EQ(secret_texts("Setting", "{\"a\": 1 /* password=hunter2x */}"),
              std::vector<std::string>{"hunter2x"});
    EXPECT_EQ(secret_texts("Setting", "[\"a\", // password=hunter2x\n]"),
              std::vector<std::string>{"hunter2x"});
    // A string in single quotes holds a double quote as it is.
    EXPECT_EQ(secret_texts("Setting", "{'password': 'it\"s-a-s3cret'}"),
              std::vector<std::string>{"it\"s-a-s3cret"});
    // What lenient readers take beyond that, under a name that says nothing: names and words
    // without quotes, "\x" escapes and lines continued after "\", a secret in a string found
    // where it is written, its escapes with it.
    const struct {
        const char* json;
        std::vector<std::string> secrets;
    } lenient_only[] = {
        {"{password: 'x7Kq9Lm2Px'}", {"x7Kq9Lm2Px"}},
        {"{password: x7Kq9Lm2Px, user: ops}", {"x7Kq9Lm2Px"}},
        {"[{name: 'DB_PASSWORD', value: 'Winter2024!x'},]", {"Winter2024!x"}},
        {"{db: 'Server=db;Password=p\\x41ss;Encrypt=yes'}", {"p\\x41ss"}},
        {"{db: 'Server=db;Pass\\\nword=p4ss;Encrypt=yes'}", {"p4ss"}},
        {"{args: ['--db-password', Winter2024x]}", {"Winter2024x"}},
        {"{user: ops, retries: 3, enabled: true, region: westeurope,}", {}},
    };
    for (const auto& c : lenient_only)
        EXPECT_EQ(secret_texts("Setting", c.json), c.secrets) << c.json;
}

// Values that the file they stand in marks secret, under names that say nothing of a secret.
TEST(SecretSpans, ValuesMarkedSecretByTheirFile) {
    const struct {
        const char* name;
        const char* value;
        std::vector<std::string> secrets;
    } cases[] = {
        // Bicep: "@secure()", other decorators around it.
        {"X",
         "@secure()\nparam partner string = 'orders-7'\nparam region string = 'westeurope'",
         {"orders-7"}},
        {"X",
         "@secure()\n@description('The partner key')\nparam partner string = 'orders-7'",
         {"orders-7"}},
        {"X",
         "@description('The partner key')\n@secure()\nparam partner string = 'orders-7'",
         {"orders-7"}},
        {"X", "@description('Region')\nparam region string = 'westeurope'", {}},
        {"X", "@secure()\nparam partner string", {}},
        // Terraform: "sensitive = true" beside a default, in either order, a nested block between.
        {"X",
         "variable \"partner\" {\n  sensitive = true\n  default   = \"orders-7\"\n}",
         {"orders-7"}},
        {"X",
         "variable \"partner\" {\n  default = \"orders-7\"\n  validation {\n    condition = "
         "length(var.partner) > 4 # }\n  }\n  sensitive = true\n}\nvariable \"region\" {\n  "
         "default = \"westeurope\"\n}",
         {"orders-7"}},
        {"X", "variable \"partner\" {\n  sensitive = false\n  default = \"orders-7\"\n}", {}},
        {"X",
         "variable \"region\" {\n  default = \"westeurope\"\n  lifecycle {\n    sensitive = "
         "true\n  }\n}",
         {}},
        // Azure DevOps: "isSecret: true" beside a value.
        {"X",
         "variables:\n- name: partner\n  value: orders-7\n  isSecret: true\n- name: region\n  "
         "value: westeurope\n",
         {"orders-7"}},
        {"X",
         R"({"variables": {"partner": {"value": "orders-7", "isSecret": true}, "region": )"
         R"({"value": "westeurope", "isSecret": false}}})",
         {"orders-7"}},
        // A Kubernetes secret's entries, a note among them; not those of a document after it.
        {"X",
         "apiVersion: v1\nkind: Secret\nstringData:\n  partner: orders-7  # rotated\n  "
         "note written by hand\n  region: 'west\\europe'\n---\nkind: ConfigMap\ndata:\n  "
         "tier: basic\n",
         {"orders-7", "west\\europe"}},
        // A secret flag's value in the list item after it, in quotes or not.
        {"X",
         "args:\n  - --verbose\n  - \"--db-password\"\n  - 'orders-7'\n  - --port\n  - 80\n",
         {"orders-7"}},
        // Erlang's node cookie, wherever a command line stands.
        {"ERL_FLAGS", "-setcookie orders7 +K true", {"orders7"}},
        {"RABBITMQ_SERVER_ADDITIONAL_ERL_ARGS",
         "-rabbit log_levels [{connection,error}] -setcookie orders7",
         {"orders7"}},
        {"X", "ERL_FLAGS=\"-setcookie orders7\"\nERL_MAX_PORTS=4096", {"orders7"}},
        {"X", "ERL_FLAGS=-setcookie orders7", {"orders7"}},
        {"X", R"(["erl", "-sname", "app", "-setcookie", "orders7"])", {"orders7"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(secret_texts(c.name, c.value), c.secrets) << c.name << " = " << c.value;
}

// The name a text stands under says what the text is where the text alone does not: an Oracle
// network alias after "user/password@" is a connect string's under a name that says Oracle, as
// where the text says it. Inside a JSON document a string stands under its member's name (an
// array's elements under the array's), the setting's at the root; a percent-decoded text under
// the name of the text it was decoded from.
TEST(SecretSpans, TheNameSaysWhatTheTextIs) {
    const struct {
        const char* name;
        std::string value;
        std::vector<std::string> secrets;
    } cases[] = {
        {"ORACLE_CONN", "admin/Kx9mLq2w@adb_high", {"Kx9mLq2w"}},
        {"OracleConnection", "scott/Tg7vB2nQ@orcl", {"Tg7vB2nQ"}},
        {"TNS", "app/Pw7xZq4r@orders_tp", {"Pw7xZq4r"}},
        {"Oracle__Conn", "admin/\"p@ss word\"@adb_high", {"p@ss word"}},
        {"ORACLE_CONN", "admin/Kx9%40mLq2w@adb_high", {"Kx9%40mLq2w"}},
        {"ORACLE_CONN", R"(["admin/Kx9mLq2w@adb_high"])", {"Kx9mLq2w"}},
        {"X", R"({"oracle": "admin/Kx9mLq2w@adb_high"})", {"Kx9mLq2w"}},
        {"X",
         R"({"OracleConns": ["admin/Kx9mLq2w@adb_high", "hr/Tg7vB2nQ@orcl"]})",
         {"Kx9mLq2w", "Tg7vB2nQ"}},
        // A query after the alias, as JDBC's thin driver takes a wallet's folder.
        {"X",
         "jdbc:oracle:thin:admin/Kx9mLq2w@orders_high?TNS_ADMIN=/home/site/wallet",
         {"Kx9mLq2w"}},
        {"ORACLE_URL",
         "jdbc:oracle:thin:admin/Kx9mLq2w@orders_high?TNS_ADMIN=/home/site/wallet",
         {"Kx9mLq2w"}},
        // A password in double quotes holds "@" and blanks.
        {"X", "sqlplus admin/\"p@ss word\"@orders_high", {"p@ss word"}},
        {"X", "sqlplus -s admin/\"Wx@9 kLp\"@adb_high as sysdba @report.sql", {"Wx@9 kLp"}},
        // What only looks like one: an alias under a name that says nothing, a member's name
        // that says nothing under a setting's that does, EZConnect without a password, a
        // wallet's folder, paths and dates.
        {"X", "admin/Kx9mLq2w@adb_high", {}},
        {"ORACLE_CONN", R"({"conn": "admin/Kx9mLq2w@adb_high"})", {}},
        {"ORACLE_HOST", "db.contoso.com:1521/ORDERSPDB", {}},
        {"OracleConnection", "admin@//db.contoso.com:1521/ORDERSPDB", {}},
        {"TNS_ADMIN", "/home/site/wallet", {}},
        {"ORACLE_WALLET", "wallet/cwallet.sso", {}},
        {"ORACLE_IMAGES", "images/logo@2x.png", {}},
        {"X", "jdbc:oracle:thin:@orders_high?TNS_ADMIN=/home/site/wallet", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(secret_texts(c.name, c.value), c.secrets) << c.name << " = " << c.value;
}

// A JDBC driver takes its query's values as written: a password there ends only at "&", white
// space or the text's end, a quote, "<", ">", a backtick or a brace its own; where the driver parts
// its properties with ";", at ";". A web address's query ends a value where a query would have
// encoded what stands there.
TEST(SecretSpans, AJdbcQueryValueIsTakenAsWritten) {
    const struct {
        std::string value;
        std::vector<std::string> secrets;
    } cases[] = {
        {"jdbc:mysql://db:3306/orders?user=app&password=iHc>F2o0D7LNrbu&serverTimezone=UTC",
         {"iHc>F2o0D7LNrbu"}},
        {"jdbc:postgresql://db:5432/orders?password='Qz8\"<x`{y}'&user=app", {"'Qz8\"<x`{y}'"}},
        {"jdbc:mariadb://db/orders?user=app&password=\"Kx9;mLq2#w", {"\"Kx9;mLq2#w"}},
        {"spring.datasource.url=jdbc:mysql://db/orders?user=app&password=a<b>c\nserver.port=8080",
         {"a<b>c"}},
        {"java -Ddb.url=jdbc:mysql://db/orders?user=app&password=Kx9\"mLq2 -jar app.jar",
         {"Kx9\"mLq2"}},
        {"jdbc:sqlserver://db:1433;user=app;password=iHc>F2o0;encrypt=true", {"iHc>F2o0"}},
        {R"(<a href="https://app.contoso.com/login?password=Kx9mLq2">sign in</a>)", {"Kx9mLq2"}},
        {"jdbc:mysql://db:3306/orders?user=app&useSSL=true", {}},
        {"jdbc:postgresql://db/orders?password=&user=app", {}},
        {"jdbc:postgresql://db/orders?sslmode=require&password=true", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(secret_texts("Setting", c.value), c.secrets) << c.value;
}

// curl's credential options: a user's password after the first ":", the user shown, where the
// text or the setting's name says curl, and a bearer token whole. Other tools take a user alone,
// or a user and a group, after "-u" and "--user".
TEST(SecretSpans, CurlCredentialOptions) {
    const struct {
        const char* name;
        std::string value;
        std::vector<std::string> secrets;
    } cases[] = {
        {"X", "curl -u app:Kx9mLq2w https://api.contoso.com/orders", {"Kx9mLq2w"}},
        {"X", "curl -s --user app:hunter2 https://api.contoso.com/orders", {"hunter2"}},
        {"X", "curl -u \"app:Kx9 m:Lq2\" -s https://x", {"Kx9 m:Lq2"}},
        {"X", "curl --user=app:Kx9mLq2w https://x", {"Kx9mLq2w"}},
        {"X", "curl -uapp:Kx9mLq2w https://x", {"Kx9mLq2w"}},
        {"X", "curl --proxy-user svc:Pw7xZq https://x", {"Pw7xZq"}},
        {"X", "curl -U 'svc:Pw7x Zq' https://x", {"Pw7x Zq"}},
        {"X", "curl --oauth2-bearer orders https://x", {"orders"}},
        {"CURL_ARGS", "-u app:hunter -s --retry 3", {"hunter"}},
        {"HealthCurlOptions", "--user app:1234", {"1234"}},
        {"X",
         "curl -H \"Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJvcHMifQ.c2ln\" x",
         {"Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJvcHMifQ.c2ln\" x"}},
        // No password: a user alone or with an empty one; a placeholder; a user's group.
        {"X", "curl -u app https://api.contoso.com/orders", {}},
        {"X", "curl -u app: https://x", {}},
        {"X", "curl --user app:${ORDERS_PASSWORD} https://x", {}},
        {"X", "curl -u -s https://x", {}},
        {"X", "docker run -u 1000:1000 orders:latest", {}},
        {"X", "docker run --user www-data:www-data orders:latest", {}},
        {"RunAs", "-u orders:orders", {}},
        {"X", "sqlcmd --user 'ops:Kx9' -S db", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(secret_texts(c.name, c.value), c.secrets) << c.name << " = " << c.value;
}

// Keys in hex standing whole in a list are keys, as one standing whole under a name is: YAML's
// flow and block lists, TOML's arrays, a list in one value, the setting's name over a list at the
// top; and a line of a name and a key parted by blanks. Under a name that says its values are ids
// or digests, and as a word in a line of prose, hex digits are none.
TEST(SecretSpans, HexKeysInLists) {
    const std::string k1 = "ec37be49a1f04c2d9e8b7a6c5d4e3f21";
    const std::string k2 = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
    const std::string sha = "4a7d1ed414474e4033ac29ccb8653d9b5c1d3e2f";
    const struct {
        const char* name;
        std::string value;
        std::vector<std::string> secrets;
    } cases[] = {
        {"X", "partners: [" + k1 + ", " + k2 + "]\nregion: west", {k1, k2}},
        {"X", "partners:\n  - " + k1 + "\n  - '" + k2 + "'\nregion: west", {k1, k2}},
        {"X", "partners = [\"" + k1 + "\", \"" + k2 + "\"]", {k1, k2}},
        {"X", "[tool]\npartners = [\n  \"" + k1 + "\",\n  \"" + k2 + "\",\n]\n", {k1, k2}},
        {"X", "partners=" + k1 + "," + k2 + ";region=west", {k1, k2}},
        {"X", "partners: [" + k1 + ", orders, " + k2 + "]", {k1, k2}},
        {"X", "partner " + k1 + "\nregion west", {k1}},
        {"Partners", "[" + k1 + ", " + k2 + "]", {k1, k2}},
        {"Partners", k1 + ", " + k2, {k1, k2}},
        {"Partners", "- " + k1 + "\n- " + k2, {k1, k2}},
        // Ids and digests, and hex in prose.
        {"X", "commits: [" + sha + ", " + sha + "]", {}},
        {"X", "commits:\n  - " + sha + "\n  - " + sha + "\n", {}},
        {"X", "sha256 = [\"" + k2 + "\"]", {}},
        {"X", "commit " + sha + "\nAuthor: ops", {}},
        {"Commits", "[" + sha + ", " + sha + "]", {}},
        {"Commits", "- " + sha + "\n- " + sha, {}},
        {"X", "changes:\n  - " + sha + " fixed the build\n", {}},
        {"X", "- " + sha + " fixed the build\n- " + sha + " bumped the version", {}},
        {"X", "partners: [" + k1.substr(1) + ", contoso]", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(secret_texts(c.name, c.value), c.secrets) << c.name << " = " << c.value;
}

// A value of many secrets, each found where it stands, however many there are; the readers go on
// past each one without reading the value again.
TEST(SecretSpans, EverySecretOfALongValue) {
    constexpr std::size_t kCount = 20000;
    std::string value = "Server=db;";
    for (std::size_t i = 0; i < kCount; ++i)
        value += "password=p" + std::to_string(i) + ";";
    const Spans spans = secret_spans("Setting", value);
    ASSERT_EQ(spans.size(), kCount);
    EXPECT_EQ(value.substr(spans.back().first, spans.back().second - spans.back().first),
              "p" + std::to_string(kCount - 1));
}

// A secret found in a percent-decoded text covers its escapes as written, however many escapes
// stand before it: the host's escaped dots put it at every place of the decoded text's blocks of
// 64, its escapes "%21" and "%3B" among them.
TEST(SecretSpans, DecodedSecretMapsBackPastAnyCountOfEscapes) {
    for (const std::string_view label : {"", "a", "ab", "abc"}) {
        std::string host = "sql";
        for (int dots = 0; dots <= 70; ++dots) {
            const std::string value = "mssql+pyodbc:///?odbc_connect=Server%3Dtcp%3A" + host +
                                      "%3BUid%3Dsvc%3BPwd%3DQw8%21eRt5Yu%3B";
            EXPECT_EQ(secret_texts("Setting", value), std::vector<std::string>{"Qw8%21eRt5Yu"})
                << value;
            host += "%2E";
            host += label;
        }
    }
}

// A secret's name written in letters with marks is read as one name wherever a name stands: a
// pair's, a connection string's, a flag's, a query parameter's (its escapes decoded), a YAML key's
// (in a list's item too), an INI key's, an XML element's or attribute's, a line's first word.
// Under a secret name ("HASŁO", "şifre", "ş" written as "s" and a combining cedilla) the value is
// hidden; under a plain one ("Résumé", "ŞİFRE_TYPE") it stays readable, in every syntax alike.
TEST(SecretSpans, NamesInLettersWithMarksInEverySyntax) {
    const std::string_view secret_names[] = {"HASŁO",      "hasło",    "DbHasło",
                                             "şifre",      "ŞİFRE",    "s\u0327ifre",
                                             "Contraseña", "Lösenord", "CONTRASEÑA_DB"};
    const std::string_view plain_names[] = {"Résumé", "Straße", "ENCLAVÉ", "ŞİFRE_TYPE"};
    // "{N}" stands for the name, "{Q}" for it percent-encoded, "{V}" for the value.
    const std::string_view syntaxes[] = {
        "{N}={V}",
        "{N}: {V}",
        "DB_{N} = \"{V}\"",
        "Server=db;{N}={V};Encrypt=yes",
        "--{N} {V}",
        "app --{N}={V} --verbose",
        "app --{N} {V} --verbose",
        "https://app.contoso.com/login?{N}={V}&lang=pl",
        "https://app.contoso.com/login?{Q}={V}",
        "db:\n  {N}: {V}\n  host: db\n",
        "db:\n  - {N}: {V}\n    host: db\n",
        "[db]\nhost = db\n{N} = {V}\n",
        "<{N}>{V}</{N}>",
        "<add key=\"{N}\" value=\"{V}\"/>",
        "<db host=\"db\" {N}=\"{V}\"/>",
        "{N} {V}",
        "{\"db\": {\"{N}\": \"{V}\"}}",
    };
    const std::string value = "Kq7mLp2Wx9";
    const auto percent_encoded = [](std::string_view name) {
        std::string encoded;
        for (const char c : name) {
            constexpr std::string_view kDigits = "0123456789ABCDEF";
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x80) {
                encoded += c;
            } else {
                encoded += '%';
                encoded += kDigits[byte >> 4];
                encoded += kDigits[byte & 0xF];
            }
        }
        return encoded;
    };
    const auto written = [&](std::string_view syntax, std::string_view name) {
        std::string text(syntax);
        const std::pair<std::string_view, std::string> parts[] = {
            {"{N}", std::string(name)}, {"{Q}", percent_encoded(name)}, {"{V}", value}};
        for (const auto& [placeholder, part] : parts) {
            for (std::size_t at = text.find(placeholder); at != std::string::npos;
                 at = text.find(placeholder, at + part.size()))
                text.replace(at, placeholder.size(), part);
        }
        return text;
    };
    const auto hides_value = [&](const std::string& text) {
        const auto secrets = secret_texts("Setting", text);
        return std::any_of(secrets.begin(), secrets.end(), [&](const std::string& secret) {
            return secret.find(value) != std::string::npos;
        });
    };
    for (const std::string_view syntax : syntaxes) {
        for (const std::string_view name : secret_names)
            EXPECT_TRUE(hides_value(written(syntax, name))) << written(syntax, name);
        for (const std::string_view name : plain_names)
            EXPECT_FALSE(hides_value(written(syntax, name))) << written(syntax, name);
    }
}

// What parts a name from what stands around it is read as before whatever letters the name is
// written in: typographic quotes, no-break, wide and zero-width spaces, and other punctuation past
// ASCII. A name in letters with marks is read there as its ASCII spelling is.
TEST(SecretSpans, QuotesAndSpacesAroundANameInLettersWithMarks) {
    const struct {
        std::string_view syntax;  // "{N}" stands for the name
        std::vector<std::string> secrets;
    } cases[] = {
        {"“{N}”: “Kq7mLp2Wx9”", {"Kq7mLp2Wx9"}},
        {"‘{N}’=Kq7mLp2Wx9", {"Kq7mLp2Wx9"}},
        {"{N}’: ‘Kq7mLp2Wx9’", {"Kq7mLp2Wx9"}},
        {"”{N}=“Kq7mLp2Wx9”", {"Kq7mLp2Wx9"}},
        {"{N}\u00A0=\u00A0Kq7mLp2Wx9", {"Kq7mLp2Wx9"}},
        {"x\u00A0{N}=Kq7mLp2Wx9", {"Kq7mLp2Wx9"}},
        {"\u3000{N}: Kq7mLp2Wx9", {"Kq7mLp2Wx9"}},
        {"{N}\u2003Kq7mLp2Wx9", {"Kq7mLp2Wx9"}},
        {"\u2009{N}\u2009Kq7mLp2Wx9", {"Kq7mLp2Wx9"}},
        {"«{N}»: Kq7mLp2Wx9", {}},
        {"¿{N}? Kq7mLp2Wx9", {}},
        {"{N}\u200B=Kq7mLp2Wx9", {}},
    };
    for (const auto& c : cases) {
        for (const std::string_view name : {"PASSWORD", "HASŁO", "şifre"}) {
            std::string text(c.syntax);
            text.replace(text.find("{N}"), 3, name);
            EXPECT_EQ(secret_texts("Setting", text), c.secrets) << text;
        }
    }
}

}  // namespace
}  // namespace zolm::features
