// The rules on an entry, a name over a value, are one table that every reader asks: a rule hides a
// value under a name that passes it and shows the same value under a plain name, whatever the
// syntax the entry is written in.

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../../support/secret_texts.hpp"
#include "features/secrets/forms/secret_rules.hpp"
#include "features/secrets/secret_setting.hpp"

namespace zolm::features {
namespace {

using secret_forms::EntryValue;
using secret_forms::judge_entry;
using secret_forms::Stands;
using secret_forms::ValueName;
using testing::secret_texts;

// Every row says what it is for people, once, and reads where some entry stands.
TEST(SecretRules, EachRowSaysWhatItDecidesAndWhereItReads) {
    std::set<std::string_view> phrases;
    for (const auto& rule : secret_forms::secret_rules()) {
        EXPECT_FALSE(rule.says.empty());
        EXPECT_TRUE(phrases.insert(rule.says).second) << rule.says;
        EXPECT_NE(rule.where, 0) << rule.says;
    }
}

// The syntaxes an entry is written in, each a template of a name ("{N}") over a value ("{V}").
struct Syntax {
    std::string_view called;
    std::string_view form;
};
constexpr Syntax kSetting{"setting", "{V}"};
constexpr Syntax kJson{"JSON", R"({"{N}": "{V}"})"};
constexpr Syntax kXml{"XML", "<{N}>{V}</{N}>"};
constexpr Syntax kYaml{"YAML", "region: westeurope\n{N}: {V}\n"};
constexpr Syntax kPairs{"pairs", "Server=db;{N}={V};Encrypt=yes"};

std::string written(std::string_view form, std::string_view name, std::string_view value) {
    std::string text(form);
    for (const auto& [mark, by] : {std::pair{std::string_view("{N}"), name}, {"{V}", value}}) {
        for (std::size_t at = text.find(mark); at != std::string::npos;
             at = text.find(mark, at + by.size()))
            text.replace(at, mark.size(), by);
    }
    return text;
}

// The setting's name over a text written in a syntax: the setting's own for the setting alone.
std::vector<std::string> found(const Syntax& syntax, std::string_view name,
                               std::string_view value) {
    const std::string text = written(syntax.form, name, value);
    return syntax.called == kSetting.called ? secret_texts(name, text)
                                            : secret_texts("Setting", text);
}

// A value's own name, the setting's or one inside its value, in every syntax: each rule hides the
// value under a name that passes it, and the same value shows under a name that does not.
TEST(SecretRules, OwnNameRulesHoldInEverySyntax) {
    const struct {
        std::string_view rule;
        std::string_view secret_name;
        std::string_view plain_name;
        std::string_view value;
    } cases[] = {
        {"a value under a secret name", "DbPassword", "Region", "Winter2024"},
        {"a value of the kind the name's last words say", "AUTH_PASSWORD", "AUTH_USER", "admin"},
        {"a key in hex standing whole", "partner", "commitId", "ec37be49d87054e067bef509b272a3bf"},
        {"an app id's key under an app id's name", "OPENWEATHER_APPID", "Region",
         "DEMO12-3456789ABC"},
    };
    for (const auto& c : cases) {
        for (const Syntax& syntax : {kSetting, kJson, kXml, kYaml, kPairs}) {
            EXPECT_EQ(found(syntax, c.secret_name, c.value),
                      std::vector<std::string>{std::string(c.value)})
                << c.rule << " in " << syntax.called;
            EXPECT_EQ(found(syntax, c.plain_name, c.value), std::vector<std::string>{})
                << c.rule << " in " << syntax.called;
        }
    }
}

// A sibling that names the value: the value hidden under a secret name, the name shown; under a
// plain name both shown.
TEST(SecretRules, ValuesThatASiblingNamesInEverySyntax) {
    constexpr std::string_view kValue = "Winter2024";
    const std::string_view forms[] = {
        R"([{"name": "{N}", "value": "{V}"}])",
        R"([{"ParameterKey": "{N}", "ParameterValue": "{V}"}])",
        R"({"variable": "{N}", "value": "{V}"})",
        R"(<add key="{N}" value="{V}"/>)",
        R"(<Parameter Name="{N}" DefaultValue="{V}"/>)",
        "<property><name>{N}</name><value>{V}</value></property>",
        "<dict><key>{N}</key><string>{V}</string></dict>",
        "env:\n  - name: {N}\n    value: {V}\n",
    };
    for (const std::string_view form : forms) {
        EXPECT_EQ(secret_texts("Setting", written(form, "DbPassword", kValue)),
                  std::vector<std::string>{std::string(kValue)})
            << form;
        EXPECT_EQ(secret_texts("Setting", written(form, "Region", kValue)),
                  std::vector<std::string>{})
            << form;
    }
}

// A text under a setting's plain name, and the secrets found in it.
struct Found {
    std::string_view text;
    std::vector<std::string> secrets;
};

void expect_found(std::span<const Found> cases) {
    for (const Found& c : cases)
        EXPECT_EQ(secret_texts("Setting", c.text), c.secrets) << c.text;
}

// A parent's name decides for what it holds: the entries of a parent named for secrets, but an
// entry whose own name says it holds something plain; a key under "key" alone, by what its parent
// says it is for or by its make.
TEST(SecretRules, ParentRulesHoldInEverySyntax) {
    const Found cases[] = {
        {"[secrets]\npartner = Winter2024\n", {"Winter2024"}},
        {"[app]\npartner = Winter2024\n", {}},
        {"[secrets]\nusername = app\n", {}},
        {"<secrets><partner>Winter2024</partner><user>app</user></secrets>", {"Winter2024"}},
        {"<app><partner>Winter2024</partner></app>", {}},
        {"apiKeys:\n  primary: Winter2024\n  keyId: k1\n", {"Winter2024"}},
        {"app:\n  primary: Winter2024\n", {}},
        {"passwords:\n  - Winter2024\n", {"Winter2024"}},
        {"[Jwt]\nKey = orders\n", {"orders"}},
        {"[Ticket]\nKey = OPS-1234\n", {}},
        {R"({"Jwt": {"Key": "orders", "Issuer": "contoso"}})", {"orders"}},
        {R"({"ticket": {"key": "OPS-1234"}})", {}},
        {"<Jwt><Key>orders</Key></Jwt>", {"orders"}},
        {"<Ticket><Key>OPS-1234</Key></Ticket>", {}},
        {"Jwt:\n  Key: orders\n  Issuer: contoso\n", {"orders"}},
        {"selector:\n  key: app\n", {}},
    };
    expect_found(cases);
}

// A command line's flags: a secret name's value, a flag that passes a secret under a name of its
// own, a credential option's password; a plain flag's value shows.
TEST(SecretRules, FlagRules) {
    const Found cases[] = {
        {"app --db-password Winter2024 --region westeurope", {"Winter2024"}},
        {"app --region Winter2024", {}},
        {"erl -setcookie Winter2024 -noshell", {"Winter2024"}},
        {"curl -u app:Winter2024 https://api.contoso.com", {"Winter2024"}},
        {"app --db-password ${DB_PASSWORD}", {}},
    };
    expect_found(cases);
}

// A decoded value and its spelling are judged both: a secret reading of either wins.
TEST(SecretRules, ASecretReadingOfEitherSpellingWins) {
    const ValueName password("DbPassword");
    EXPECT_TRUE(judge_entry(password, Stands::JudgedSecret, EntryValue{"", "P&amp;ss"}));
    EXPECT_TRUE(judge_entry(password, Stands::JudgedSecret, EntryValue{"P&ss", ""}));
    EXPECT_FALSE(judge_entry(password, Stands::JudgedSecret, EntryValue{"", "  "}));
    const ValueName key("key");
    EXPECT_TRUE(judge_entry(key, Stands::Own, EntryValue{"region", "Kq7=Lm2Px9Wd"}));
    EXPECT_FALSE(judge_entry(key, Stands::Own, EntryValue{"region", "region"}));
}

// A rule's plain exception belongs to its row: under a setting's secret name a value of the kind
// its last words say shows, but a key in hex standing whole under the same name hides by the hex
// rule.
TEST(SecretRules, APlainExceptionBelongsToItsRowOnly) {
    EXPECT_EQ(secret_texts("PrimaryKey", "OrderId"), std::vector<std::string>{});
    EXPECT_EQ(secret_texts("PrimaryKey", "ec37be49d87054e067bef509b272a3bf"),
              std::vector<std::string>{"ec37be49d87054e067bef509b272a3bf"});
    const auto verdict = judge_entry(ValueName("Partner"), Stands::Setting,
                                     std::string_view("'ec37be49d87054e067bef509b272a3bf'"));
    ASSERT_TRUE(verdict);
    EXPECT_EQ(verdict.secret, "ec37be49d87054e067bef509b272a3bf");
}

}  // namespace
}  // namespace zolm::features
