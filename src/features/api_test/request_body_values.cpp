#include "features/api_test/request_body_values.hpp"

#include <string>
#include <utility>
#include <vector>

#include "base/text.hpp"
#include "features/secrets/forms/chars.hpp"
#include "features/secrets/syntax/json.hpp"
#include "features/secrets/syntax/xml.hpp"
#include "features/secrets/syntax/yaml.hpp"

namespace zolm::features {

namespace {

using secret_forms::next_line_start;

// The name a value stands under: the innermost of its names; for an XML "value" attribute, its
// element's (`<password value="..."/>`).
std::string_view name_of(const syntax::Entry& entry) {
    const auto names = entry.names;
    if (names.empty()) return {};
    if (entry.form == syntax::ValueForm::attribute && names.size() > 1 && names.back() == "value") {
        return names[names.size() - 2];
    }
    return names.back();
}

// Whether an entry's spelling is a text a server may echo besides its value: a string's in
// quotes, an attribute's or an element's text with its escapes or references. An element's
// text that holds markup (a comment, a CDATA section) is none, nor a scalar folded over lines.
bool spelling_counts(const syntax::Entry& entry) {
    switch (entry.form) {
        case syntax::ValueForm::quoted:
        case syntax::ValueForm::attribute:
            return true;
        case syntax::ValueForm::text:
            return entry.spelled.find('<') == std::string_view::npos;
        default:
            return false;
    }
}

// What the reader of a syntax gives of each entry: which bare values count (JSON's words are no
// typed values), and whether a value of lines gives each line too (YAML's block scalars).
struct EntryReading {
    bool bare_numbers_only = false;
    bool lines_alone = false;
};

// Gives `use` an entry's value without the white space around it, none where blank; its
// spelling where it differs; and each line of a value written over lines where the reading
// asks.
void give_entry(const syntax::Entry& entry, EntryReading reading, const BodyValueUse& use) {
    const auto value = trim(entry.value);
    if (value.empty()) return;
    if (entry.form == syntax::ValueForm::bare && reading.bare_numbers_only) {
        const char c = value.front();
        if (!secret_forms::is_digit(c) && c != '+' && c != '-' && c != '.') return;
    }
    const auto name = name_of(entry);
    use(name, value);
    if (spelling_counts(entry)) {
        if (const auto quoted = trim(entry.spelled); quoted != value) use(name, quoted);
    }
    // A value written over lines: each line as the body holds it, as a server may quote one.
    const auto spelled = entry.spelled;
    if (reading.lines_alone && spelled.find('\n') != std::string_view::npos) {
        for (std::size_t start = 0; start < spelled.size();) {
            const std::size_t end = secret_forms::end_of_line(spelled, start);
            if (const auto line = trim(spelled.substr(start, end - start)); !line.empty()) {
                use(name, line);
            }
            start = next_line_start(spelled, end);
        }
    }
}

syntax::EntryUse entry_use(EntryReading reading, const BodyValueUse& use) {
    return [reading, &use](const syntax::Entry& entry) { give_entry(entry, reading, use); };
}

constexpr EntryReading kJsonReading{true, false};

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

// JSON lines (one document a line, as bulk endpoints take them: "application/x-ndjson"): a text
// of two lines or more that all hold one, blank lines aside, gives each document's values; false,
// having given none, for any other text. Each line is read twice.
bool for_each_json_line_value(std::string_view text, const BodyValueUse& use) {
    if (text.find('\n') == std::string_view::npos) return false;
    const syntax::EntryUse nothing = [](const syntax::Entry&) {};
    const auto for_each_line = [text](const auto& read) {
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = secret_forms::end_of_line(text, start);
            const auto line = trim(text.substr(start, end - start));
            start = next_line_start(text, end);
            if (!line.empty() && !read(line)) return false;
        }
        return true;
    };
    if (!for_each_line([&](std::string_view line) {
            return syntax::for_each_json_entry(line, syntax::JsonDialect::strict, nothing);
        })) {
        return false;
    }
    const auto give = entry_use(kJsonReading, use);
    return for_each_line([&](std::string_view line) {
        return syntax::for_each_json_entry(line, syntax::JsonDialect::strict, give);
    });
}

}  // namespace

void for_each_body_value(std::string_view body, const BodyValueUse& use) {
    const std::string_view text = trim(secret_forms::without_byte_order_mark(trim(body)));
    if (text.empty()) return;
    // The body is read as the first syntax that accounts for all of it.
    if (syntax::for_each_json_entry(text, syntax::JsonDialect::strict,
                                    entry_use(kJsonReading, use)) ||
        for_each_json_line_value(text, use) ||
        syntax::for_each_json_entry(text, syntax::JsonDialect::lenient,
                                    entry_use(kJsonReading, use)) ||
        syntax::for_each_xml_entry(text, entry_use({}, use))) {
        return;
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
    if (syntax::for_each_yaml_entry(text, entry_use({false, true}, use))) return;
    use("", text);
}

}  // namespace zolm::features
