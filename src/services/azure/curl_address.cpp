/*
 * Screens an address before sending and splits it into parts with libcurl's URL parser. The
 * screening is a plain byte check that never parses, while the reading loads one parser handle,
 * copies out each part, then strips that same handle down to scheme, host and port to obtain the
 * origin. Because of this reuse, every part has to be read before the stripping starts.
 */
#include "services/azure/curl_address.hpp"

#include <curl/curl.h>

#include <memory>

#include "services/http_client.hpp"

namespace zolm::azure {

namespace {

struct UrlHandleFree {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleFree>;

struct CurlTextFree {
    void operator()(char* text) const { curl_free(text); }
};

// One part of the address; none when the address has none.
std::optional<std::string> url_part(CURLU* handle, CURLUPart part) {
    char* raw = nullptr;
    // Any error code counts as an absent part, so callers see no difference between a missing part
    // and one that libcurl failed to extract.
    if (curl_url_get(handle, part, &raw, 0) != CURLUE_OK || raw == nullptr) return std::nullopt;
    // Takes ownership before the copy, so the buffer goes back to curl_free even if building the
    // string throws.
    const std::unique_ptr<char, CurlTextFree> owned(raw);
    return std::string(raw);
}

}  // namespace

bool is_sendable_url(std::string_view url) {
    if (!services::has_http_scheme(url)) return false;
    for (const char c : url) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and fail the test
        // below; as unsigned it is 195 and passes.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

std::optional<CurlAddress> read_curl_address(std::string_view url) {
    // The parser reads a C string: a NUL byte would end the address early.
    if (url.find('\0') != std::string_view::npos) return std::nullopt;
    const UrlHandle handle(curl_url());
    if (!handle) return std::nullopt;
    // As libcurl reads the address of every transfer it is given.
    if (curl_url_set(handle.get(), CURLUPART_URL, std::string(url).c_str(),
                     CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return std::nullopt;
    }
    CurlAddress address;
    const auto user = url_part(handle.get(), CURLUPART_USER);
    const auto password = url_part(handle.get(), CURLUPART_PASSWORD);
    const auto options = url_part(handle.get(), CURLUPART_OPTIONS);
    // Tests presence, not content: a user that is there but empty still counts, which the empty
    // strings stored below could not show.
    address.has_user_info = user || password || options;
    address.user = user.value_or("");
    address.password = password.value_or("");
    address.query = url_part(handle.get(), CURLUPART_QUERY);
    address.fragment = url_part(handle.get(), CURLUPART_FRAGMENT);
    address.path = url_part(handle.get(), CURLUPART_PATH).value_or("/");
    address.host = url_part(handle.get(), CURLUPART_HOST).value_or("");
    for (const CURLUPart part : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS,
                                 CURLUPART_PATH, CURLUPART_QUERY, CURLUPART_FRAGMENT}) {
        curl_url_set(handle.get(), part, nullptr, 0);
    }
    // Without a path curl writes "/" after the port.
    auto origin = url_part(handle.get(), CURLUPART_URL);
    if (!origin) return std::nullopt;
    if (origin->ends_with('/')) origin->pop_back();
    address.origin = std::move(*origin);
    return address;
}

}  // namespace zolm::azure
