#pragma once
// A multipart/form-data body as Postman's code snippet writes one (each field a part: its
// boundary line, a Content-Disposition line naming it, a blank line and its value), and its
// fields as a server reads them back, lines ended by CRLF or, as pasted, by a bare LF.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.hpp"
#include "raw_http_server.hpp"

namespace zolm::testing {

using MultipartFields = std::vector<std::pair<std::string, std::string>>;

// The body; `boundary` as the Content-Type names it ("----WebKitFormBoundary..."), `line_end`
// "\r\n" or "\n".
inline std::string multipart_body(std::string_view boundary, const MultipartFields& fields,
                                  std::string_view line_end) {
    std::string body;
    for (const auto& [name, value] : fields) {
        body += "--" + std::string(boundary) + std::string(line_end);
        body += "Content-Disposition: form-data; name=\"" + name + "\"" + std::string(line_end);
        body += std::string(line_end) + value + std::string(line_end);
    }
    return body + "--" + std::string(boundary) + "--" + std::string(line_end);
}

// The boundary a request's Content-Type names, when it is multipart/form-data; "" otherwise.
inline std::string multipart_boundary(const RawRequest& request) {
    constexpr std::string_view kType = "multipart/form-data;";
    constexpr std::string_view kBoundary = "boundary=";
    for (const auto& header : request.headers()) {
        if (ascii_lower(header.name) != "content-type" ||
            !ascii_lower(header.value).starts_with(kType))
            continue;
        const auto at = header.value.find(kBoundary);
        if (at == std::string_view::npos) return {};
        const auto boundary = header.value.substr(at + kBoundary.size());
        return std::string(boundary.substr(0, boundary.find(';')));
    }
    return {};
}

// The fields of the body: each part's name (from its Content-Disposition) and the lines between
// its blank line and the next boundary line, joined by "\n".
inline MultipartFields multipart_fields(std::string_view body, std::string_view boundary) {
    const std::string delimiter = "--" + std::string(boundary);
    MultipartFields fields;
    bool in_head = false;
    bool in_value = false;
    for (std::size_t start = 0; start < body.size();) {
        const auto end = std::min(body.find('\n', start), body.size());
        auto line = body.substr(start, end - start);
        start = end + 1;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.starts_with(delimiter)) {
            in_head = line == delimiter;
            in_value = false;
            if (in_head) fields.emplace_back();
        } else if (in_head) {
            constexpr std::string_view kName = "name=\"";
            if (const auto at = line.find(kName); at != std::string_view::npos) {
                const auto name = line.substr(at + kName.size());
                fields.back().first = std::string(name.substr(0, name.find('"')));
            }
            if (line.empty()) {
                in_head = false;
                in_value = true;
            }
        } else if (in_value) {
            auto& value = fields.back().second;
            value += (value.empty() ? "" : "\n") + std::string(line);
        }
    }
    return fields;
}

}  // namespace zolm::testing
