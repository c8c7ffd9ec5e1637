#pragma once
// The pure parts of the request tester and the trigger panel: the request as curl will send it,
// its preview, the status pill, the shown body, header edits, and what of an address may be
// written to the activity log.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "services/azure/curl_post.hpp"

namespace zolm::features {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The request the Send button starts: the URL trimmed ("URL is empty" when nothing is left), the
// method trimmed and upper-cased, headers with a blank name left out and the others trimmed, and
// the body (with "Content-Type: application/json" unless a Content-Type is given) only when it is
// not blank and the method is neither GET nor HEAD.
Result<azure::CurlRequest> api_test_request(std::string_view method, std::string_view url,
                                            const HeaderList& headers, std::string_view body);

// True for a header whose value is a credential (Authorization, a function or subscription key,
// a cookie, a token, a signature...).
bool is_secret_header(std::string_view name);

// The request as a curl command line, one option per line, for the user to read. Values of
// secret headers and the address's signature and key (mask_url_secrets) are masked; the body is
// left out.
std::string curl_preview_text(std::string_view method, std::string_view url,
                              const HeaderList& headers);

// The names, as typed, of headers with a name and a blank value.
std::vector<std::string> empty_value_header_names(const HeaderList& headers);

// "trigger-status ok" for 2xx, "trigger-status error" for 0 (no answer), else "trigger-status warn".
std::string status_pill_class(std::uint16_t status);

// The document with two-space indentation and object members in key order; none when the text
// is not one JSON document.
std::optional<std::string> pretty_json_text(std::string_view text);

// A response body as shown and copied: its pretty form when it is JSON, else as received.
std::string shown_body(const azure::CurlResponse& response);

// The file name without ".json" (lower case, exactly); none for any other name.
std::optional<std::string> json_file_stem(std::string_view file_name);

// Gives the first header named `name` (ASCII case ignored) the value; appends it when none is.
void set_header(HeaderList& headers, std::string_view name, std::string_view value);

// The API Management service named by a gateway address ("https://{name}.azure-api.net/...").
std::optional<std::string> apim_name_from_url(std::string_view url);

// An address of at most 80 characters as it is; a longer one as its first 40, "..." and its last
// 30 characters.
std::string shorten_callback_url(std::string_view url);

// The address as the panels show it: the values of its "sig" and "code" query parameters (a
// callback's signature, a function key) replaced by kSecretMask; the request still sends them.
std::string mask_url_secrets(std::string_view url);

// The address as the activity log may hold it: without user name and password, query and
// fragment, where callback and function addresses carry their signatures and keys.
std::string url_for_log(std::string_view url);

}  // namespace zolm::features
