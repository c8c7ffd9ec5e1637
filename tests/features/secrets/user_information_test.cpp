// The user information of data source names, addresses, proxies and Oracle's connect strings:
// where the secret rule finds their passwords, exactly, wherever the text stands (a whole value,
// an environment file's line, a list, an element, quotes, backticks), and what it leaves shown.
// Generated: Go's data source names with a user at a server and passwords drawn from every
// printable character, held against a port of the Go MySQL driver's own reading of where the
// password stands; the same users in addresses, percent-encoded as clients write them; proxies
// and mail relays with an e-mail address as the user; and Oracle's connect strings in every place
// a setting holds one.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "../../support/generated_passwords.hpp"
#include "../../support/secret_texts.hpp"
#include "features/secrets/secret_setting.hpp"

namespace zolm::features {
namespace {

using testing::coin;
using testing::one_of;
using testing::percent_encode_user_info;
using testing::random_characters;
using testing::random_password;
using testing::secret_texts;

// A setting name that hides nothing by itself.
constexpr const char* kPlainSetting = "Setting";

TEST(UserInformation, EachPasswordIsFoundExactly) {
    const struct {
        const char* value;
        std::vector<std::string> secrets;
    } cases[] = {
        // A user at a server, as Azure Database for MySQL and PostgreSQL single server wants it,
        // and an e-mail address as a proxy's or a mail relay's user.
        {"myadmin@mydemoserver:yourpassword@tcp(mydemoserver.mysql.database.azure.com:3306)/"
         "quickstartdb?allowNativePasswords=true",
         {"yourpassword"}},
        {"MYSQL_DSN=myadmin@mydemoserver:yourpassword@tcp(mydemoserver.mysql.database.azure.com:"
         "3306)/quickstartdb?allowNativePasswords=true\nPORT=8080",
         {"yourpassword"}},
        {R"({"Dsn": "myadmin@mydemoserver:P4ss@tcp(mydemoserver.mysql.database.azure.com:3306)/db"})",
         {"P4ss"}},
        {"postgresql://myadmin@mydemoserver:P4ss@mydemoserver.postgres.database.azure.com:5432/"
         "orders",
         {"P4ss"}},
        {"mysql://myadmin@mydemoserver:P4ss@mydemoserver.mysql.database.azure.com:3306/orders",
         {"P4ss"}},
        {"svc@corp.com:Pw7x@proxy.corp.local:3128", {"Pw7x"}},
        {"HTTPS_PROXY=svc@corp.com:Pw7x@proxy.corp.local:3128", {"Pw7x"}},
        {"http://svc@corp.com:Pw7x@proxy.corp.local:3128", {"Pw7x"}},
        {"ops@contoso.com:Pw7x@smtp.office365.com:587", {"Pw7x"}},
        {"relay: ops@contoso.com:Pw7x@smtp.office365.com:587", {"Pw7x"}},
        // A password that holds ";" or a blank: alone, in a list, an element, backticks, quotes.
        {"app:Kx9;mLq2#w@tcp(db.contoso.com:3306)/orders", {"Kx9;mLq2#w"}},
        {"app:Kx9 mLq2#w@tcp(db.contoso.com:3306)/orders", {"Kx9 mLq2#w"}},
        {"svc:Kx9;mLq2@proxy.contoso.com:3128", {"Kx9;mLq2"}},
        {"DSN=app:Kx9 mLq2@tcp(db:3306)/orders LOG=debug", {"Kx9 mLq2"}},
        {"Host=db;Proxy=svc:Pw7x@proxy.contoso.com:3128;Timeout=30", {"Pw7x"}},
        {"Host=db;Proxy=svc:Kx9;mLq2@proxy.contoso.com:3128;Timeout=30", {"Kx9;mLq2"}},
        {"Cache=a:Pw7x@h1.contoso.com:6380,Proxy=b:Qz8y@h2.contoso.com:3128", {"Pw7x", "Qz8y"}},
        {"<proxy>svc:Pw7x@proxy:3128</proxy>", {"Pw7x"}},
        {"<proxy>svc:Kx9;mLq2@proxy.contoso.com:3128</proxy>", {"Kx9;mLq2"}},
        {R"(<add key="Proxy" value="svc:Kx9 mLq2@proxy.contoso.com:3128"/>)", {"Kx9 mLq2"}},
        {"Run it with `app:Kx9 mLq2@tcp(db:3306)/orders` as the DSN.", {"Kx9 mLq2"}},
        {"`svc:Pw7x@proxy.corp.local:3128`", {"Pw7x"}},
        {"dsn: \"app:Kx9;mLq2@tcp(db:3306)/orders\"", {"Kx9;mLq2"}},
        {"(svc:Pw7x@proxy:3128)", {"Pw7x"}},
        {"a:Pw7x@tcp(h1:3306)/d b:Qz8y@tcp(h2:3306)/e", {"Pw7x", "Qz8y"}},
        {"myadmin@mydemoserver:9;x@tcp(h:3306)/db", {"9;x"}},
        // Oracle's connect strings wherever they stand, with a host without a "." and with a
        // network alias where the text says it is Oracle's.
        {"ORACLE_CONN=hr/Pw7x@localhost/XEPDB1", {"Pw7x"}},
        {"[oracle]\nconn = hr/Pw7x@localhost/XEPDB1\n", {"Pw7x"}},
        {"oracle:\n  conn: \"scott/Pw7x@dbhost/ORCLPDB1\"\n", {"Pw7x"}},
        {"conn = 'scott/Pw7x@dbhost:1521/ORCLPDB1'", {"Pw7x"}},
        {"<connectString>hr/Pw7x@localhost/XEPDB1</connectString>", {"Pw7x"}},
        {R"(<add name="Orders" value="hr/Pw7x@db.contoso.com/ORDERS"/>)", {"Pw7x"}},
        {"exp --connect=scott/Pw7x@dbhost/ORCLPDB1 --file=x.dmp", {"Pw7x"}},
        {"(scott/Pw7x@dbhost/ORCLPDB1)", {"Pw7x"}},
        {"Data Source=x;Conn=hr/Pw7x@localhost/XEPDB1;Timeout=30", {"Pw7x"}},
        {"ORACLE_CONN=admin/Pw7x@adb_high", {"Pw7x"}},
        {"sqlplus admin/Pw7x@adb_high", {"Pw7x"}},
        {"TNS_ADMIN=/opt/wallet\nDB=admin/Pw7x@adb_high\n", {"Pw7x"}},
        {"jdbc:oracle:thin:admin/Pw7x@adb_high", {"Pw7x"}},
        {"ORACLE_CONN=c##admin/Pw7x@dbhost/ORCLPDB1", {"Pw7x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(secret_texts(kPlainSetting, c.value), c.secrets) << c.value;
}

TEST(UserInformation, WhatHoldsNoPasswordIsShown) {
    const char* const cases[] = {
        // An "@" with no password before it.
        "git@github.com:org/repo.git",
        "ops@contoso.com",
        "user@host:22",
        "ssh deploy@10.0.0.5:2222",
        "image@sha256:9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08",
        "npm install @scope/pkg@1.2.3",
        "go get github.com/contoso/orders@v1.4.2",
        "mailto:ops@contoso.com",
        "sip:alice@atlanta.example.com:5060",
        "Contact: ops@contoso.com",
        "Contact:ops team at ops@contoso.com",
        "Note: the relay is ops@contoso.com:587",
        "10:30@office.contoso.com",
        "Server=tcp:db.contoso.com,1433;User ID=ops@contoso.com;Encrypt=yes",
        "Host=db;Username=app:1;Email=ops@contoso.com",
        "ops@contoso.com:587;ops2@contoso.com:587",
        "Relays=ops@contoso.com:587,ops2@contoso.com:587",
        "https://forms.contoso.com/a?email=a:b@contoso.com",
        R"({"dsn":"redis://cache:6380","owner":"ops@contoso.com"})",
        // Paths, digests and dates with "/" and "@".
        "images/logo@2x.png",
        "/subscriptions/a/b@c",
        "/subscriptions/a/b@c/d",
        "repo/orders@sha256:9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08",
        "Lunch 12/05@noon",
        "Lunch 12/05@noon/canteen",
        "team/ops@contoso.com",
        "a/b@c",
        // A network alias is one only where the text says it is Oracle's.
        "build/release@nightly",
    };
    for (const char* value : cases)
        EXPECT_EQ(secret_texts(kPlainSetting, value), std::vector<std::string>{}) << value;
}

// ---- Go's MySQL driver's reading -----------------------------------------------------------

// Where Go's MySQL driver finds the user and the password of a data source name
// ("[user[:password]@][net[(addr)]]/dbname[?params]"), ported from its ParseDSN: the last "/"
// parts the database's name from what stands before; the last "@" before that "/" ends the user
// information, and the first ":" in it parts the user from the password. None where the driver
// reads no such name (no "/", or an address in brackets that does not end right before it).
struct GoDsn {
    std::string user;
    std::string password;
    std::size_t password_at = 0;
    bool has_password = false;
};

std::optional<GoDsn> go_parse_dsn(std::string_view dsn) {
    GoDsn cfg;
    for (std::size_t i = dsn.size(); i-- > 0;) {
        if (dsn[i] != '/') continue;
        if (i > 0) {
            // The last "@" in dsn[:i], and the first ":" before it.
            std::ptrdiff_t j = static_cast<std::ptrdiff_t>(i);
            for (; j >= 0; --j) {
                if (dsn[static_cast<std::size_t>(j)] != '@') continue;
                std::size_t k = 0;
                for (; k < static_cast<std::size_t>(j); ++k) {
                    if (dsn[k] == ':') {
                        cfg.password = dsn.substr(k + 1, static_cast<std::size_t>(j) - k - 1);
                        cfg.password_at = k + 1;
                        cfg.has_password = true;
                        break;
                    }
                }
                cfg.user = dsn.substr(0, k);
                break;
            }
            // The first "(" in dsn[j+1:i]: the address, which ")" must end right before the "/".
            for (std::size_t k = static_cast<std::size_t>(j + 1); k < i; ++k) {
                if (dsn[k] == '(') {
                    if (dsn[i - 1] != ')') return std::nullopt;
                    break;
                }
            }
        }
        return cfg;
    }
    if (!dsn.empty()) return std::nullopt;
    return cfg;
}

TEST(UserInformation, GoReadingOfKnownNames) {
    const auto quickstart = go_parse_dsn(
        "myadmin@mydemoserver:your:pass@word@tcp(mydemoserver.mysql.database.azure.com:3306)/"
        "quickstartdb?allowNativePasswords=true");
    ASSERT_TRUE(quickstart);
    EXPECT_EQ(quickstart->user, "myadmin@mydemoserver");
    EXPECT_EQ(quickstart->password, "your:pass@word");
    const auto socket = go_parse_dsn("u:p/w@unix(/var/run/mysqld/mysqld.sock)/orders");
    ASSERT_TRUE(socket);
    EXPECT_EQ(socket->password, "p/w");
    EXPECT_FALSE(go_parse_dsn("u:p@tcp(h:3306"));
    EXPECT_FALSE(go_parse_dsn("u:p@h"));
}

// ---- Generated values ------------------------------------------------------------------------

constexpr int kCasesPerForm = 2000;

constexpr const char* kServerUsers[] = {"myadmin@mydemoserver", "orders_app@mysql-orders-prod",
                                        "reader@pg-orders-weu", "app", "svc_orders"};
constexpr const char* kEmailUsers[] = {"svc@corp.com", "ops@contoso.com",
                                       "orders.relay@contoso.onmicrosoft.com", "CONTOSO\\svc"};

// A password drawn as `random_password` draws it, its first character no blank: after a name and
// ":", a blank starts a pair's value or a message ("dsn: app:p4ss@...", "Contact: ops@..."), not
// a password.
std::string password_not_after_blank(std::mt19937& r, std::string_view leave_out = {}) {
    std::string password = random_password(r, leave_out);
    if (password.front() == ' ') password.front() = random_characters(r, 1, " ").front();
    return password;
}

// A value with its password where it stands in it.
struct Written {
    std::string value;
    std::size_t password_at = 0;
    std::string password;
};
using Write = std::function<Written(std::mt19937&)>;

struct Form {
    const char* name;
    Write write;
    // Whether the stretch that holds the password may start before it: a password of letters and
    // digits after "user/" makes one run of token characters with its user, which the token reader
    // hides whole ("scott/hTFJMsBlAnMnBWd").
    bool may_start_with_user = false;
};

// Go's data source names as the driver's documents and Azure's quickstarts write them, whole or
// in quotes: the password where the driver reads it.
Written go_dsn(std::mt19937& r) {
    const std::string user = one_of(r, kServerUsers);
    const std::string password = password_not_after_blank(r);
    const char* address =
        one_of(r, {"tcp(mydemoserver.mysql.database.azure.com:3306)", "tcp(10.0.0.5:3306)",
                   "unix(/var/run/mysqld/mysqld.sock)", "", "tcp([::1]:3306)"});
    const char* database = one_of(r, {"quickstartdb", "orders", ""});
    const char* params =
        one_of(r, {"?allowNativePasswords=true", "?tls=true&parseTime=true", "", "?loc=Local"});
    const std::string dsn = user + ":" + password + "@" + address + "/" + database + params;
    const auto go = go_parse_dsn(dsn);
    if (!go || !go->has_password) return {dsn, std::string::npos, password};
    const char* quote = one_of(r, {"", "", "\"", "'"});
    return {quote + dsn + quote, std::string_view(quote).size() + go->password_at, go->password};
}

// An address whose user is one at a server or an e-mail address, written as it is, the password
// percent-encoded as clients write it.
Written address_with_user(std::mt19937& r) {
    const char* address =
        one_of(r, {"postgresql://{u}:{p}@mydemoserver.postgres.database.azure.com:5432/orders",
                   "mysql://{u}:{p}@mydemoserver.mysql.database.azure.com:3306/quickstartdb",
                   "https://{u}:{p}@proxy.corp.local:3128/", "http://{u}:{p}@proxy.corp.local:3128",
                   "smtp://{u}:{p}@smtp.office365.com:587"});
    const std::string user = coin(r) ? one_of(r, kServerUsers) : one_of(r, kEmailUsers);
    const std::string password = percent_encode_user_info(random_password(r), coin(r));
    std::string value = address;
    value.replace(value.find("{u}"), 3, user);
    const std::size_t at = value.find("{p}");
    value.replace(at, 3, password);
    return {value, at, password};
}

// A password that starts with digits and a list's ";" or ",": after an e-mail address as the
// user, they read as its port and a list of addresses ("ops@contoso.com:587,svc@corp.com:587").
bool starts_as_port_and_list(std::string_view password) {
    const std::size_t digits = password.find_first_not_of("0123456789");
    return digits > 0 && digits < password.size() &&
           (password[digits] == ';' || password[digits] == ',');
}

// A proxy's or a mail relay's user information with no scheme, an e-mail address as its user, as
// the whole value or a line of an environment file. Before a host without a port, which may be an
// e-mail address's too, the password holds no white space; the line's password holds no white
// space, "#" or quote, which the file reads as its own; no password starts as a port and a list.
Written proxy_with_email_user(std::mt19937& r) {
    const std::string user = one_of(r, kEmailUsers);
    const char* host = one_of(r, {"proxy.corp.local:3128", "smtp.office365.com:587",
                                  "10.0.0.5:8080", "proxy.contoso.com"});
    if (coin(r)) {
        const bool port = std::string_view(host).find(':') != std::string_view::npos;
        std::string password = password_not_after_blank(r, port ? "" : " ");
        if (starts_as_port_and_list(password)) password.insert(0, "x");
        const std::string value = user + ":" + password + "@" + host;
        return {value, user.size() + 1, password};
    }
    host = one_of(r, {"proxy.corp.local:3128", "smtp.office365.com:587", "10.0.0.5:8080"});
    std::string password = random_characters(r, 12, " #\"'`");
    if (starts_as_port_and_list(password)) password.insert(0, "x");
    const std::string name = one_of(r, {"HTTPS_PROXY=", "SMTP_RELAY=", "export ALL_PROXY="});
    const std::string value =
        "NO_PROXY=localhost\n" + name + user + ":" + password + "@" + host + "\nPORT=8080";
    return {value, value.find(user) + user.size() + 1, password};
}

// Oracle's connect strings in each place a setting holds one, the password as Oracle takes it
// unquoted (letters, digits, "_", "$", "#") or in double quotes (anything but one).
Written oracle_connect_string(std::mt19937& r) {
    constexpr std::string_view kUnquoted =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_$#";
    std::string password;
    const int length = std::uniform_int_distribution<int>(8, 20)(r);
    for (int i = 0; i < length; ++i)
        password +=
            kUnquoted[std::uniform_int_distribution<std::size_t>(0, kUnquoted.size() - 1)(r)];
    // The wrapper and whether it says Oracle, which a network alias needs.
    const struct {
        const char* text;
        bool says_oracle;
        bool quotes_allowed;  // a double-quoted password fits inside the wrapper
    } wrappers[] = {
        {"ORACLE_CONN={c}\nPORT=8080", true, true},
        {"[db]\nconn = {c}\n", false, true},
        {"db:\n  conn: '{c}'\n", false, true},
        {"[db]\nconn = '{c}'\n", false, true},
        {"<connectString>{c}</connectString>", false, true},
        {"<add name=\"Orders\" value='{c}'/>", false, true},
        {"expdp --connect={c} --file=orders.dmp", false, true},
        {"(conn {c})", false, true},
        {"Data Source=x;Conn={c};Timeout=30", false, true},
        {"sqlplus -s {c} @report.sql", true, true},
        {"jdbc:oracle:thin:{c}", true, true},
        {"TNS_ADMIN=/opt/wallet DB={c}", true, true},
    };
    const auto& wrapper = one_of(r, wrappers);
    if (wrapper.quotes_allowed && coin(r)) {
        password = random_characters(r, length, "\"'<`");
        password = "\"" + password + "\"";
    }
    const std::string user = one_of(r, {"hr", "scott", "admin", "c##orders", "APP_USER"});
    std::string host = one_of(r, {"localhost/XEPDB1", "dbhost/ORCLPDB1", "//dbhost:1521/ORCL",
                                  "db-prod.contoso.com/ORDERSPDB", "ora.contoso.com:1521/orders",
                                  "tcps://adb.eu-frankfurt-1.oraclecloud.com:1522/svc"});
    if (wrapper.says_oracle && coin(r)) host = one_of(r, {"adb_high", "orders_tp", "ORCL"});
    const std::string connect = user + "/" + password + "@" + host;
    std::string value = wrapper.text;
    const std::size_t at = value.find("{c}");
    value.replace(at, 3, connect);
    // Oracle's quotes are the password's writing, not the password.
    const bool quoted = password.front() == '"';
    const std::string secret = quoted ? password.substr(1, password.size() - 2) : password;
    return {value, at + user.size() + 1 + (quoted ? 1 : 0), secret};
}

// Draws each form's values and expects every password to be found exactly: one stretch that
// starts where it starts (or, where the form says so, before) and ends where it ends, so that the
// address after it stays readable.
TEST(UserInformation, GeneratedPasswordsAreFoundExactly) {
    const Form forms[] = {
        {"Go data source name, a user at a server", go_dsn},
        {"address, a user at a server or an e-mail address", address_with_user},
        {"proxy or mail relay, an e-mail address as the user", proxy_with_email_user},
        {"Oracle connect string", oracle_connect_string, true},
    };
    for (std::size_t f = 0; f < std::size(forms); ++f) {
        std::mt19937 random(static_cast<std::mt19937::result_type>(4099 + f));
        int missed = 0;
        int unread = 0;
        std::string examples;
        for (int i = 0; i < kCasesPerForm; ++i) {
            const Written written = forms[f].write(random);
            if (written.password_at == std::string::npos) {
                ++unread;
                continue;
            }
            ASSERT_EQ(written.value.substr(written.password_at, written.password.size()),
                      written.password)
                << written.value;
            const Spans spans = secret_spans(kPlainSetting, written.value);
            const bool exact = std::any_of(spans.begin(), spans.end(), [&](const Span& span) {
                const bool starts =
                    span.first == written.password_at ||
                    (forms[f].may_start_with_user && span.first < written.password_at);
                return starts && span.second == written.password_at + written.password.size();
            });
            if (exact) continue;
            if (++missed <= 4) {
                examples += "\n  " + written.password + "  in  " + written.value + "  found:";
                for (const auto& [from, to] : spans)
                    examples += " [" + written.value.substr(from, to - from) + "]";
            }
        }
        EXPECT_EQ(unread, 0) << forms[f].name << ": the driver reads no password in " << unread;
        EXPECT_EQ(missed, 0) << forms[f].name << ": " << missed << " of " << kCasesPerForm
                             << " not found exactly, as" << examples;
    }
}

}  // namespace
}  // namespace zolm::features
