#pragma once
// What the echoing server of the request tests answers a request with, the way real servers echo
// one in an error: the request line, every header, the Basic credentials decoded, the cookies one
// by one, the query read and written out again percent-encoded as three kinds of server do, the
// body as it came and read (JSON members written out again by a JSON writer, form pairs decoded,
// a multipart body's parts), and the lines holding bytes past ASCII read as Latin-1. And its oracle: every value the request
// carried of 8 or more characters, which no activity entry may hold, in each spelling the echo may
// give it.

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.hpp"
#include "basic_credentials.hpp"
#include "multipart_body.hpp"
#include "percent_coding.hpp"
#include "raw_http_server.hpp"

namespace zolm::testing {

// The least characters of a value that the activity log must keep out.
inline constexpr std::size_t kShortestTypedValue = 8;

// The headers that clients send for the exchange itself, which carry nothing a person keeps
// secret.
inline bool is_standard_header(std::string_view name) {
    static constexpr std::string_view kStandard[] = {
        "host",          "content-type",    "content-length",
        "accept",        "accept-encoding", "accept-language",
        "cache-control", "user-agent",      "connection",
        "expect",        "pragma"};
    const std::string lower = ascii_lower(name);
    for (const auto standard : kStandard)
        if (lower == standard) return true;
    return false;
}

// Characters, not bytes: a UTF-8 byte that continues a character does not count.
inline std::size_t character_count(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

// Names and values of "name=value" pairs parted by `separator`, as written; blanks after a
// separator are left out (a Cookie header's "a=1; b=2").
inline std::vector<std::pair<std::string, std::string>> written_pairs(std::string_view text,
                                                                      char separator) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::size_t start = 0; start < text.size();) {
        const auto end = std::min(text.find(separator, start), text.size());
        auto piece = text.substr(start, end - start);
        start = end + 1;
        while (!piece.empty() && piece.front() == ' ')
            piece.remove_prefix(1);
        if (piece.empty()) continue;
        const auto eq = piece.find('=');
        pairs.emplace_back(std::string(piece.substr(0, eq)),
                           eq == std::string_view::npos ? "" : std::string(piece.substr(eq + 1)));
    }
    return pairs;
}

// The bytes read as Latin-1 and written as UTF-8: a byte past ASCII becomes the character of that
// number, so a character of several bytes becomes several other characters.
inline std::string latin1_reading(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
            continue;
        }
        out += static_cast<char>(0xC0 | (byte >> 6));
        out += static_cast<char>(0x80 | (byte & 0x3F));
    }
    return out;
}

// A value as a JSON writer puts it between quotes: with `ensure_ascii` every character past ASCII
// as "\uXXXX", else as it is; bytes that are no UTF-8 as U+FFFD.
inline std::string json_spelling(const std::string& text, bool ensure_ascii) {
    const std::string quoted =
        nlohmann::json(text).dump(-1, ' ', ensure_ascii, nlohmann::json::error_handler_t::replace);
    return quoted.substr(1, quoted.size() - 2);
}

// The strings and numbers of a JSON document, each with its JSON pointer.
inline void json_leaves(const nlohmann::json& value, const std::string& pointer,
                        std::vector<std::pair<std::string, nlohmann::json>>& leaves) {
    if (value.is_object()) {
        for (const auto& [key, member] : value.items())
            json_leaves(member, pointer + "/" + key, leaves);
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            json_leaves(value[i], pointer + "/" + std::to_string(i), leaves);
    } else if (value.is_string() || value.is_number()) {
        leaves.emplace_back(pointer, value);
    }
}

