// Generated connection strings: passwords drawn from every printable character (and some that are
// not ASCII), each written into every syntax the secret rule reads, quoted the way that syntax's
// own driver writes it, under a setting name that hides nothing. Every one stays hidden. So do
// passphrases (words parted by blanks, often first a flag word) written by hand where a syntax
// lets a value hold blanks, passwords that hold a "://" in an address, JSON written inside a JSON
// string and YAML values on the line below their name, in a block scalar or before a comment,
// passwords in typographic quotes as chats write them, and in a PHP configuration file under a
// name run together in small letters.
// Chat bots' and model hubs' access tokens, letters alone at times, stay hidden wherever they stand
// in a value, each found whole.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "../../support/generated_keys.hpp"
#include "../../support/generated_passwords.hpp"
#include "features/secrets/forms/tokens.hpp"
#include "features/secrets/secret_setting.hpp"
#include "services/base64.hpp"

namespace zolm::features {
namespace {

using testing::coin;
using testing::doubled;
using testing::kPlainCharacters;
using testing::one_of;
using testing::percent_encode_user_info;
using testing::random_passphrase;
using testing::random_password;
using testing::yaml_value;

constexpr int kCasesPerForm = 2000;

// ADO.NET's connection string builder: as it is unless it holds a quote, "=", ";" or white
// space; then in single quotes when it holds a double quote and no single one, else in double
// quotes with each double quote doubled.
std::string ado_net_value(std::string_view password) {
    if (password.find_first_of("\"'=; \t") == std::string_view::npos) return std::string(password);
    if (password.find('"') != std::string_view::npos &&
        password.find('\'') == std::string_view::npos) {
        return "'" + std::string(password) + "'";
    }
    return "\"" + doubled(password, '"') + "\"";
}

// PostgreSQL's own writer of the keyword form: as it is when made of letters, digits, "_" and "."
// alone, else in single quotes with a "\" before each "'" and "\".
std::string libpq_value(std::string_view password) {
    if (password.find_first_not_of(kPlainCharacters) == std::string_view::npos)
        return std::string(password);
    std::string out = "'";
    for (const char c : password) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

// ODBC and the SQL Server JDBC driver: in braces, each "}" doubled.
std::string braced_value(std::string_view password) {
    return "{" + doubled(password, '}') + "}";
}

std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// A JSON string's content: the text with its quotes and "\" escaped, without the string's quotes.
std::string json_string_content(std::string_view text) {
    const std::string quoted = json_string(text);
    return quoted.substr(1, quoted.size() - 2);
}

std::string random_key(std::mt19937& random, std::size_t bytes) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::string raw;
    for (std::size_t i = 0; i < bytes; ++i)
        raw += static_cast<char>(byte(random));
    return services::base64_encode(raw);
}

// Draws a password as a syntax writes it.
using Draw = std::function<std::string(std::mt19937&)>;

// The syntaxes, each around a password drawn where it stands.
std::string ado_net_text(std::mt19937& r, const Draw& password) {
    const char* keyword = one_of(r, {"Password", "Pwd", "password"});
    const char* after = one_of(r, {";Encrypt=True;", ";", ""});
    return "Server=tcp:sql-orders.database.windows.net,1433;Initial Catalog=orders;User ID=app;" +
           std::string(keyword) + "=" + password(r) + after;
}
std::string libpq_text(std::mt19937& r, const Draw& password) {
    const char* after = one_of(r, {" sslmode=require", ""});
    return "host=pg-orders.postgres.database.azure.com port=5432 dbname=orders user=app password=" +
           password(r) + after;
}
std::string odbc_text(std::mt19937& r, const Draw& password) {
    return "Driver={ODBC Driver 18 for SQL Server};"
           "Server=tcp:sql-orders.database.windows.net,1433;Database=orders;Uid=app;Pwd=" +
           password(r) + ";Encrypt=yes;";
}
std::string json_member_text(std::mt19937& r, const Draw& password) {
    const char* member = one_of(r, {"password", "clientSecret", "apiKey", "pwd"});
    const std::string pair = json_string(member) + ": " + password(r);
    return one_of(r, {true, false}) ? R"({"server": "sql-orders", "user": "app", )" + pair + "}"
                                    : R"({"db": {)" + pair + R"(, "port": 1433}})";
}
std::string redis_text(std::mt19937& r, const Draw& password) {
    const std::string pair = "password=" + password(r);
    return one_of(r, {true, false})
               ? "orders.redis.cache.windows.net:6380," + pair + ",ssl=True,abortConnect=False"
               : "orders.redis.cache.windows.net:6380,ssl=True," + pair;
}
// An address of any scheme, http and https included, with `user_info` in its place.
std::string address_text(std::mt19937& r, std::string_view user_info) {
    constexpr const char* kOther[] = {
        "postgres://app:{}@pg.contoso.com:5432/orders",
        "mongodb://acct:{}@acct.mongo.cosmos.azure.com:10255/?ssl=true&replicaSet=globaldb",
        "amqps://app:{}@mq.contoso.com:5671/orders",
        "rediss://default:{}@cache.contoso.com:6380/0"};
    constexpr const char* kHttp[] = {"https://app:{}@hooks.contoso.com/in",
                                     "http://app:{}@api.contoso.com:8080/orders?page=2",
                                     "https://:{}@api.contoso.com/v1/orders#top"};
    std::string text = coin(r) ? one_of(r, kHttp) : one_of(r, kOther);
    text.replace(text.find("{}"), 2, user_info);
    return text;
}

// The lines of a YAML text down to a name "password:", in a mapping or a list item, and how far in
// the name stands.
struct YamlName {
    std::string lines;
    std::string column;
};
YamlName yaml_password_name(std::mt19937& r, const std::string& line_end) {
    const std::string step(one_of(r, {2, 4}), ' ');
    switch (std::uniform_int_distribution<int>(0, 2)(r)) {
        case 0:  // a mapping
            return {"database:" + line_end + step + "password:", step};
        case 1:  // a list item in a mapping
            return {"users:" + line_end + step + "- name: app" + line_end + step + "  password:",
                    step + "  "};
        default:  // the name on the list item's own line
            return {"- password:", "  "};
    }
}

// Writes a value of its syntax, and in `password` the password as written into it.
using Write = std::function<std::string(std::mt19937&, std::string& password)>;

struct Form {
    std::string syntax;
    std::string setting_name;  // hides nothing by itself
    Write write;
};

std::vector<Form> forms() {
    std::vector<Form> all = {
        {"ADO.NET / SQL Server", "SqlConnection",
         [](std::mt19937& r, std::string& w) {
             return ado_net_text(
                 r, [&w](std::mt19937& d) { return w = ado_net_value(random_password(d)); });
         }},
        {"libpq keyword form", "OrdersDb",
         [](std::mt19937& r, std::string& w) {
             return libpq_text(
                 r, [&w](std::mt19937& d) { return w = libpq_value(random_password(d)); });
         }},
        {"ODBC braces", "OrdersDb",
         [](std::mt19937& r, std::string& w) {
             return odbc_text(
                 r, [&w](std::mt19937& d) { return w = braced_value(random_password(d)); });
         }},
        {"JDBC braces", "OrdersJdbc",
         [](std::mt19937& r, std::string& w) {
             return "jdbc:sqlserver://sql-orders.database.windows.net:1433;databaseName=orders;"
                    "user=app;password=" +
                    (w = braced_value(random_password(r))) + ";encrypt=true;";
         }},
        {"URL, percent-encoded, not http", "Broker",
         [](std::mt19937& r, std::string& w) {
             const char* address = one_of(r, {"postgres://app:{}@pg.contoso.com:5432/orders",
                                              "mongodb://acct:{}@acct.mongo.cosmos.azure.com:10255/"
                                              "?ssl=true&replicaSet=globaldb",
                                              "amqps://app:{}@mq.contoso.com:5671/orders",
                                              "rediss://default:{}@cache.contoso.com:6380/0"});
             const bool keep_sub_delims = coin(r);
             std::string text = address;
             w = percent_encode_user_info(random_password(r), keep_sub_delims);
             text.replace(text.find("{}"), 2, w);
             return text;
         }},
        {"JSON member", "OrdersConfig",
         [](std::mt19937& r, std::string& w) {
             return json_member_text(
                 r, [&w](std::mt19937& d) { return w = json_string(random_password(d)); });
         }},
        {"Redis cache string", "Cache",
         [](std::mt19937& r, std::string& w) {
             // The client splits its options at every ",", and has no quoting: a password
             // never holds one.
             return redis_text(r, [&w](std::mt19937& d) { return w = random_password(d, ","); });
         }},
        {"Storage", "Storage",
         [](std::mt19937& r, std::string& w) {
             if (one_of(r, {true, false})) {
                 return "DefaultEndpointsProtocol=https;AccountName=storders;AccountKey=" +
                        (w = random_key(r, 64)) + ";EndpointSuffix=core.windows.net";
             }
             return "BlobEndpoint=https://storders.blob.core.windows.net/;"
                    "SharedAccessSignature=sv=2022-11-02&ss=b&srt=sco&sp=rl&"
                    "se=2027-01-01T00:00:00Z&sig=" +
                    (w = percent_encode_user_info(random_key(r, 32), false));
         }},
        {"Service Bus", "Bus",
         [](std::mt19937& r, std::string& w) {
             const char* after = one_of(r, {";EntityPath=orders", ""});
             return "Endpoint=sb://sb-orders.servicebus.windows.net/;"
                    "SharedAccessKeyName=RootManageSharedAccessKey;SharedAccessKey=" +
                    (w = random_key(r, 32)) + after;
         }},
        // A "://" inside the password, the rest percent-encoded.
        {"URL, a \"://\" in the password", "Hook",
         [](std::mt19937& r, std::string& w) {
             const char* scheme = one_of(r, {"", "http", "https", "ftp"});
             const bool keep_sub_delims = coin(r);
             w = percent_encode_user_info(random_password(r), keep_sub_delims) + scheme + "://" +
                 percent_encode_user_info(random_password(r), keep_sub_delims);
             return address_text(r, w);
         }},
        // Passphrases: words parted by blanks, the first often a flag word, written by hand where
        // the syntax lets a value hold blanks unquoted, else as its writer quotes or encodes them.
        {"ADO.NET written by hand, a passphrase", "SqlConnection",
         [](std::mt19937& r, std::string& w) {
             return ado_net_text(r,
                                 [&w](std::mt19937& d) { return w = random_passphrase(d, ";"); });
         }},
        {"ODBC written by hand, a passphrase", "OrdersDb",
         [](std::mt19937& r, std::string& w) {
             return odbc_text(r, [&w](std::mt19937& d) { return w = random_passphrase(d, ";{}"); });
         }},
        // An environment file reads a "#" after a blank as a comment, and a word with "=" after
        // blanks as the next pair: an unquoted passphrase holds neither.
        {"env file, a passphrase", "OrdersEnv",
         [](std::mt19937& r, std::string& w) {
             const char* name = one_of(r, {"DB_PASSWORD", "REDIS_PASSWORD", "SMTP_PASS"});
             const std::string line_end = one_of(r, {"\n", "\r\n"});
             std::string text = coin(r) ? "DB_HOST=db" + line_end : "";
             w = random_passphrase(r, "#=");
             text += std::string(name) + "=" + w;
             if (coin(r)) text += line_end + "DB_PORT=5432";
             return text;
         }},
        {"YAML, a passphrase", "OrdersConfig",
         [](std::mt19937& r, std::string& w) {
             w = random_passphrase(r, "#:");
             return "database:\n  host: pg-orders\n  password: " + w +
                    one_of(r, {"\n  port: 5432\n", "\n", ""});
         }},
        {"Redis cache string, a passphrase", "Cache",
         [](std::mt19937& r, std::string& w) {
             return redis_text(r, [&w](std::mt19937& d) { return w = random_passphrase(d, ","); });
         }},
        {"JSON member, a passphrase", "OrdersConfig",
         [](std::mt19937& r, std::string& w) {
             return json_member_text(
                 r, [&w](std::mt19937& d) { return w = json_string(random_passphrase(d)); });
         }},
        {"libpq keyword form, a passphrase", "OrdersDb",
         [](std::mt19937& r, std::string& w) {
             return libpq_text(
                 r, [&w](std::mt19937& d) { return w = libpq_value(random_passphrase(d)); });
         }},
        {"URL, a passphrase percent-encoded", "Broker",
         [](std::mt19937& r, std::string& w) {
             const bool keep_sub_delims = coin(r);
             w = percent_encode_user_info(random_passphrase(r), keep_sub_delims);
             return address_text(r, w);
         }},
    };
    // Every JSON form again as a JSON string's content, the whole text put through an encoder,
    // with the string's quotes and without them; the password written is encoded with it.
    const std::size_t plain = all.size();
    for (std::size_t f = 0; f < plain; ++f) {
        if (!all[f].syntax.starts_with("JSON")) continue;
        const Form json = all[f];
        all.push_back({json.syntax + ", inside a JSON string", json.setting_name,
                       [write = json.write](std::mt19937& r, std::string& w) {
                           const std::string text = json_string(write(r, w));
                           w = json_string_content(w);
                           return text;
                       }});
        all.push_back({json.syntax + ", inside a JSON string without its quotes", json.setting_name,
                       [write = json.write](std::mt19937& r, std::string& w) {
                           const std::string text = json_string_content(write(r, w));
                           w = json_string_content(w);
                           return text;
                       }});
    }
    // YAML with the value on the line below its name, further in, at times with a blank line
    // between them.
    all.push_back(
        {"YAML, the value on the next line", "OrdersConfig", [](std::mt19937& r, std::string& w) {
             const std::string line_end = one_of(r, {"\n", "\r\n"});
             const std::string below(std::uniform_int_distribution<int>(1, 4)(r), ' ');
             const std::string gap = coin(r) ? line_end : "";
             w = yaml_value(random_password(r));
             const YamlName name = yaml_password_name(r, line_end);
             return name.lines + line_end + gap + name.column + below + w + line_end + name.column +
                    "port: 5432";
         }});
    // A block scalar: the password as it is on the lines below the header, "#" and all, a
    // comment at times after the header.
    all.push_back({"YAML, a block scalar", "OrdersConfig", [](std::mt19937& r, std::string& w) {
                       const std::string line_end = one_of(r, {"\n", "\r\n"});
                       const char* header = one_of(r, {"|", ">", "|-", ">+", "|2", "|-2", ">2+"});
                       const char* comment = one_of(r, {"", "  # rotated monthly"});
                       w = random_password(r);
                       const YamlName name = yaml_password_name(r, line_end);
                       return name.lines + " " + header + comment + line_end + name.column + "  " +
                              w + line_end + name.column + "port: 5432";
                   }});
    // A comment after the value on the name's line.
    all.push_back(
        {"YAML, a comment after the value", "OrdersConfig", [](std::mt19937& r, std::string& w) {
             const std::string line_end = one_of(r, {"\n", "\r\n"});
             w = yaml_value(random_password(r));
             const YamlName name = yaml_password_name(r, line_end);
             return name.lines + " " + w + "  # rotated monthly" + line_end + name.column +
                    "port: 5432";
         }});
    // Typographic quotes, as a document or a chat writes a JSON object or a pair: the password as
    // it is inside them.
    all.push_back(
        {"Typographic quotes", "OrdersConfig", [](std::mt19937& r, std::string& w) {
             const bool single = coin(r);
             const std::string open = single ? "‘" : "“";
             const std::string close = single ? "’" : "”";
             auto quoted = [&](std::string_view text) { return open + std::string(text) + close; };
             w = random_password(r);
             const std::string pair =
                 quoted(one_of(r, {"password", "clientSecret", "apiKey"})) + ": " + quoted(w);
             return coin(r) ? "{" + quoted("user") + ": " + quoted("app") + ", " + pair + "}"
                            : pair + ", " + quoted("host") + ": " + quoted("pg");
         }});
    // A PHP configuration file's line under a name run together in small letters, the password in
    // single quotes with "\" before each "'" and "\", as PHP reads them.
    all.push_back({"PHP configuration", "OrdersConfig", [](std::mt19937& r, std::string& w) {
                       const char* name = one_of(r, {"$CFG->dbpass", "$smtppass", "$rootpw"});
                       std::string escaped;
                       for (const char c : random_password(r)) {
                           if (c == '\'' || c == '\\') escaped += '\\';
                           escaped += c;
                       }
                       w = escaped;
                       return "<?php\n$CFG->dbhost = 'localhost';\n" + std::string(name) + " = '" +
                              w + "';\n";
                   }});
    return all;
}

// Whether a value, its password written in it, keeps the password hidden.
using Hides =
    std::function<bool(const Form& form, const std::string& value, const std::string& password)>;

// Draws the values of every form and expects each to keep its password hidden, naming a few that
// do not, each `shown` ("shown", "partly shown").
void expect_every_password_hidden(const Hides& hides, std::string_view shown_as) {
    const auto all = forms();
    for (std::size_t f = 0; f < all.size(); ++f) {
        const Form& form = all[f];
        std::mt19937 random(static_cast<std::mt19937::result_type>(7919 + f));
        int shown = 0;
        std::string examples;
        for (int i = 0; i < kCasesPerForm; ++i) {
            std::string password;
            const std::string value = form.write(random, password);
            if (hides(form, value, password)) continue;
            if (++shown <= 3) examples += "\n  " + password + " in " + value;
        }
        EXPECT_EQ(shown, 0) << form.syntax << ": " << shown << " of " << kCasesPerForm << " "
                            << shown_as << ", as" << examples;
    }
}

TEST(SecretSetting, EveryPasswordInEveryDriversQuoting) {
    expect_every_password_hidden(
        [](const Form& form, const std::string& value, const std::string&) {
            return is_secret_setting(form.setting_name, value);
        },
        "shown");
}

// Whether every character of the password written at `at`, but the quotes, "\" and blanks of its
// writing (which say nothing of it), lies in one of the spans. The braces around a password that
// ODBC and JDBC write it in are its writing's too: a server quotes the password without them.
bool covers(const Spans& spans, std::size_t at, std::string_view password) {
    if (password.size() >= 2 && password.front() == '{' && password.back() == '}') {
        ++at;
        password = password.substr(1, password.size() - 2);
    }
    auto span = spans.begin();
    for (std::size_t i = at; i < at + password.size(); ++i) {
        if (std::string_view(" '\"\\").find(password[i - at]) != std::string_view::npos) continue;
        while (span != spans.end() && span->second <= i)
            ++span;
        if (span == spans.end() || span->first > i) return false;
    }
    return true;
}

// Masking what the rule finds hides every password as its syntax writes it: the stretches it finds
// cover the password wherever it stands, whatever it holds.
TEST(SecretSetting, WhatTheRuleFindsCoversEveryPassword) {
    expect_every_password_hidden(
        [](const Form& form, const std::string& value, const std::string& password) {
            const std::size_t at = value.find(password);
            return at != std::string::npos &&
                   covers(secret_spans(form.setting_name, value), at, password);
        },
        "partly shown");
}

// Tokens in the shapes services issue them, written where a token stands in a text under a name that
// says nothing of a secret: the whole value, a word of a sentence, a line of an environment file, a
// YAML value. The stretches the rule finds cover every token whole, wherever it stands.
TEST(SecretSetting, EveryTokenWhereverItStands) {
    const struct {
        const char* shape;
        std::string (*draw)(std::mt19937&);
    } shapes[] = {{"chat bot or user token", testing::random_slack_token},
                  {"model hub token", testing::random_hub_token}};
    const struct {
        const char* place;
        std::string (*write)(std::mt19937&, const std::string& token);
    } places[] = {
        {"the whole value", [](std::mt19937&, const std::string& token) { return token; }},
        {"a sentence",
         [](std::mt19937& r, const std::string& token) {
             return one_of(r, {"Post as ", "The bot signs in with ", "Rotated: "}) + token +
                    one_of(r, {" to the ops channel.", "; ask ops for a new one", ""});
         }},
        {"a line of an environment file",
         [](std::mt19937& r, const std::string& token) {
             const std::string line_end = one_of(r, {"\n", "\r\n"});
             return (coin(r) ? "REGION=westeurope" + line_end : "") +
                    one_of(r, {"ENDPOINT_REF=", "BOT_REF=", "HUB=\""}) + token +
                    (coin(r) ? line_end + "RETRIES=3" : "");
         }},
        {"a YAML value",
         [](std::mt19937& r, const std::string& token) {
             return "hub:\n  region: westeurope\n  ref: " + token + one_of(r, {"\n", ""});
         }},
    };
    unsigned seed = 104729;
    for (const auto& shape : shapes) {
        for (const auto& place : places) {
            std::mt19937 random(seed++);
            int shown = 0;
            std::string examples;
            for (int i = 0; i < kCasesPerForm; ++i) {
                const std::string token = shape.draw(random);
                const std::string value = place.write(random, token);
                const std::size_t at = value.find(token);
                if (covers(secret_spans("Setting", value), at, token)) continue;
                if (++shown <= 3) examples += "\n  " + value;
            }
            EXPECT_EQ(shown, 0) << shape.shape << " in " << place.place << ": " << shown << " of "
                                << kCasesPerForm << " shown, as" << examples;
        }
    }
}

// How much of a token the stretches found cover: every character, some, or none.
enum class Cover { Whole, Part, None };

Cover cover_of(const Spans& spans, std::size_t at, std::size_t size) {
    std::size_t covered = 0;
    for (const auto& [from, to] : spans) {
        const std::size_t first = std::max(from, at);
        const std::size_t last = std::min(to, at + size);
        if (last > first) covered += last - first;
    }
    return covered == size ? Cover::Whole : covered == 0 ? Cover::None : Cover::Part;
}

// Identifiers built of words, acronyms, digits and versions are names, not tokens: none is a
// token word, none is hidden as a setting's value, a word of a sentence or an address's path
// segment. Random letters and digits of the same lengths are tokens all the same: the rate at
// which they are found is printed, so a change to the rule shows what it costs.
TEST(SecretSetting, IdentifiersAreNamesAndRandomTextStaysAToken) {
    std::mt19937 random(2718);
    int names = 0;
    int tokens = 0;
    std::string examples;
    for (int i = 0; i < 20000; ++i) {
        const std::string name = testing::random_identifier(random);
        if (name.size() < 20) continue;
        ++names;
        const std::string sentence = "The " + name + " run failed; see " +
                                     "https://func-orders.azurewebsites.net/api/" + name + "?x=1";
        if (!secret_forms::is_token_word(name) && !is_secret_setting("Setting", name) &&
            !is_secret_setting("Setting", sentence)) {
            continue;
        }
        if (++tokens <= 5) examples += "\n  " + name;
    }
    EXPECT_GT(names, 5000);
    EXPECT_EQ(tokens, 0) << tokens << " of " << names << " identifiers read as tokens, as"
                         << examples;

    // Random letters and digits, 20 to 64 of them, found as a word and whole in a sentence.
    std::mt19937 draws(31415);
    int drawn = 0;
    int words = 0;
    int whole = 0;
    for (int size = 20; size <= 64; ++size) {
        for (int i = 0; i < 400; ++i) {
            const std::string token = testing::random_base62(draws, size);
            ++drawn;
            words += secret_forms::is_token_word(token);
            const std::string value = "Rotated: " + token + " for the ops channel";
            whole += cover_of(secret_spans("Setting", value), 9, token.size()) == Cover::Whole;
        }
    }
    std::cout << "random base62, 20..64 characters: " << words << " of " << drawn
              << " token words, " << whole << " found whole in a sentence\n";
    EXPECT_GE(words, drawn - drawn / 500);
    EXPECT_GE(whole, drawn - drawn / 500);
}

// Each family of tokens, drawn thousands of times and written where a token stands in a text (the
// whole value, a word of a sentence, a line of an environment file, a member of a logged answer),
// is found whole: every character of it hidden. The table of found, partly found and missed is
// printed.
TEST(SecretSetting, EveryTokenFamilyFoundWhole) {
    const struct {
        const char* before;
        const char* after;
    } places[] = {{"", ""},
                  {"Rotated: ", " for the ops channel"},
                  {"REGION=westeurope\nORDERS_REF=", "\nRETRIES=3"},
                  {R"({"error": {"detail": ")", R"(", "code": 401}})"}};
    unsigned seed = 60013;
    std::string table;
    for (const auto& family : testing::kTokenFamilies) {
        std::mt19937 random(seed++);
        int counts[3] = {};
        std::string examples;
        for (int i = 0; i < 3000; ++i) {
            const std::string token = family.draw(random);
            const auto& place = places[static_cast<std::size_t>(i) % std::size(places)];
            const std::string value = place.before + token + place.after;
            const std::size_t at = std::string_view(place.before).size();
            const Cover cover = cover_of(secret_spans("Setting", value), at, token.size());
            ++counts[static_cast<int>(cover)];
            if (cover != Cover::Whole && examples.size() < 300) examples += "\n  " + value;
        }
        table += std::string("\n  ") + family.name + ": " + std::to_string(counts[0]) + " found, " +
                 std::to_string(counts[1]) + " partly, " + std::to_string(counts[2]) + " missed";
        // Random base64 with no "+", "/" or "=" and no mark reads as a name once in a few
        // thousand draws, as random letters and digits do; every marked token is found whole.
        EXPECT_GE(counts[0], family.marked ? 3000 : 2997)
            << family.name << " not found whole, as" << examples;
    }
    std::cout << "token families, 3000 draws each:" << table << "\n";
}

}  // namespace
}  // namespace zolm::features
