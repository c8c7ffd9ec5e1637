// The searches the secret rule's readers pass a value with, where the bytes they look for stand
// close together ("--a -b", ":::", "%%%", runs of small letters): each finds what a plain search
// or a plain reading finds, where the mark straddles the eight places tried at once, at the value's
// very end, after a run of near misses; and the secrets behind such a run are found.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "features/secrets/forms/chars.hpp"
#include "features/secrets/secret_setting.hpp"

namespace zolm::features {
namespace {

using secret_forms::bytes_between;
using secret_forms::find_text;

std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST(FindText, FindsWhereAPlainSearchFinds) {
    const struct {
        std::string text;
        std::string_view needle;
        std::size_t from;
        std::size_t where;
    } cases[] = {
        {"", "- -", 0, std::string_view::npos},
        {"- -", "- -", 0, 0},
        {"- -", "- -", 1, std::string_view::npos},
        // Near misses before the mark, at every place of the eight tried at once.
        {"--a -b --c -d - -e", "- -", 0, 14},
        {repeated("-", 40) + " -", "- -", 0, 39},
        {repeated("-", 7) + "- -", "- -", 0, 7},
        {repeated(" -", 20), "- -", 0, 1},
        {repeated(":", 15) + "://", "://", 0, 15},
        {repeated(":", 16) + "//", "://", 0, 15},
        {repeated(":/", 9) + "/", "://", 0, 16},
        // The first and last bytes right, the middle wrong ("-----xegin ").
        {repeated("-----xegin ", 3) + "-----begin ", "-----begin ", 0, 33},
        {"-----begin -----begin ", "-----begin ", 1, 11},
        // Up to the text's last byte, with fewer than eight places left.
        {repeated("k", 30) + "kin", "kind", 0, std::string_view::npos},
        {repeated("k", 30) + "kind", "kind", 0, 30},
        {repeated("x", 100) + "kind" + repeated("x", 100), "kind", 50, 100},
        {repeated("x", 100) + "kind", "kind", 101, std::string_view::npos},
        {"kind", "kind", 5, std::string_view::npos},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find_text(c.text, c.needle, c.from), c.where) << c.text << " / " << c.needle;
        EXPECT_EQ(find_text(c.text, c.needle, c.from),
                  std::string_view(c.text).find(c.needle, c.from))
            << c.text << " / " << c.needle;
    }
}

TEST(BytesBetween, MarksEachByteOfTheRangeWhereverItStands) {
    const std::pair<char, char> ranges[] = {{'\0', ' '}, {'\t', '\f'}, {'-', '9'},      {'A', 'Z'},
                                            {'a', 'z'},  {'_', '_'},   {'\x7F', '\x7F'}};
    for (const auto& [first, last] : ranges) {
        for (int byte = 0; byte < 256; ++byte) {
            // The byte at each of the eight places, its neighbours each one past it, below or
            // above.
            for (std::size_t place = 0; place < 8; ++place) {
                std::string text(8, static_cast<char>(byte ^ 1));
                text[place] = static_cast<char>(byte);
                std::uint64_t expected = 0;
                for (std::size_t i = 0; i < 8; ++i) {
                    const auto c = static_cast<unsigned char>(text[i]);
                    if (c >= static_cast<unsigned char>(first) &&
                        c <= static_cast<unsigned char>(last))
                        expected |= std::uint64_t{0x80} << (8 * i);
                }
                EXPECT_EQ(bytes_between(text, 0, first, last), expected)
                    << int(first) << ".." << int(last) << " byte " << byte << " at " << place;
            }
        }
    }
}

TEST(SecretMarksSearch, SecretsBehindRunsOfTheirMarksAreFound) {
    const std::string key =
        "-----BEGIN RSA PRIVATE KEY-----\nMIIEow\n-----END RSA PRIVATE KEY-----";
    // Each value holds one secret at most, found where it stands.
    const struct {
        std::string value;
        std::string secret;
    } cases[] = {
        // A key's armour after dashes and near misses.
        {repeated("--a -b ", 30) + "\n" + key, key},
        {repeated("-", 61) + "\n" + key, key},
        // A flag's list item after flags with dashes close together.
        {"args:\n  - --verbose\n  - --db-password\n  - Qw8rT5yU", "Qw8rT5yU"},
        {repeated("-", 30) + "\n- --db-password\n- Qw8rT5yU", "Qw8rT5yU"},
        // An address's password after runs of ":".
        {repeated(":", 33) + " https://app:Zx9wQ2vB@db.contoso.com/x", "Zx9wQ2vB"},
        {repeated(":", 17) + " https://h/?x=1 https://app:Zx9wQ2vB@db.contoso.com/x", "Zx9wQ2vB"},
        // A pair after joiners that follow no name, and after blanks and quotes that do.
        {repeated(":", 20) + " password=Zx9wQ2vB", "Zx9wQ2vB"},
        {"{\"password\" : \"Zx9wQ2vB\"}", "Zx9wQ2vB"},
        {"password\t= Zx9wQ2vB", "Zx9wQ2vB"},
        // A percent escape after a run of "%" that hold none, the value decoded.
        {repeated("%", 25) + " a%3Dpassword%3DZx9wQ2vB", "Zx9wQ2vB"},
        {repeated("%", 24) + "%41pi_key=Zx9wQ2vB", "Zx9wQ2vB"},
        {repeated("%", 25), ""},
        // A line of a name and a value after lines whose blanks follow no name or a name that is
        // not the line's first word, parted by blanks of each kind.
        {repeated("a: b: ", 9) + "\npassword Rt6$yUi2Op", "Rt6$yUi2Op"},
        {repeated("x=a b ", 9) + "\n  requirepass\tRt6$yUi2Op", "Rt6$yUi2Op"},
        {repeated("\n  ", 9) + "password\vRt6$yUi2Op", "Rt6$yUi2Op"},
        {repeated("a:\r", 9) + "password\fRt6$yUi2Op", "Rt6$yUi2Op"},
        {"password\xC2\xA0Rt6$yUi2Op", "Rt6$yUi2Op"},
        {repeated("word ", 9) + "\npassword\xE2\x80\x83Rt6$yUi2Op", "Rt6$yUi2Op"},
        {repeated("x/ ", 9) + "\npassword Rt6$yUi2Op", "Rt6$yUi2Op"},
        {"x password Rt6$yUi2Op", ""},
        // A command line's flag after white space of each kind, at the value's start, after
        // dashes inside words.
        {"--password Qw8rT5yU", "Qw8rT5yU"},
        {repeated("a-b ", 9) + "\t--password Qw8rT5yU", "Qw8rT5yU"},
        {repeated("a--", 9) + "\n--password Qw8rT5yU", "Qw8rT5yU"},
        {"x\xC2\xA0--password Qw8rT5yU", "Qw8rT5yU"},
        // A name run together in small letters, a secret word at its end or inside an ordinary
        // one.
        {"dbpassword=Zx9wQ2vB", "Zx9wQ2vB"},
        {"monkeymonkey=Zx9wQ2vB", ""},
    };
    for (const auto& c : cases) {
        Spans secrets;
        if (const std::size_t at = c.value.find(c.secret); !c.secret.empty())
            secrets.emplace_back(at, at + c.secret.size());
        EXPECT_EQ(secret_spans("Setting", c.value), secrets) << c.value;
    }
}

// A line of a name and a value and a command line's flag, each at every place of the eight looked
// at once, after a near miss.
TEST(SecretMarksSearch, SecretsAtEachPlaceOfTheEightAreFound) {
    const std::string_view secret = "Rt6$yUi2Op";
    for (std::size_t shift = 0; shift < 8; ++shift) {
        const std::string pad(shift, 'x');
        for (const std::string& value :
             {"a: " + pad + "\npassword Rt6$yUi2Op", pad + " x-y\n\tpassword Rt6$yUi2Op",
              pad + "\n\tpassword Rt6$yUi2Op", "x:" + pad + " --password Rt6$yUi2Op",
              pad + "-a --token Rt6$yUi2Op"}) {
            const std::size_t at = value.find(secret);
            EXPECT_EQ(secret_spans("Setting", value), (Spans{{at, at + secret.size()}})) << value;
        }
    }
}

}  // namespace
}  // namespace zolm::features