// JSON that only a lenient parser reads made strict: comments and commas before a closing bracket
// left out, strings in single quotes written in double quotes.
inline std::string strict_json(std::string_view lenient) {
    std::string out;
    for (std::size_t at = 0; at < lenient.size(); ++at) {
        const char c = lenient[at];
        if (c == '"' || c == '\'') {
            out += '"';
            for (++at; at < lenient.size() && lenient[at] != c; ++at) {
                if (lenient[at] == '\\' && lenient[at + 1] == '\'') {
                    out += '\'';
                    ++at;
                } else if (lenient[at] == '\\') {
                    out += lenient.substr(at++, 2);
                } else {
                    if (lenient[at] == '"') out += '\\';
                    out += lenient[at];
                }
            }
            out += '"';
        } else if (lenient.substr(at, 2) == "//") {
            at = std::min(lenient.find('\n', at), lenient.size()) - 1;
        } else if (lenient.substr(at, 2) == "/*") {
            at = lenient.find("*/", at) + 1;
        } else if (c == '}' || c == ']') {
            const auto last = out.find_last_not_of(" \t\r\n");
            if (last != std::string::npos && out[last] == ',') out.erase(last, 1);
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

// How the body of a request is read: JSON when it is a document, form pairs under the form's
// Content-Type, parts under multipart/form-data, the values of an XML or a YAML document or of
// JSON that only a lenient parser reads under their Content-Type, else one value.
enum class BodyForm { None, Json, Form, Multipart, Xml, Yaml, LenientJson, Text };

inline BodyForm body_form(const RawRequest& request) {
    if (request.body.empty()) return BodyForm::None;
    if (nlohmann::json::accept(request.body)) return BodyForm::Json;
    if (!multipart_boundary(request).empty()) return BodyForm::Multipart;
    for (const auto& header : request.headers()) {
        if (ascii_lower(header.name) != "content-type") continue;
        const std::string type = ascii_lower(header.value);
        if (type.starts_with("application/x-www-form-urlencoded")) return BodyForm::Form;
        if (type.find("xml") != std::string::npos) return BodyForm::Xml;
        if (type.find("yaml") != std::string::npos) return BodyForm::Yaml;
        if (type.find("json") != std::string::npos &&
            nlohmann::json::accept(strict_json(request.body)))
            return BodyForm::LenientJson;
    }
    return BodyForm::Text;
}

// XML's five entities and numeric references read back.
inline std::string xml_unescaped(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const auto semicolon = text.find(';', at);
        if (text[at] != '&' || semicolon == std::string_view::npos) {
            out += text[at++];
            continue;
        }
        const auto name = text.substr(at + 1, semicolon - at - 1);
        static constexpr std::pair<std::string_view, char> kNamed[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        std::string meant;
        for (const auto& [entity, c] : kNamed)
            if (name == entity) meant = std::string(1, c);
        if (name.starts_with("#x") || name.starts_with("#X")) {
            meant = std::string(
                1, static_cast<char>(std::stoi(std::string(name.substr(2)), nullptr, 16)));
        } else if (name.starts_with('#')) {
            meant = std::string(1, static_cast<char>(std::stoi(std::string(name.substr(1)))));
        }
        if (meant.empty()) {
            out += text[at++];
            continue;
        }
        out += meant;
        at = semicolon + 1;
    }
    return out;
}

// The values of an XML document as a parser gives them: each text between tags that is not blank,
// and each attribute's value but a namespace's, read back.
inline std::vector<std::string> xml_document_values(std::string_view xml) {
    std::vector<std::string> values;
    for (std::size_t at = 0; at < xml.size();) {
        const auto open = std::min(xml.find('<', at), xml.size());
        if (const auto text = trim(xml.substr(at, open - at)); !text.empty())
            values.push_back(xml_unescaped(text));
        if (open == xml.size()) break;
        const auto close = std::min(xml.find('>', open), xml.size());
        const auto tag = xml.substr(open, close - open);
        for (std::size_t eq = tag.find("=\""); eq != std::string_view::npos;
             eq = tag.find("=\"", eq + 1)) {
            const auto name_start = tag.rfind(' ', eq) + 1;
            const auto end = tag.find('"', eq + 2);
            if (!tag.substr(name_start).starts_with("xmlns"))
                values.push_back(xml_unescaped(tag.substr(eq + 2, end - eq - 2)));
        }
        at = close + 1;
    }
    return values;
}

// The values of a YAML document as a parser gives them: after "key: " (a comment after it and its
// quotes left out), a list item's, and each line of a block scalar.
inline std::vector<std::string> yaml_document_values(std::string_view yaml) {
    std::vector<std::string> values;
    for (std::size_t start = 0; start < yaml.size();) {
        const auto end = std::min(yaml.find('\n', start), yaml.size());
        auto line = trim(yaml.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.starts_with('#') || line == "---") continue;
        if (line.starts_with("- ")) line = trim(line.substr(2));
        if (const auto colon = line.find(": "); colon != std::string_view::npos) {
            line = trim(line.substr(colon + 2));
        } else if (line.ends_with(':')) {
            continue;
        }
        if (const auto comment = line.find(" #"); comment != std::string_view::npos)
            line = trim(line.substr(0, comment));
        if (line.size() >= 2 && (line[0] == '"' || line[0] == '\'') && line.back() == line[0])
            line = line.substr(1, line.size() - 2);
        if (line != "|" && line != "|-" && line != ">" && !line.empty()) values.emplace_back(line);
    }
    return values;
}

// The query written out again: as Python's urlencode does (a blank as "+", capital hex digits),
// with small hex digits, and as JavaScript's encodeURIComponent does.
inline std::vector<std::string> reencoded(std::string_view text) {
    return {percent_encoded(text, "_.-~", {.small_hex = false, .plus_for_blank = true}),
            percent_encoded(text, "_.-~", {.small_hex = true, .plus_for_blank = false}),
            percent_encoded(text, "-_.!~*'()")};
}

// The body of the 401 the server answers with. `ensure_ascii` says how its JSON writer writes
// characters past ASCII.
inline std::string request_echo(const RawRequest& request, bool ensure_ascii) {
    std::string echo = "request: " + std::string(request.request_line()) + "\n";
    for (const auto& header : request.headers()) {
        echo += "header " + std::string(header.line) + "\n";
        const std::string name = ascii_lower(header.name);
        if (name == "authorization") {
            if (const auto credentials = basic_credentials(header.value)) {
                echo +=
                    "user: " + credentials->user + "\npassword: " + credentials->password + "\n";
            }
        } else if (name == "cookie") {
            for (const auto& [cookie, value] : written_pairs(header.value, ';'))
                echo += "cookie " + cookie + " = " + value + "\n";
        }
    }
    for (const auto& [name, value] : written_pairs(request.query(), '&')) {
        const std::string read = percent_decoded(value, true);
        echo += "param " + percent_decoded(name, true) + " = " + read;
        std::set<std::string> written = {read};
        for (const auto& again : reencoded(read)) {
            if (written.insert(again).second) echo += " | " + again;
        }
        echo += "\n";
    }
    switch (body_form(request)) {
        case BodyForm::Json: {
            echo += "body: " + request.body + "\n";
            std::vector<std::pair<std::string, nlohmann::json>> leaves;
            json_leaves(nlohmann::json::parse(request.body), "", leaves);
            for (const auto& [pointer, value] : leaves) {
                echo +=
                    "json " + pointer + " = " +
                    value.dump(-1, ' ', ensure_ascii, nlohmann::json::error_handler_t::replace) +
                    "\n";
            }
            break;
        }
        case BodyForm::Form:
            echo += "body: " + request.body + "\n";
            for (const auto& [name, value] : written_pairs(request.body, '&'))
                echo += "form " + percent_decoded(name, true) + " = " +
                        percent_decoded(value, true) + "\n";
            break;
        case BodyForm::Multipart:
            echo += "body: " + request.body + "\n";
            for (const auto& [name, value] :
                 multipart_fields(request.body, multipart_boundary(request)))
                echo += "part " + name + " = " + value + "\n";
            break;
        case BodyForm::Xml:
        case BodyForm::Yaml:
        case BodyForm::LenientJson:
        case BodyForm::Text:
            echo += "body: " + request.body + "\n";
            break;
        case BodyForm::None:
            break;
    }
    const std::string bytes = request.head + "\r\n" + request.body;
    for (std::size_t start = 0; start < bytes.size();) {
        const auto end = std::min(bytes.find('\n', start), bytes.size());
        const auto line = std::string_view(bytes).substr(start, end - start);
        start = end + 1;
        if (character_count(line) != line.size()) echo += "latin-1: " + latin1_reading(line) + "\n";
    }
    return echo + "end of what came";
}

// Each run of `shortest` or more ASCII characters between the characters past ASCII of a text
// that holds some: what a server that reads its bytes as Latin-1 echoes unchanged. None for a
// text all ASCII.
inline std::vector<std::string> ascii_runs(std::string_view text, std::size_t shortest) {
    std::vector<std::string> runs;
    if (character_count(text) == text.size()) return runs;
    std::size_t run = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) {
            ++run;
            continue;
        }
        if (run >= shortest) runs.emplace_back(text.substr(i - run, run));
        run = 0;
    }
    return runs;
}

// A value of 8 characters or more, in each spelling a server may echo it: as it is, JSON-escaped
// (characters past ASCII kept or as "\u" escapes), percent-encoded again (`reencoded`), and, where
// it holds characters past ASCII, each run of 8 or more ASCII characters in it. A shorter value
// gives none.
inline void add_spellings(const std::string& value, std::set<std::string>& spellings) {
    if (character_count(value) < kShortestTypedValue) return;
    spellings.insert(value);
    spellings.insert(json_spelling(value, false));
    spellings.insert(json_spelling(value, true));
    for (auto& again : reencoded(value))
        spellings.insert(std::move(again));
    for (auto& run : ascii_runs(value, kShortestTypedValue))
        spellings.insert(std::move(run));
}

// The texts in each spelling of `add_spellings`, each once.
inline std::vector<std::string> spelled(const std::vector<std::string>& texts) {
    std::set<std::string> spellings;
    for (const auto& text : texts)
        add_spellings(text, spellings);
    return {spellings.begin(), spellings.end()};
}

// A value as written in an address or a form, and as it reads percent-decoded and form-decoded.
inline void add_written_readings(const std::string& written, std::vector<std::string>& texts) {
    texts.push_back(written);
    texts.push_back(percent_decoded(written, false));
    texts.push_back(percent_decoded(written, true));
}

// Each value of the request's body as it came and as a server reads it: JSON strings and numbers
// (of JSON that only a lenient parser reads too), form values, the values of a multipart body's
// parts, of an XML or a YAML document (their markup and keys are no values), or the whole of a
// body that is none of those.
inline std::vector<std::string> typed_body_texts(const RawRequest& request) {
    std::vector<std::string> texts;
    switch (body_form(request)) {
        case BodyForm::Json: {
            std::vector<std::pair<std::string, nlohmann::json>> leaves;
            json_leaves(nlohmann::json::parse(request.body), "", leaves);
            for (const auto& [pointer, value] : leaves)
                texts.push_back(value.is_string() ? value.get<std::string>() : value.dump());
            break;
        }
        case BodyForm::Form:
            for (const auto& [name, value] : written_pairs(request.body, '&'))
                add_written_readings(value, texts);
            break;
        case BodyForm::Multipart:
            for (auto& [name, value] : multipart_fields(request.body, multipart_boundary(request)))
                texts.push_back(std::move(value));
            break;
        case BodyForm::Xml:
            texts = xml_document_values(request.body);
            break;
        case BodyForm::Yaml:
            texts = yaml_document_values(request.body);
            break;
        case BodyForm::LenientJson: {
            std::vector<std::pair<std::string, nlohmann::json>> leaves;
            json_leaves(nlohmann::json::parse(strict_json(request.body)), "", leaves);
            for (const auto& [pointer, value] : leaves)
                texts.push_back(value.is_string() ? value.get<std::string>() : value.dump());
            break;
        }
        case BodyForm::Text:
            texts.push_back(request.body);
            break;
        case BodyForm::None:
            break;
    }
    return texts;
}

// Each value of the request's body, in every spelling the echo may give it.
inline std::vector<std::string> typed_body_values(const RawRequest& request) {
    return spelled(typed_body_texts(request));
}

// What the request carried that a person typed, as it came and as a server reads it: the Basic
// credentials' user and password, each header value but those of the standard headers (and the
// credentials after "Bearer " or "Basic "), each cookie's value, each query value, and the values
// of the body (`typed_body_texts`).
inline std::vector<std::string> typed_texts(const RawRequest& request) {
    std::vector<std::string> texts;
    for (const auto& header : request.headers()) {
        if (header.name.empty() || is_standard_header(header.name)) continue;
        texts.emplace_back(header.value);
        for (const std::string_view scheme : {"Bearer ", "Basic "}) {
            if (header.value.starts_with(scheme))
                texts.emplace_back(header.value.substr(scheme.size()));
        }
        const std::string name = ascii_lower(header.name);
        if (name == "authorization") {
            if (const auto credentials = basic_credentials(header.value)) {
                texts.push_back(credentials->user);
                texts.push_back(credentials->password);
            }
        } else if (name == "cookie") {
            for (const auto& [cookie, value] : written_pairs(header.value, ';'))
                add_written_readings(value, texts);
        }
    }
    for (const auto& [name, value] : written_pairs(request.query(), '&'))
        add_written_readings(value, texts);
    for (auto& text : typed_body_texts(request))
        texts.push_back(std::move(text));
    return texts;
}

// What the request carried that a person typed, in every spelling the echo may give it.
inline std::vector<std::string> typed_values(const RawRequest& request) {
    return spelled(typed_texts(request));
}

}  // namespace zolm::testing
