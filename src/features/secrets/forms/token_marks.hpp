#pragma once
// The marks that services put on the tokens they issue, in one table: a run of token characters
// that starts with one (or, for Entra ID's client secrets, holds it where they do) is a token whole
// (`find_long_token`).

#include <cstddef>
#include <string_view>

namespace zolm::features::secret_forms {

// The size of the token that its issuer marked at the start of the text (a run of token characters
// from where a word of it starts, to the run's end), long enough to be one; 0 where none starts
// there. The token runs to the run's end, but for the "." that ends a sentence after a token whose
// characters hold none at its end: all but Entra ID's client secrets.
// - a mark first and as many characters after it as the issuer's tokens have at the least: GitHub's
//   "ghp_", "gho_", "ghu_", "ghs_", "ghr_" and "github_pat_", GitLab's "glpat-", Slack's "xoxa-",
//   "xoxb-", "xoxp-" and "xoxr-", SendGrid's "SG.", Google's "AIza", Stripe's "sk_live_" and
//   "rk_live_", Hugging Face's "hf_", AWS access key ids' "AKIA", npm's "npm_", PyPI's "pypi-";
// - Entra ID's client secrets: "Q~" after three or four letters and digits, then 30 characters or
//   more ("abc8Q~...").
std::size_t marked_token_size(std::string_view text);

}  // namespace zolm::features::secret_forms
