/*
 * Turns a curl exit code into one line of text by scanning a fixed table, with separate wording
 * for negative codes and a bare number for codes the table lacks. It keeps no state, and its text
 * is built from the code alone.
 */
#include "services/azure/curl_failure.hpp"

#include <string_view>

#include <fmt/format.h>

namespace zolm::azure {

namespace {

struct Reading {
    int exit_code;
    std::string_view text;
};

// The codes curl ends with when no answer comes, or when a transfer breaks off once the answer
// has begun.
constexpr Reading kReadings[] = {
    {6, "could not resolve the host"},
    {7, "could not connect to the server"},
    {8, "the server's reply could not be read"},
    {16, "the HTTP/2 connection failed"},
    {18, "the connection closed before the whole body came"},
    {23, "the body could not be written out"},
    {27, "curl ran out of memory"},
    {28, "the time limit passed before the whole answer came"},
    {35, "the TLS handshake failed"},
    {52, "the server closed the connection without answering"},
    {56, "the connection failed before the whole answer came"},
    {60, "the server's certificate could not be verified"},
    {61, "the body's transfer encoding could not be decoded"},
    {63, "the body is larger than curl may read"},
    {92, "the HTTP/2 stream was reset before the whole answer came"},
    {95, "the HTTP/3 connection failed"},
};

}  // namespace

std::string curl_failure_text(int exit_code) {
    // Every negative value ends here, not only -1, so the lines below never print a negative
    // number as a curl code.
    if (exit_code < 0) return "curl was ended by a signal before the whole answer came";
    for (const auto& [code, text] : kReadings) {
        if (code == exit_code) return fmt::format("curl exit code {}: {}", code, text);
    }
    // Zero has no entry either and would read "curl exit code 0", not as success, so callers
    // should check for failure first.
    return fmt::format("curl exit code {}", exit_code);
}

}  // namespace zolm::azure
