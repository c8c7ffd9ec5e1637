#pragma once
// An address the request tester or the trigger panel sends to, read once, after the trim the
// request tester makes, as the sending curl reads it (azure::read_curl_address): what the activity
// log keeps of it, what the panels show of it and the secrets a server may echo of it all come
// from that one reading.

#include <string>
#include <string_view>
#include <vector>

namespace zolm::features {

// What stands for an address that is not sent or that curl cannot read, in the log and the
// panels: such an address is never shown, since any part of it may be user information.
inline constexpr std::string_view kUnreadableAddress = "<not a readable http(s) address>";

struct RequestAddress {
    // For the activity log: the scheme, host, port and path, as curl puts them back together.
    std::string logged;
    // For the panels: the logged address with "••••••••@" where it has user information, then its
    // query and fragment with the values of their secret parameters masked.
    std::string shown;
    // What a server may echo of the address: its user and password (as written and
    // percent-decoded) and the Basic credentials curl sends for them ("user:" where it has no
    // password); the values of its "code", "sig" and "subscription-key" parameters (any letter
    // case, the name percent-encoded or not; in the query or the fragment); the same of every
    // address that a parameter holds, as written or percent-encoded, with that parameter's whole
    // value. Parameter values come as written, percent-decoded and form-decoded ("+" as a blank).
    // In no order, and some may repeat.
    std::vector<std::string> secrets;
};

// Where an "@" after the host may end a password that curl reads as a port and a path, query or
// fragment ("ops:/pa?ss@host", "ops:4711/pass@host": a host not in brackets, an empty port and
// any "@" further on, or a port and an "@" before the query), the log keeps only the scheme, host
// and port, the panels show the rest as kSecretMask, and what stands between the host and that
// "@" is a secret too.
//
// The address after the request tester's trim. Empty, it is logged and shown as empty; one that
// is not sent (not http:// or https://, a control character) or that curl cannot read is logged
// and shown as kUnreadableAddress and has no secrets, since nothing of it goes out. Linear in the
// address's length.
RequestAddress read_request_address(std::string_view url);

}  // namespace zolm::features
