#include "features/api_test/yaml_body_values.hpp"

#include <string>
#include <utility>
#include <vector>

#include "base/text.hpp"
#include "features/secrets/forms/chars.hpp"
#include "features/secrets/forms/yaml_values.hpp"

namespace zolm::features {

namespace {

using secret_forms::blank_size;
using secret_forms::end_of_line;
using secret_forms::is_quote;
using secret_forms::next_line_start;
using secret_forms::past_blanks;

// Where the ":" that ends a key starting at `at` stands, before `end`: right after a key in
// quotes, or the first ":" followed by a blank or the line's end, before any comment; npos where
// the line holds no key (a flow collection, an anchor, a tag or a scalar alone).
std::size_t key_colon(std::string_view text, std::size_t at, std::size_t end) {
    const auto ends_key = [&](std::size_t colon) {
        return colon < end && text[colon] == ':' &&
               (colon + 1 == end || blank_size(text, colon + 1));
    };
    if (is_quote(text[at])) {
        const auto close = text.find(text[at], at + 1);
        return close < end && ends_key(close + 1) ? close + 1 : std::string_view::npos;
    }
    if (std::string_view("{[&*!|>%@`#").find(text[at]) != std::string_view::npos) {
        return std::string_view::npos;
    }
    // Each ":" and each "#" of the line looked at once, each found by a search of its own byte.
    const auto line = text.substr(0, end);
    std::size_t hash = line.find('#', at + 1);
    for (std::size_t colon = line.find(':', at + 1); colon != std::string_view::npos;
         colon = line.find(':', colon + 1)) {
        for (; hash < colon; hash = line.find('#', hash + 1)) {
            if (secret_forms::blank_size_before(text, hash) > 0) return std::string_view::npos;
        }
        if (ends_key(colon)) return colon;
    }
    return std::string_view::npos;
}

// Whether a line's text past its indentation holds nothing to read: it is blank, a comment or a
// marker between documents ("---", "--- !tag", "...").
bool holds_nothing(std::string_view content) {
    return content.empty() || content.starts_with('#') || content == "..." || content == "---" ||
           content.starts_with("--- ");
}

class YamlReader {
  public:
    YamlReader(std::string_view text, const BodyValueUse* use) : text_(text), use_(use) {}

    bool read() {
        bool key_seen = false;
        for (std::size_t start = 0; start < text_.size();) {
            const std::size_t end = end_of_line(text_, start);
            std::size_t next = next_line_start(text_, end);
            std::size_t at = past_blanks(text_, start);
            if (holds_nothing(text_.substr(at, end - at))) {
                start = next;
                continue;
            }
            // A list item's dashes, "- - value" included.
            bool item = false;
            const std::size_t dash = at;
            while (at < end && secret_forms::starts_list_item(text_, at)) {
                item = true;
                at = past_blanks(text_, at + 1);
            }
            if (at == end) {
                start = next;
                continue;
            }
            const std::size_t column = at - start;
            if (const auto colon = key_colon(text_, at, end); colon != std::string_view::npos) {
                key_seen = true;
                const auto name = secret_forms::without_quotes(text_.substr(at, colon - at));
                while (!levels_.empty() && levels_.back().first >= column)
                    levels_.pop_back();
                next = read_key_value(name, colon + 1, end, column, next);
            } else if (item) {
                while (!levels_.empty() && levels_.back().first > dash - start)
                    levels_.pop_back();
                give(levels_.empty() ? std::string_view() : levels_.back().second,
                     secret_forms::line_value(text_, at, end));
            } else {
                return false;
            }
            start = next;
        }
        return key_seen;
    }

  private:
    // A key's value, its ":" right before `from` on a line that ends at `end`; gives where the
    // next line to read starts (past a value below the key).
    std::size_t read_key_value(std::string_view name, std::size_t from, std::size_t end,
                               std::size_t column, std::size_t next) {
        const auto how = secret_forms::value_below_name(text_, from, past_blanks(text_, from));
        if (!how) {
            give(name, secret_forms::line_value(text_, from, end));
            return next;
        }
        // Keys or list items below make a mapping or a list, whose values are read line by line.
        if (!how->block && holds_collection_below(next, column)) {
            levels_.emplace_back(column, name);
            return next;
        }
        const auto [first, last] = secret_forms::value_below(text_, end, column, *how);
        if (first == last) {
            levels_.emplace_back(column, name);
            return next;
        }
        give_lines(name, text_.substr(first, last - first));
        return next_line_start(text_, end_of_line(text_, last));
    }

    // Whether the first line below that is not blank or a comment stands further in than
    // `column` and holds a key or a list item.
    bool holds_collection_below(std::size_t start, std::size_t column) const {
        while (start < text_.size()) {
            const std::size_t end = end_of_line(text_, start);
            const std::size_t at = past_blanks(text_, start);
            if (at < end && text_[at] != '#') {
                if (at - start <= column) return false;
                return secret_forms::starts_list_item(text_, at) ||
                       key_colon(text_, at, end) != std::string_view::npos;
            }
            start = next_line_start(text_, end);
        }
        return false;
    }

    // A value of lines: its lines without their indentation, joined by line breaks, and each of
    // them alone where there is more than one.
    void give_lines(std::string_view name, std::string_view value) {
        if (use_ == nullptr) return;
        std::string joined;
        std::size_t lines = 0;
        for (std::size_t start = 0; start < value.size();) {
            const std::size_t end = end_of_line(value, start);
            const auto line = trim(value.substr(start, end - start));
            start = next_line_start(value, end);
            if (line.empty()) continue;
            ++lines;
            if (!joined.empty()) joined += '\n';
            joined += line;
            give(name, line);
        }
        if (lines > 1) give(name, joined);
    }

    void give(std::string_view name, std::string_view value) {
        if (use_ != nullptr && !trim(value).empty()) (*use_)(name, value);
    }

    std::string_view text_;
    const BodyValueUse* use_;
    // The keys whose values are the lines below them, each with the column it stands at.
    std::vector<std::pair<std::size_t, std::string_view>> levels_;
};

}  // namespace

bool for_each_yaml_value(std::string_view text, const BodyValueUse& use) {
    return read_values_if_of_form<YamlReader>(text, use);
}

}  // namespace zolm::features
