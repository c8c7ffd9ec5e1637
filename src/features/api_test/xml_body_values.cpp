#include "features/api_test/xml_body_values.hpp"

#include <string>
#include <vector>

#include "base/character_references.hpp"
#include "base/text.hpp"
#include "base/utf8.hpp"
#include "features/secrets/forms/chars.hpp"

namespace zolm::features {

namespace {

// What an element's or an attribute's name is made of: a name's characters, ":" before a
// namespace's prefix, and any character past ASCII.
bool is_xml_name_char(char c) {
    return secret_forms::is_name_char(c) || c == ':' || !is_ascii(c);
}

// A name without its namespace's prefix.
std::string_view local_name(std::string_view name) {
    const auto colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool is_namespace_declaration(std::string_view name) {
    return name == "xmlns" || name.starts_with("xmlns:");
}

class XmlReader {
  public:
    XmlReader(std::string_view text, const BodyValueUse* use) : text_(text), use_(use) {}

    bool read() {
        if (!text_.starts_with('<')) return false;
        bool element_seen = false;
        for (std::size_t at = 0; at < text_.size();) {
            const std::size_t open = std::min(text_.find('<', at), text_.size());
            if (const auto run = text_.substr(at, open - at); !trim(run).empty()) {
                if (open_names_.empty()) return false;
                give_decoded(open_names_.back(), trim(run));
            }
            if (open == text_.size()) break;
            const auto rest = text_.substr(open);
            if (rest.starts_with("<?")) {
                at = past(open + 2, "?>");
            } else if (rest.starts_with("<!--")) {
                at = past(open + 4, "-->");
            } else if (rest.starts_with("<![CDATA[")) {
                const std::size_t start = open + 9;
                at = past(start, "]]>");
                if (at == std::string_view::npos || open_names_.empty()) return false;
                if (const auto content = trim(text_.substr(start, at - 3 - start));
                    !content.empty()) {
                    give(open_names_.back(), content);
                }
            } else if (rest.starts_with("<!")) {
                at = past_document_type(open + 2);
            } else if (rest.starts_with("</")) {
                at = read_end_tag(open + 2);
            } else {
                at = read_start_tag(open + 1);
                element_seen = true;
            }
            if (at == std::string_view::npos) return false;
        }
        return element_seen && open_names_.empty();
    }

  private:
    // Past the first `end` at or after `from`; npos where none stands.
    std::size_t past(std::size_t from, std::string_view end) const {
        const auto found = text_.find(end, from);
        return found == std::string_view::npos ? found : found + end.size();
    }

    // Past a document type's ">", its internal subset in "[ ]" included. Its "[" is looked for
    // only before that ">": a text of many declarations is read once.
    std::size_t past_document_type(std::size_t from) const {
        const auto close = text_.find('>', from);
        const auto subset = text_.substr(from, close - from).find('[');
        if (subset != std::string_view::npos) return past(from + subset, "]>");
        return close == std::string_view::npos ? close : close + 1;
    }

    std::size_t read_end_tag(std::size_t from) {
        const std::size_t end = secret_forms::run_end(text_, from, is_xml_name_char);
        const std::size_t close = secret_forms::past_white_space(text_, end);
        if (end == from || close == text_.size() || text_[close] != '>' || open_names_.empty()) {
            return std::string_view::npos;
        }
        open_names_.pop_back();
        return close + 1;
    }

    // A start tag after its "<": its name, its attributes, then ">" or "/>".
    std::size_t read_start_tag(std::size_t from) {
        const std::size_t name_end = secret_forms::run_end(text_, from, is_xml_name_char);
        if (name_end == from) return std::string_view::npos;
        const auto element = local_name(text_.substr(from, name_end - from));
        for (std::size_t at = name_end;;) {
            at = secret_forms::past_white_space(text_, at);
            if (at == text_.size()) return std::string_view::npos;
            if (text_[at] == '>') {
                open_names_.push_back(element);
                return at + 1;
            }
            if (text_.substr(at, 2) == "/>") return at + 2;
            // An attribute, a blank before it.
            if (at == name_end) return std::string_view::npos;
            at = read_attribute(at, element);
            if (at == std::string_view::npos) return std::string_view::npos;
        }
    }

    // An attribute of a start tag of `element` that starts at `at`: its name, "=" and a value in
    // quotes; gives where it ends, npos where none stands there.
    std::size_t read_attribute(std::size_t at, std::string_view element) {
        const std::size_t name_end = secret_forms::run_end(text_, at, is_xml_name_char);
        const auto attribute = text_.substr(at, name_end - at);
        const std::size_t eq = secret_forms::past_white_space(text_, name_end);
        if (attribute.empty() || eq == text_.size() || text_[eq] != '=') {
            return std::string_view::npos;
        }
        const std::size_t quote = secret_forms::past_white_space(text_, eq + 1);
        if (quote == text_.size() || !secret_forms::is_quote(text_[quote])) {
            return std::string_view::npos;
        }
        const auto close = text_.find(text_[quote], quote + 1);
        if (close == std::string_view::npos) return std::string_view::npos;
        if (!is_namespace_declaration(attribute)) {
            const auto name = local_name(attribute) == "value" ? element : local_name(attribute);
            give_decoded(name, text_.substr(quote + 1, close - quote - 1));
        }
        return close + 1;
    }

    // The text with its character references decoded: a view of it where it holds none.
    std::string_view decoded(std::string_view text) {
        if (text.find('&') == std::string_view::npos) return text;
        value_.clear();
        for (std::size_t at = 0; at < text.size();) {
            if (text[at] == '&') {
                if (const auto reference = character_reference_at(text, at)) {
                    append_utf8(value_, reference->first);
                    at += reference->second;
                    continue;
                }
            }
            value_ += text[at++];
        }
        return value_;
    }

    void give(std::string_view name, std::string_view value) {
        if (use_ != nullptr && !trim(value).empty()) (*use_)(name, value);
    }
    void give_decoded(std::string_view name, std::string_view text) {
        if (use_ != nullptr) give(name, decoded(text));
    }

    std::string_view text_;
    const BodyValueUse* use_;
    std::vector<std::string_view> open_names_;  // of the elements open, the innermost last
    std::string value_;                         // the last value decoded
};

}  // namespace

bool for_each_xml_value(std::string_view text, const BodyValueUse& use) {
    return read_values_if_of_form<XmlReader>(text, use);
}

}  // namespace zolm::features
