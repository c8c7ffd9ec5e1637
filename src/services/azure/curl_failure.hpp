#pragma once
// What a curl exit code means for a request: why no answer came, or, when the status came, why
// the body that arrived is only part of the answer.

#include <string>

namespace zolm::azure {

// "curl exit code {n}: {a plain reading}" for the codes a failed request ends with ("curl exit
// code 7: could not connect to the server", "curl exit code 18: the connection closed before the
// whole body came"), "curl exit code {n}" for any other; -1, curl ended by a signal, reads as
// such. Never the address, which may carry a signature.
std::string curl_failure_text(int exit_code);

}  // namespace zolm::azure
