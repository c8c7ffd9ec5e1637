#include "features/secrets/forms/token_marks.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "features/secrets/forms/byte_index.hpp"
#include "features/secrets/forms/chars.hpp"

namespace zolm::features::secret_forms {

namespace {

// The kinds of characters an issuer's alphabet is made of, a bit each; a character may be of more
// than one ("a" is a small letter and a hex digit, "2" a digit and one of base32's).
using Alphabet = std::uint16_t;
constexpr Alphabet kCapitals = 1 << 0;
constexpr Alphabet kSmalls = 1 << 1;
constexpr Alphabet kDigits = 1 << 2;
constexpr Alphabet kHexSmalls = 1 << 3;     // "a" to "f"
constexpr Alphabet kHexCapitals = 1 << 4;   // "A" to "F"
constexpr Alphabet kBase32Digits = 1 << 5;  // "2" to "7"
constexpr Alphabet kDash = 1 << 6;
constexpr Alphabet kUnderscore = 1 << 7;
constexpr Alphabet kDot = 1 << 8;
constexpr Alphabet kTilde = 1 << 9;
constexpr Alphabet kPlus = 1 << 10;
constexpr Alphabet kSlash = 1 << 11;
constexpr Alphabet kEquals = 1 << 12;

// The alphabets the issuers write their tokens in.
constexpr Alphabet kAlnum = kCapitals | kSmalls | kDigits;
constexpr Alphabet kBase64Url = kAlnum | kDash | kUnderscore;
constexpr Alphabet kBase64 = kAlnum | kPlus | kSlash | kEquals;
constexpr Alphabet kHex = kDigits | kHexSmalls | kHexCapitals;
constexpr Alphabet kSmallHex = kDigits | kHexSmalls;
constexpr Alphabet kSmallAlnum = kSmalls | kDigits;
constexpr Alphabet kBase32 = kCapitals | kBase32Digits;
constexpr Alphabet kCapitalsAndDigits = kCapitals | kDigits;

// The kinds each byte is of.
constexpr auto kKindsOfByte = [] {
    std::array<Alphabet, 256> kinds{};
    for (std::size_t c = 'A'; c <= 'Z'; ++c) {
        kinds[c] = kCapitals | (c <= 'F' ? kHexCapitals : 0);
        kinds[c - 'A' + 'a'] = kSmalls | (c <= 'F' ? kHexSmalls : 0);
    }
    for (std::size_t c = '0'; c <= '9'; ++c)
        kinds[c] = kDigits | (c >= '2' && c <= '7' ? kBase32Digits : 0);
    kinds['-'] = kDash;
    kinds['_'] = kUnderscore;
    kinds['.'] = kDot;
    kinds['~'] = kTilde;
    kinds['+'] = kPlus;
    kinds['/'] = kSlash;
    kinds['='] = kEquals;
    return kinds;
}();

bool is_of(Alphabet alphabet, char c) {
    return (kKindsOfByte[static_cast<unsigned char>(c)] & alphabet) != 0;
}

constexpr std::uint16_t kUnbounded = std::numeric_limits<std::uint16_t>::max();

// A piece of a token: a text that parts it from the piece before (none where nothing does), then
// characters of an alphabet, as many as the issuer writes. An optional piece may be left out, and
// the token then ends before it. A piece with neither a text nor characters is no piece.
struct Piece {
    std::string_view before;
    Alphabet alphabet = 0;
    std::uint16_t fewest = 0;
    std::uint16_t most = 0;
    bool optional = false;
};

constexpr Piece exactly(Alphabet alphabet, std::uint16_t count, std::string_view before = {}) {
    return {before, alphabet, count, count};
}
constexpr Piece between(Alphabet alphabet, std::uint16_t fewest, std::uint16_t most,
                        std::string_view before = {}) {
    return {before, alphabet, fewest, most};
}
constexpr Piece at_least(Alphabet alphabet, std::uint16_t fewest) {
    return {{}, alphabet, fewest, kUnbounded};
}
constexpr Piece optional_text(std::string_view text) {
    return {text, 0, 0, 0, true};
}

// An issuer's format: what stands before the mark where the mark is not first, the mark, the
// body's pieces, and whether the body holds a digit in every token the issuer writes.
struct IssuerFormat {
    Piece lead;
    std::string_view mark;
    std::array<Piece, 6> body;
    bool digit = false;
};

constexpr IssuerFormat marked(std::string_view mark, Piece a, Piece b = {}, Piece c = {}) {
    return {{}, mark, {a, b, c}};
}
constexpr IssuerFormat marked_with_digit(std::string_view mark, Piece a) {
    return {{}, mark, {a}, true};
}
constexpr IssuerFormat marked_inside(Piece lead, std::string_view mark, Piece body) {
    return {lead, mark, {body}};
}

// A token whose body is a GUID after the mark, its groups parted by "-", where a piece may stand
// between the two (HubSpot's "pat-na1-<guid>", a region of three small letters and digits; Plaid's
// "access-sandbox-<guid>").
constexpr IssuerFormat marked_guid(std::string_view mark, Piece between_mark_and_guid = {}) {
    IssuerFormat format{{}, mark, {}};
    std::size_t n = 0;
    if (between_mark_and_guid.most > 0) format.body[n++] = between_mark_and_guid;
    format.body[n] = exactly(kHex, 8, n > 0 ? "-" : "");
    ++n;
    for (const std::uint16_t group : {4, 4, 4, 12})
        format.body[n++] = exactly(kHex, group, "-");
    return format;
}

// Authress's service client access keys: the mark, the client's id, "." and the key's id, ".acc_"
// or ".acc-" and the account's id, then "." and the private key.
constexpr IssuerFormat authress_key(std::string_view mark, std::string_view account) {
    return {{},
            mark,
            {between(kAlnum, 5, 30), between(kAlnum, 4, 6, "."),
             between(kSmallAlnum | kDash, 10, 32, account),
             between(kBase64Url | kBase64, 30, 120, ".")}};
}

constexpr IssuerFormat kIssuerFormats[] = {
    // AWS access key ids: the kind of key, then 16 of base32.
    marked("AKIA", exactly(kBase32, 16)),
    marked("ASIA", exactly(kBase32, 16)),
    marked("ABIA", exactly(kBase32, 16)),
    marked("ACCA", exactly(kBase32, 16)),
    marked("A3T", exactly(kCapitalsAndDigits, 1), exactly(kBase32, 16)),
    // GitHub: 36 of base62 after the kind ("ghp_" a personal token, "gho_" an OAuth one...).
    marked("ghp_", at_least(kAlnum, 30)),
    marked("gho_", at_least(kAlnum, 30)),
    marked("ghu_", at_least(kAlnum, 30)),
    marked("ghs_", at_least(kAlnum, 30)),
    marked("ghr_", at_least(kAlnum, 30)),
    marked("github_pat_", at_least(kAlnum | kUnderscore, 40)),
    // GitLab: 20 of base64url or more after the kind (personal, pipeline trigger, runner,
    // deploy, feed, CI/CD job, incoming mail, SCIM, feature flags client).
    marked("glpat-", at_least(kBase64Url, 20)),
    marked("glptt-", at_least(kBase64Url, 20)),
    marked("glrt-", at_least(kBase64Url, 20)),
    marked("gldt-", at_least(kBase64Url, 20)),
    marked("glft-", at_least(kBase64Url, 20)),
    marked("glcbt-", at_least(kBase64Url, 20)),
    marked("glimt-", at_least(kBase64Url, 20)),
    marked("glsoat-", at_least(kBase64Url, 20)),
    marked("glffct-", at_least(kBase64Url, 20)),
    // Slack: numbers and letters parted by "-" after the kind of token; a legacy tester token's
    // mark is also a word ("xoxo-hugs-..."), and its body starts with the team's number.
    marked("xoxa-", at_least(kAlnum | kDash, 20)),
    marked("xoxb-", at_least(kAlnum | kDash, 20)),
    marked("xoxp-", at_least(kAlnum | kDash, 20)),
    marked("xoxr-", at_least(kAlnum | kDash, 20)),
    marked("xoxs-", at_least(kAlnum | kDash, 20)),
    marked("xoxo-", between(kDigits, 6, 16), {"-", kAlnum | kDash, 20, kUnbounded}),
    marked("xoxe-", at_least(kAlnum | kDash, 20)),
    marked("xoxe.xoxp-", at_least(kAlnum | kDash, 20)),
    marked("xoxe.xoxb-", at_least(kAlnum | kDash, 20)),
    marked("xapp-", at_least(kAlnum | kDash, 20)),
    // SendGrid: a key id of 22 and a secret of 43, in base64url.
    marked("SG.", exactly(kBase64Url, 22), exactly(kBase64Url, 43, ".")),
    // Google's API keys: 35 of base64url.
    marked("AIza", exactly(kBase64Url, 35)),
    // Stripe: secret and restricted keys, live and test; webhooks' signing secrets.
    marked("sk_live_", at_least(kAlnum, 20)),
    marked("sk_test_", at_least(kAlnum, 20)),
    marked("rk_live_", at_least(kAlnum, 20)),
    marked("rk_test_", at_least(kAlnum, 20)),
    marked("whsec_", at_least(kBase64, 24)),
    // Square: access tokens of 22 and application secrets of 43, in base64url.
    marked("sq0atp-", exactly(kBase64Url, 22)),
    marked("sq0csp-", exactly(kBase64Url, 43)),
    // Hugging Face, npm, PyPI, RubyGems.
    marked("hf_", at_least(kAlnum, 30)),
    marked("npm_", at_least(kAlnum, 30)),
    marked("pypi-", at_least(kBase64Url, 50)),
    marked("rubygems_", exactly(kSmallHex, 48)),
    // DigitalOcean: personal, OAuth and refresh tokens, 64 hex digits.
    marked("dop_v1_", exactly(kSmallHex, 64)),
    marked("doo_v1_", exactly(kSmallHex, 64)),
    marked("dor_v1_", exactly(kSmallHex, 64)),
    // Shopify: admin API, custom app, partner and shared secret tokens, 32 hex digits.
    marked("shpat_", exactly(kHex, 32)),
    marked("shpca_", exactly(kHex, 32)),
    marked("shppa_", exactly(kHex, 32)),
    marked("shpss_", exactly(kHex, 32)),
    // Postman: an id of 24 hex digits and a secret of 34.
    marked("PMAK-", exactly(kHex, 24), exactly(kHex, 34, "-")),
    // Pulumi: 40 hex digits.
    marked_with_digit("pul-", exactly(kSmallHex, 40)),
    // Sentry: user tokens of 64 hex digits; organization tokens, base64 and a secret after "_".
    marked("sntryu_", exactly(kSmallHex, 64)),
    marked("sntrys_", at_least(kBase64 | kUnderscore, 40)),
    // PlanetScale: service tokens, OAuth tokens and passwords.
    marked("pscale_tkn_", at_least(kBase64Url, 32)),
    marked("pscale_oauth_", at_least(kBase64Url, 32)),
    marked("pscale_pw_", at_least(kBase64Url, 32)),
    // Shippo: 40 hex digits, live and test.
    marked("shippo_live_", exactly(kSmallHex, 40)),
    marked("shippo_test_", exactly(kSmallHex, 40)),
    // Brevo: 64 hex digits and 16 letters and digits.
    marked("xkeysib-", exactly(kSmallHex, 64), exactly(kAlnum, 16, "-")),
    // Flutterwave: secret keys, 32 hex digits, then "-X"; a test encryption key, 12 hex digits
    // after "FLWSECK_TEST", as the dashboard shows it, or after "FLWSECK_TEST-", read one digit
    // shorter or longer too, as a long key's body is: the mark alone says whose it is. The public
    // key ("FLWPUBK-...") is no secret.
    marked("FLWSECK-", exactly(kHex, 32), optional_text("-X")),
    marked("FLWSECK_TEST-", exactly(kHex, 32), optional_text("-X")),
    marked("FLWSECK_TEST-", between(kHex, 11, 13)),
    marked("FLWSECK_TEST", between(kHex, 11, 13)),
    // Octopus Deploy: capitals and digits, 24 to 32 of them (the keys its users publish by mistake
    // hold 25 to 31), a digit among them: capitals alone are a name written in capitals.
    marked_with_digit("API-", between(kCapitalsAndDigits, 24, 32)),
    // Scalingo: 48 of base64url.
    marked("tk-us-", exactly(kBase64Url, 48)),
    // Duffel: 43 of base64url, test and live.
    marked("duffel_test_", exactly(kBase64Url, 43)),
    marked("duffel_live_", exactly(kBase64Url, 43)),
    // Adobe: 32 letters and digits.
    marked_with_digit("p8e-", exactly(kAlnum, 32)),
    // Cloudflare's origin CA keys: 24 hex digits, then a key of hex digits whose length varies
    // (146 in Cloudflare's example, 142 in others).
    marked("v1.0-", exactly(kHex, 24), between(kHex, 128, 192, "-")),
    // HashiCorp Vault: service tokens of 95 characters or more, a root token's and a recovery
    // token's 24 of base62, and batch tokens, 90 of base64url or more.
    marked("hvs.", at_least(kBase64Url, 91)),
    marked("hvs.", exactly(kAlnum, 24)),
    marked("hvr.", exactly(kAlnum, 24)),
    marked("hvb.", at_least(kBase64Url, 90)),
    // Harness: personal and service account tokens, an account id, a token id and a secret; a
    // personal token as Harness's first API guide shows one has no account id.
    marked("pat.", exactly(kBase64Url, 22), exactly(kAlnum, 24, "."), exactly(kAlnum, 20, ".")),
    marked("sat.", exactly(kBase64Url, 22), exactly(kAlnum, 24, "."), exactly(kAlnum, 20, ".")),
    marked("pat.", exactly(kSmallHex, 24), exactly(kAlnum, 20, ".")),
    // 1Password's secret keys, 34 capitals and digits: "A3", an account's 6, then 26 in groups of
    // 6 and 5 parted by "-", the first two run together as 1Password's white paper writes them.
    {{},
     "A3-",
     {exactly(kCapitalsAndDigits, 6), exactly(kCapitalsAndDigits, 6, "-"),
      exactly(kCapitalsAndDigits, 5, "-"), exactly(kCapitalsAndDigits, 5, "-"),
      exactly(kCapitalsAndDigits, 5, "-"), exactly(kCapitalsAndDigits, 5, "-")}},
    {{},
     "A3-",
     {exactly(kCapitalsAndDigits, 6), exactly(kCapitalsAndDigits, 11, "-"),
      exactly(kCapitalsAndDigits, 5, "-"), exactly(kCapitalsAndDigits, 5, "-"),
      exactly(kCapitalsAndDigits, 5, "-")}},
    // 1Password's service account tokens: a JSON object in base64url, hundreds of characters.
    marked("ops_eyJ", at_least(kBase64Url, 250)),
    // Mailgun: 32 small letters and digits.
    marked_with_digit("key-", exactly(kSmallAlnum, 32)),
    // HubSpot's private app tokens: "pat-", the account's region ("na1", "eu1"), then a GUID.
    marked_guid("pat-", exactly(kSmallAlnum, 3)),
    // Plaid's access tokens: "access-", the environment, then a GUID.
    marked_guid("access-sandbox-"),
    marked_guid("access-development-"),
    marked_guid("access-production-"),
    // 42's application secrets: 64 hex digits.
    marked("s-s4t2ud-", exactly(kSmallHex, 64)),
    // SettleMint: personal, application and service access tokens, 16 letters and digits.
    marked("sm_pat_", exactly(kAlnum, 16)),
    marked("sm_aat_", exactly(kAlnum, 16)),
    marked("sm_sat_", exactly(kAlnum, 16)),
    // Authress's service client access keys (`authress_key`).
    authress_key("sc_", ".acc_"),
    authress_key("sc_", ".acc-"),
    authress_key("ext_", ".acc_"),
    authress_key("ext_", ".acc-"),
    authress_key("scauth_", ".acc_"),
    authress_key("scauth_", ".acc-"),
    authress_key("authress_", ".acc_"),
    authress_key("authress_", ".acc-"),
    // Atlassian's API tokens: base64url whose length varies, then "=" and a checksum of 8 hex
    // digits in capitals.
    marked("ATATT3", at_least(kBase64Url, 100), exactly(kDigits | kHexCapitals, 8, "=")),
    // Entra ID's client secrets: "Q~" after three or four letters and digits.
    marked_inside(between(kAlnum, 3, 4), "Q~",
                  at_least(kAlnum | kUnderscore | kDot | kTilde | kDash, 30)),
    // Mailchimp: 32 hex digits, then "-us" and the data center's number.
    marked_inside(exactly(kSmallHex, 32), "-us", between(kDigits, 1, 2)),
    // Terraform Cloud: 14 letters and digits, ".atlasv1." and 60 of base64url or more.
    marked_inside(exactly(kAlnum, 14), ".atlasv1.", at_least(kBase64Url, 60)),
};

constexpr std::size_t kFormats = std::size(kIssuerFormats);

// The table's formats by a byte of their marks.
using FormatIndex = ByteIndex<kFormats>;

// The formats whose mark is first, by the mark's first and by its second byte: a word is compared
// with the marks that start with both of its first two bytes alone, and most words with none.
constexpr FormatIndex marked_first_by_byte(std::size_t place) {
    FormatIndex formats;
    for (std::size_t k = 0; k < kFormats; ++k) {
        if (kIssuerFormats[k].lead.most == 0) formats.add(kIssuerFormats[k].mark[place], k);
    }
    return formats;
}
constexpr auto kMarkedFirstByFirstByte = marked_first_by_byte(0);
constexpr auto kMarkedFirstBySecondByte = marked_first_by_byte(1);

// Whether a format's token may hold a "=", in a piece's alphabet or before a piece.
constexpr bool may_hold_equals(const IssuerFormat& format) {
    return std::any_of(format.body.begin(), format.body.end(), [](const Piece& piece) {
        return (piece.alphabet & kEquals) != 0 || piece.before.find('=') != std::string_view::npos;
    });
}

// The bytes that the marks of tokens that may hold a "=", standing first, have first and second.
constexpr auto kHoldingEqualsMarkBytes = [] {
    std::array<std::array<bool, 256>, 2> bytes{};
    for (const IssuerFormat& format : kIssuerFormats) {
        if (format.lead.most > 0 || !may_hold_equals(format)) continue;
        bytes[0][static_cast<unsigned char>(format.mark[0])] = true;
        bytes[1][static_cast<unsigned char>(format.mark[1])] = true;
    }
    return bytes;
}();
static_assert(std::all_of(std::begin(kIssuerFormats), std::end(kIssuerFormats),
                          [](const IssuerFormat& format) {
                              return format.mark.size() >= 2 &&
                                     format.mark.find('=') == std::string_view::npos;
                          }),
              "a mark has two bytes or more, and no \"=\" (`marked_format_end`)");

// The formats whose mark stands inside the token, each looked for where it stands.
constexpr std::size_t kMarkedInside = static_cast<std::size_t>(
    std::count_if(std::begin(kIssuerFormats), std::end(kIssuerFormats),
                  [](const IssuerFormat& format) { return format.lead.most > 0; }));
constexpr auto kMarkedInsideFormats = [] {
    std::array<const IssuerFormat*, kMarkedInside> formats{};
    std::size_t n = 0;
    for (const IssuerFormat& format : kIssuerFormats) {
        if (format.lead.most > 0) formats[n++] = &format;
    }
    return formats;
}();

// Where the characters of `alphabet` that start at `at` end, `most` of them at the most.
std::size_t alphabet_end(std::string_view text, std::size_t at, Alphabet alphabet,
                         std::uint16_t most) {
    const std::size_t last = most == kUnbounded ? text.size() : std::min(text.size(), at + most);
    while (at < last && is_of(alphabet, text[at]))
        ++at;
    return at;
}

// The fewest characters of a piece that is a key's body: it is read one character shorter than
// its issuer's length too, and one longer where the issuer bounds it, since the mark says whose
// token it is ("shpat_" and 31 hex digits, a key copied without its last). A shorter piece is
// counted exactly: a region, a GUID's group, a checksum.
constexpr std::uint16_t kShortestLooseBody = 16;

// Where the token of `format` whose mark stands at `mark_at` ends; 0 where the text holds none
// there.
std::size_t format_end(std::string_view text, const IssuerFormat& format, std::size_t mark_at) {
    if (!text.substr(mark_at).starts_with(format.mark)) return 0;
    if (alphabet_end(text, 0, format.lead.alphabet, static_cast<std::uint16_t>(mark_at)) < mark_at)
        return 0;
    const std::size_t body = mark_at + format.mark.size();
    std::size_t at = body;
    Piece last;
    for (Piece piece : format.body) {
        if (piece.before.empty() && piece.most == 0) break;
        if (!text.substr(at).starts_with(piece.before)) {
            if (piece.optional) break;
            return 0;
        }
        at += piece.before.size();
        // A key's body counted by its issuer is theirs one character shorter or longer too.
        if (piece.fewest >= kShortestLooseBody) {
            --piece.fewest;
            if (piece.most != kUnbounded) ++piece.most;
        }
        const std::size_t end = alphabet_end(text, at, piece.alphabet, piece.most);
        if (end - at < piece.fewest) return 0;
        at = end;
        last = piece;
    }
    // A body of a fixed length or range ends the token's word: more of its characters make
    // another word. One that runs as long as its alphabet does ends where that ends, so that no
    // word of the run is read again from a mark before it (a run of "/sntrys_..." stays linear).
    if (last.most != kUnbounded && at < text.size() &&
        (is_token_word_char(text[at]) || is_of(last.alphabet, text[at])))
        return 0;
    if (format.digit && std::none_of(text.begin() + static_cast<std::ptrdiff_t>(body),
                                     text.begin() + static_cast<std::ptrdiff_t>(at), is_digit))
        return 0;
    return at;
}

// The size of the token from a format's end to the end of the run, less the "." that ends a
// sentence unless the body's last characters may be one.
std::size_t token_size(std::string_view text, const IssuerFormat& format, std::size_t end) {
    const bool dots = std::any_of(format.body.begin(), format.body.end(),
                                  [](const Piece& piece) { return (piece.alphabet & kDot) != 0; });
    std::size_t size = text.size();
    while (!dots && size > end && text[size - 1] == '.')
        --size;
    return size;
}

// Whether a format whose mark is first, among those whose mark may start the text, is `is_it`;
// by the issuers' index, its first and second bytes.
template <typename IsIt>
bool any_marked_first(std::string_view text, IsIt is_it) {
    if (text.size() < 2) return false;
    const auto marked_here =
        FormatIndex::both(kMarkedFirstByFirstByte[text[0]], kMarkedFirstBySecondByte[text[1]]);
    return FormatIndex::any_of(marked_here, is_it);
}

// Whether a format whose mark is first matches at the start of the text, the first in the table's
// order; `found` is called with it and where its token ends by the format.
template <typename Found>
bool marked_first(std::string_view text, Found found) {
    return any_marked_first(text, [&](std::size_t k) {
        // Most formats its first two bytes pick are let go at the rest of their mark, before
        // their body is read ("key=" for "key-").
        if (!text.starts_with(kIssuerFormats[k].mark)) return false;
        const std::size_t end = format_end(text, kIssuerFormats[k], 0);
        if (end > 0) found(kIssuerFormats[k], end);
        return end > 0;
    });
}

// Whether the text, all of it, is the start of a token of `format`, whose mark stands first, that
// the text's end cuts short: its mark whole, then its body's pieces, each of its alphabet, the
// last of them cut before it is whole or before a piece that must follow it.
bool is_cut_short(std::string_view text, const IssuerFormat& format) {
    if (format.lead.most > 0 || text.size() <= format.mark.size() || !text.starts_with(format.mark))
        return false;
    const std::size_t body = format.mark.size();
    if (format.digit &&
        std::none_of(text.begin() + static_cast<std::ptrdiff_t>(body), text.end(), is_digit))
        return false;
    std::size_t at = body;
    for (std::size_t k = 0; k < format.body.size(); ++k) {
        const Piece& piece = format.body[k];
        if (piece.before.empty() && piece.most == 0) break;
        const std::string_view rest = text.substr(at);
        if (rest.size() < piece.before.size())
            return !piece.optional && piece.before.starts_with(rest);
        if (!rest.starts_with(piece.before)) return false;
        at += piece.before.size();
        const std::size_t end = alphabet_end(text, at, piece.alphabet, piece.most);
        if (end == text.size()) {
            const bool more = k + 1 < format.body.size() && !format.body[k + 1].optional &&
                              (!format.body[k + 1].before.empty() || format.body[k + 1].most > 0);
            return end - at < piece.fewest || more;
        }
        if (end - at < piece.fewest) return false;
        at = end;
    }
    return false;
}

}  // namespace

bool is_marked_token_cut_short(std::string_view text) {
    return any_marked_first(text,
                            [&](std::size_t k) { return is_cut_short(text, kIssuerFormats[k]); });
}

std::size_t marked_token_size(std::string_view text) {
    std::size_t size = 0;
    if (marked_first(text, [&](const IssuerFormat& format, std::size_t end) {
            size = token_size(text, format, end);
        }))
        return size;
    for (const IssuerFormat* format : kMarkedInsideFormats) {
        for (std::size_t at = format->lead.fewest; at <= format->lead.most && at < text.size();
             ++at) {
            if (text[at] != format->mark.front()) continue;
            if (const std::size_t end = format_end(text, *format, at))
                return token_size(text, *format, end);
        }
    }
    return 0;
}

namespace {

// `marked_format_end` past its first look, out of line: most texts are let go at their first two
// bytes, with no registers saved for the reading.
[[gnu::noinline]] std::size_t marked_first_format_end(std::string_view text) {
    std::size_t format_end_at = 0;
    marked_first(text, [&](const IssuerFormat&, std::size_t end) { format_end_at = end; });
    return format_end_at;
}

}  // namespace

std::size_t marked_format_end(std::string_view text) {
    // A token that holds no "=" ends before the text's first "=": the text is read only where the
    // mark of one that may hold one starts it.
    if (text.size() < 2 || !kHoldingEqualsMarkBytes[0][static_cast<unsigned char>(text[0])] ||
        !kHoldingEqualsMarkBytes[1][static_cast<unsigned char>(text[1])])
        return 0;
    return marked_first_format_end(text);
}

}  // namespace zolm::features::secret_forms
