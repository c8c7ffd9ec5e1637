#pragma once
// The marks that services put on the tokens they issue, in one table of the issuers' formats: a
// run of token characters where a word of it starts with one (or holds it where the issuer puts
// it: Entra ID's client secrets, Mailchimp's keys, Terraform's tokens) is a token whole, whatever
// its body reads as (`find_long_token`).

#include <cstddef>
#include <string_view>

namespace zolm::features::secret_forms {

// The size of the token that its issuer marked at the start of the text (a run of token characters
// from where a word of it starts, to the run's end); 0 where none starts there. A row of the table
// is an issuer's format: what stands before the mark where the mark is not first (its alphabet and
// length), the mark, and the body's pieces, each an alphabet and a length or a range of lengths,
// after a text that parts it from the one before ("PMAK-<24 hex>-<34 hex>"). The body ends the
// token's word: a letter, a digit, "-" or "_" after it is more than the issuer writes. A mark that
// could stand in an ordinary word ("API-", "key-", "pat.", "A3-") is followed by a body of its
// exact alphabet and length or range of lengths, and, where the issuer's bodies always hold one, a
// digit. A key's body of 16 characters or more is read one character shorter or longer than its
// issuer's length too: the mark says whose it is. The token runs to the run's end, but for the "."
// that ends a sentence after it. The issuers:
// - AWS access key ids ("AKIA", "ASIA", "ABIA", "ACCA", "A3T"), GitHub ("ghp_", "github_pat_"...),
//   GitLab ("glpat-", "glptt-", "glrt-"...), Slack ("xoxb-", "xoxe.xoxb-", "xoxo-", "xapp-"...),
//   SendGrid, Google's API keys, Stripe ("sk_live_", "rk_test_", "whsec_"...), Square, Hugging
//   Face, npm, PyPI, RubyGems, DigitalOcean, Shopify, Postman, Pulumi, Sentry, PlanetScale,
//   Shippo, Brevo, Flutterwave (secret and encryption keys), Octopus Deploy, Scalingo, Duffel,
//   Adobe, Cloudflare's origin CA keys, HashiCorp Vault, Harness, 1Password's secret keys and
//   service account tokens, Mailgun, HubSpot ("pat-na1-<guid>"), Plaid ("access-sandbox-<guid>"),
//   42 ("s-s4t2ud-"), SettleMint ("sm_pat_", "sm_aat_", "sm_sat_"), Authress ("sc_...acc_..."),
//   Atlassian ("ATATT3...=<checksum>");
// - marks that stand inside the token: Entra ID's client secrets ("Q~" after three or four letters
//   and digits), Mailchimp's keys ("<32 hex>-us<N>"), Terraform Cloud's tokens
//   ("<14>.atlasv1.<60 or more>").
std::size_t marked_token_size(std::string_view text);

// Where the token that its issuer marked at the start of the text ends by the issuer's format
// alone, read past the end of its run of token characters: an issuer may write a "=" inside its
// token, where a "=" elsewhere parts two runs (Atlassian's checksum, "ATATT3...=9D4156DA"); 0
// where no mark starts the text, or where no token that may hold a "=" does (a token that holds
// none ends before the first "=" anyway). Only marks that stand first are read; a mark has two
// bytes or more and holds no "=", so that a run of one character before a "=" starts no token.
std::size_t marked_format_end(std::string_view text);

// Whether the text, all of it, is the start of a token that its issuer marks first, cut short
// before its body is whole (a text cut at a limit ending in "ghp_A1b2C3"): the mark whole, then
// characters of the body's alphabets, one or more, a digit among them where the issuer's bodies
// always hold one ("key-value" cut at "key-va" is none).
bool is_marked_token_cut_short(std::string_view text);

}  // namespace zolm::features::secret_forms
