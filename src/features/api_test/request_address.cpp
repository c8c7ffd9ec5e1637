#include "features/api_test/request_address.hpp"

#include <algorithm>
#include <optional>

#include "base/secret_mask.hpp"
#include "base/text.hpp"
#include "services/azure/curl_address.hpp"
#include "services/base64.hpp"

namespace zolm::features {

namespace {

// How deep addresses inside parameters are read: an address in a parameter of an address in a
// parameter, a percent-decoding counting as a level too. Deeper than that, a value that looks like
// an address, or that holds a "%" and so may be one encoded, is a secret whole. Each level reads at
// most twice what the one above it read, so the whole reading stays within a bounded number of
// passes over the address.
constexpr int kDeepestReading = 4;

// A function key, a callback's signature, an API Management subscription key.
constexpr std::string_view kKeyParameters[] = {"code", "sig", "subscription-key"};

// In any letter case and percent-encoded, as servers read them.
bool is_key_parameter(std::string_view name) {
    if (name.size() > 3 * std::string_view("subscription-key").size()) return false;
    const std::string lower = ascii_lower(percent_decode(name));
    return std::find(std::begin(kKeyParameters), std::end(kKeyParameters), lower) !=
           std::end(kKeyParameters);
}

bool looks_like_address(std::string_view text) {
    return text.starts_with("//") || text.find("://") != std::string_view::npos;
}

// What ends a parameter: "&", ";" (which some servers take for "&"), and a "?" or "#" inside the
// query or the fragment (an address in a parameter, written as it is, brings its own).
bool ends_parameter(char c) {
    return c == '&' || c == ';' || c == '?' || c == '#';
}

class SecretReader {
  public:
    std::vector<std::string> secrets;

    void add(std::string_view value) {
        value = trim(value);
        if (!value.empty()) secrets.emplace_back(value);
    }
    // As written and percent-decoded.
    void add_decoded(std::string_view value) {
        add(value);
        if (value.find('%') != std::string_view::npos) add(percent_decode(value));
    }
    // As written, percent-decoded and form-decoded.
    void add_parameter_value(std::string_view value) {
        add_decoded(value);
        if (value.find('+') != std::string_view::npos) add(form_decode(value));
    }

    // Reads a query or a fragment parameter by parameter and adds the secrets it carries; with
    // `shown`, appends the text with the values of its secret parameters masked. True when one
    // carries a secret.
    bool read_parameters(std::string_view text, int depth, std::string* shown) {
        bool found = false;
        for (std::size_t start = 0;;) {
            auto end = start;
            while (end < text.size() && !ends_parameter(text[end]))
                ++end;
            const auto piece = text.substr(start, end - start);
            const auto eq = piece.find('=');
            const auto value = eq == std::string_view::npos ? piece : piece.substr(eq + 1);
            const bool secret =
                eq != std::string_view::npos && is_key_parameter(piece.substr(0, eq))
                    ? !value.empty()
                    : read_inner_value(value, depth);
            if (secret) add_parameter_value(value);
            found = found || secret;
            if (shown) {
                *shown += secret ? piece.substr(0, piece.size() - value.size()) : piece;
                if (secret) *shown += kSecretMask;
                if (end < text.size()) *shown += text[end];
            }
            if (end == text.size()) return found;
            start = end + 1;
        }
    }

  private:
    // Whether a parameter's value carries a secret as an address, as written or percent-decoded,
    // and adds what it carries.
    bool read_inner_value(std::string_view value, int depth) {
        if (depth >= kDeepestReading) {
            return looks_like_address(value) || value.find('%') != std::string_view::npos;
        }
        bool found = looks_like_address(value) && read_inner_address(value, depth + 1);
        if (value.find('%') != std::string_view::npos) {
            const std::string decoded = percent_decode(value);
            if (decoded != value) found = read_inner_value(decoded, depth + 1) || found;
        }
        return found;
    }

    // Adds the user information and the parameters' secrets of an address that a parameter
    // holds; true when it has any, or when curl cannot read it (what it holds is then unknown).
    bool read_inner_address(std::string_view text, int depth) {
        const auto address = azure::read_curl_address(text);
        if (!address) return true;
        bool found = false;
        if (address->has_user_info) {
            add_parameter_value(address->user);
            add_parameter_value(address->password);
            found = !address->user.empty() || !address->password.empty();
        }
        if (address->query) found = read_parameters(*address->query, depth, nullptr) || found;
        if (address->fragment) {
            found = read_parameters(*address->fragment, depth, nullptr) || found;
        }
        return found;
    }
};

// Where an "@" may end user information that curl reads as something else: a password with a
// raw "/", "?" or "#" ("ops:/pa?ss@host", "ops:4711/pass@host") is, to curl, a host with an empty
// port or a port, and a path, query or fragment. After a host that is not in brackets, an empty
// port and any "@" further on, or a port and an "@" before any "?" or "#", leave that in doubt.
// What stands between the host (and port) and that "@"; none when nothing is in doubt.
std::optional<std::string_view> misread_user_info(std::string_view text) {
    auto start = text.find("://") + 3;
    while (start < text.size() && text[start] == '/')
        ++start;
    const auto end = std::min(text.find_first_of("/?#", start), text.size());
    auto host_port = text.substr(start, end - start);
    if (const auto at = host_port.rfind('@'); at != std::string_view::npos) {
        host_port.remove_prefix(at + 1);
    }
    const auto colon = host_port.find(':');
    if (host_port.starts_with('[') || colon == std::string_view::npos) return std::nullopt;
    const auto searched =
        colon + 1 == host_port.size() ? text : text.substr(0, text.find_first_of("?#", end));
    const auto at = searched.find('@', end);
    if (at == std::string_view::npos) return std::nullopt;
    return text.substr(end, at - end);
}

}  // namespace

RequestAddress read_request_address(std::string_view url) {
    // The request tester's own trim (api_test_request).
    const auto text = trim(url);
    if (text.empty()) return {};
    const auto address =
        azure::is_sendable_url(text) ? azure::read_curl_address(text) : std::nullopt;
    if (!address) {
        return {std::string(kUnreadableAddress), std::string(kUnreadableAddress), {}};
    }
    SecretReader reader;
    std::string shown_origin = address->origin;
    if (address->has_user_info) {
        shown_origin.insert(shown_origin.find("://") + 3, std::string(kSecretMask) + "@");
        reader.add_decoded(address->user);
        reader.add_decoded(address->password);
        // curl sends the user and the password, percent-decoded, as Basic credentials: "user:"
        // when there is no password.
        if (!address->user.empty() || !address->password.empty()) {
            reader.add(services::base64_encode(percent_decode(address->user) + ":" +
                                               percent_decode(address->password)));
        }
    }
    RequestAddress read{address->origin + address->path, shown_origin + address->path, {}};
    // What curl sends as path, query or fragment may be the rest of a password: the log keeps only
    // the host, the panels show no more, and the stretch is masked in an echo.
    const auto stretch = misread_user_info(text);
    if (stretch) {
        read.logged = address->origin;
        read.shown = shown_origin + "/" + std::string(kSecretMask);
        reader.add_decoded(*stretch);
    }
    std::string* shown = stretch ? nullptr : &read.shown;
    if (address->query) {
        if (shown) *shown += '?';
        reader.read_parameters(*address->query, 0, shown);
    }
    if (address->fragment) {
        if (shown) *shown += '#';
        reader.read_parameters(*address->fragment, 0, shown);
    }
    read.secrets = std::move(reader.secrets);
    return read;
}

}  // namespace zolm::features
