#include "features/api_test/request_body_values.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/text.hpp"
#include "features/api_test/lenient_json_values.hpp"
#include "features/api_test/xml_body_values.hpp"
#include "features/api_test/yaml_body_values.hpp"
#include "features/secrets/forms/chars.hpp"
#include "records/json_reader.hpp"

namespace zolm::features {

namespace {

using secret_forms::next_line_start;

// The leaves of a document json_text_error accepted, walked without recursion, each under the name
// of its member as the document holds it.
void json_leaves(const nlohmann::json& document, const BodyValueUse& use) {
    std::vector<std::pair<std::string_view, const nlohmann::json*>> pending{{"", &document}};
    while (!pending.empty()) {
        const auto [name, value] = pending.back();
        pending.pop_back();
        if (value->is_object()) {
            for (const auto& [key, member] : value->items())
                pending.emplace_back(key, &member);
        } else if (value->is_array()) {
            for (const auto& element : *value)
                pending.emplace_back(name, &element);
        } else if (value->is_string()) {
            use(name, value->get_ref<const std::string&>());
        } else if (value->is_number()) {
            use(name, value->dump());
        }
    }
}

// The pairs of a form body, decoded; none where a piece is not "name=value", or where the body
// holds white space, which a form writes encoded ("+", "%20"): a text such as a YAML document
// with a "=" in it is no form.
std::vector<std::pair<std::string, std::string>> form_pairs(std::string_view body) {
    std::vector<std::pair<std::string, std::string>> pairs;
    if (body.find_first_of(" \t\r\n") != std::string_view::npos) return pairs;
    for (std::size_t start = 0; start <= body.size();) {
        const auto end = std::min(body.find('&', start), body.size());
        const auto piece = trim(body.substr(start, end - start));
        start = end + 1;
        if (piece.empty()) continue;
        const auto eq = piece.find('=');
        if (eq == std::string_view::npos) return {};
        pairs.emplace_back(form_decode(piece.substr(0, eq)), form_decode(piece.substr(eq + 1)));
    }
    return pairs;
}

constexpr std::string_view kDispositionHeader = "content-disposition:";

// Whether a header line is a part's Content-Disposition (any letter case).
bool is_disposition(std::string_view line) {
    return line.size() >= kDispositionHeader.size() &&
           ascii_lower(line.substr(0, kDispositionHeader.size())) == kDispositionHeader;
}

// The "name" parameter of a part's Content-Disposition header line ("form-data;
// name=\"client_secret\"; filename=\"a.txt\""), without its quotes; empty without one.
std::string_view disposition_name(std::string_view line) {
    if (!is_disposition(line)) return {};
    std::string_view rest = line.substr(kDispositionHeader.size());
    while (!rest.empty()) {
        const auto end = std::min(rest.find(';'), rest.size());
        const auto parameter = trim(rest.substr(0, end));
        rest = rest.substr(std::min(end + 1, rest.size()));
        const auto eq = parameter.find('=');
        if (eq == std::string_view::npos || ascii_lower(trim(parameter.substr(0, eq))) != "name") {
            continue;
        }
        return secret_forms::without_quotes(trim(parameter.substr(eq + 1)));
    }
    return {};
}

struct PartValue {
    std::string_view name;
    std::string_view content;
};

// The parts of a multipart body: its first line is the boundary's delimiter ("--" and the
// boundary), a line of which starts each part, and with "--" after it ends the last. Each part's
// header lines, a blank line, then its content up to the line break before the next delimiter.
// None where the first line is no delimiter, where a part's headers hold no Content-Disposition (a
// YAML document that starts with "---" and lines of "name: value"), or where no part has content.
// Each line is compared with the delimiter once at most.
std::vector<PartValue> multipart_values(std::string_view body) {
    const std::size_t first_end = secret_forms::end_of_line(body, 0);
    const std::string_view delimiter = body.substr(0, first_end);
    if (delimiter.size() < 3 || !delimiter.starts_with("--") ||
        delimiter.find_first_of(" \t") != std::string_view::npos ||
        next_line_start(body, first_end) == body.size()) {
        return {};
    }
    std::vector<PartValue> parts;
    std::string_view name;
    bool in_headers = true;
    bool disposed = false;  // whether the part's headers hold its Content-Disposition
    std::size_t content_start = 0;
    const auto close_part = [&](std::size_t end) {
        if (in_headers) return;
        auto content = body.substr(content_start, end - content_start);
        if (content.ends_with('\n')) content.remove_suffix(1);
        if (content.ends_with('\r')) content.remove_suffix(1);
        parts.push_back({name, content});
    };
    for (std::size_t start = next_line_start(body, first_end); start < body.size();) {
        const std::size_t end = secret_forms::end_of_line(body, start);
        const std::string_view line = body.substr(start, end - start);
        const std::size_t next = next_line_start(body, end);
        const bool last = line.size() == delimiter.size() + 2 && line.ends_with("--");
        if ((line.size() == delimiter.size() || last) && line.starts_with(delimiter)) {
            close_part(start);
            if (last) return parts;
            name = {};
            in_headers = true;
            disposed = false;
        } else if (in_headers && line.empty()) {
            if (!disposed) return {};
            in_headers = false;
            content_start = next;
        } else if (in_headers) {
            if (is_disposition(line)) {
                disposed = true;
                if (const auto found = disposition_name(line); !found.empty()) name = found;
            }
        }
        start = next;
    }
    close_part(body.size());
    return parts;
}

// A document that json_text_error and the JSON reader accept; none for any other text.
std::optional<nlohmann::json> json_document(std::string_view text) {
    if (records::json_text_error(text)) return std::nullopt;
    auto document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded()) return std::nullopt;
    return document;
}

// JSON lines (one document a line, as bulk endpoints take them: "application/x-ndjson"): each
// document of a text of two lines or more that all hold one, blank lines aside; none for any
// other text. Each line is read once.
std::vector<nlohmann::json> json_lines(std::string_view text) {
    std::vector<nlohmann::json> documents;
    if (text.find('\n') == std::string_view::npos) return documents;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = secret_forms::end_of_line(text, start);
        const auto line = trim(text.substr(start, end - start));
        start = next_line_start(text, end);
        if (line.empty()) continue;
        auto document = json_document(line);
        if (!document) return {};
        documents.push_back(std::move(*document));
    }
    return documents;
}

}  // namespace

void for_each_body_value(std::string_view body, const BodyValueUse& use) {
    auto text = trim(body);
    // A byte-order mark before a JSON document (as some editors save one) is no part of it.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) text = trim(text.substr(kByteOrderMark.size()));
    if (text.empty()) return;
    if (const auto document = json_document(text)) {
        json_leaves(*document, use);
        return;
    }
    if (const auto documents = json_lines(text); !documents.empty()) {
        for (const auto& document : documents)
            json_leaves(document, use);
        return;
    }
    if (for_each_lenient_json_value(text, use)) return;
    if (const auto parts = multipart_values(text); !parts.empty()) {
        for (const auto& [name, content] : parts)
            use(name, content);
        return;
    }
    if (const auto pairs = form_pairs(text); !pairs.empty()) {
        for (const auto& [name, value] : pairs)
            use(name, value);
        return;
    }
    if (for_each_xml_value(text, use) || for_each_yaml_value(text, use)) return;
    use("", text);
}

}  // namespace zolm::features
