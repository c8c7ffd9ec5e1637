#include "features/api_test/request_body_values.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "base/text.hpp"
#include "features/secrets/forms/chars.hpp"
#include "records/json_reader.hpp"

namespace zolm::features {

namespace {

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

// A line of a text: where its text ends (before "\r\n" or "\n") and where the next line starts.
struct Line {
    std::string_view text;
    std::size_t next = 0;
};

Line line_at(std::string_view body, std::size_t start) {
    const auto feed = std::min(body.find('\n', start), body.size());
    auto text = body.substr(start, feed - start);
    if (text.ends_with('\r')) text.remove_suffix(1);
    return {text, std::min(feed + 1, body.size())};
}

// The "name" parameter of a part's Content-Disposition header line ("form-data;
// name=\"client_secret\"; filename=\"a.txt\""), without its quotes; empty without one.
std::string_view disposition_name(std::string_view line) {
    constexpr std::string_view kHeader = "content-disposition:";
    if (line.size() < kHeader.size() || ascii_lower(line.substr(0, kHeader.size())) != kHeader) {
        return {};
    }
    std::string_view rest = line.substr(kHeader.size());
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
// None where the first line is no delimiter or no part has content. Each line is compared with the
// delimiter once at most.
std::vector<PartValue> multipart_values(std::string_view body) {
    const Line first = line_at(body, 0);
    const std::string_view delimiter = first.text;
    if (delimiter.size() < 3 || !delimiter.starts_with("--") ||
        delimiter.find_first_of(" \t") != std::string_view::npos || first.next == body.size()) {
        return {};
    }
    std::vector<PartValue> parts;
    std::string_view name;
    bool in_headers = true;
    std::size_t content_start = 0;
    const auto close_part = [&](std::size_t end) {
        if (in_headers) return;
        auto content = body.substr(content_start, end - content_start);
        if (content.ends_with('\n')) content.remove_suffix(1);
        if (content.ends_with('\r')) content.remove_suffix(1);
        parts.push_back({name, content});
    };
    for (std::size_t start = first.next; start < body.size();) {
        const Line line = line_at(body, start);
        const bool last = line.text.size() == delimiter.size() + 2 && line.text.ends_with("--");
        if ((line.text.size() == delimiter.size() || last) && line.text.starts_with(delimiter)) {
            close_part(start);
            if (last) return parts;
            name = {};
            in_headers = true;
        } else if (in_headers && line.text.empty()) {
            in_headers = false;
            content_start = line.next;
        } else if (in_headers) {
            if (const auto found = disposition_name(line.text); !found.empty()) name = found;
        }
        start = line.next;
    }
    close_part(body.size());
    return parts;
}

}  // namespace

void for_each_body_value(std::string_view body, const BodyValueUse& use) {
    const auto text = trim(body);
    if (text.empty()) return;
    if (!records::json_text_error(text)) {
        const auto document = nlohmann::json::parse(text, nullptr, false);
        if (!document.is_discarded()) {
            json_leaves(document, use);
            return;
        }
    }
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
    use("", text);
}

}  // namespace zolm::features
