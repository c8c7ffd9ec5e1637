#include "features/api_test/lenient_json_values.hpp"

#include <string>
#include <vector>

#include "base/text.hpp"
#include "base/utf8.hpp"
#include "features/secrets/forms/chars.hpp"
#include "records/json_reader.hpp"

namespace zolm::features {

namespace {

using secret_forms::is_letter_or_digit;

// What stands for a value without quotes: a number ("12", "-1.5e3", "0x1F", "Infinity") or a word
// ("true", "null").
bool is_bare_char(char c) {
    return is_letter_or_digit(c) || c == '+' || c == '-' || c == '.' || c == '_' || c == '$' ||
           !is_ascii(c);
}

// Appends what the escape that starts at `at` of a string's content ("\" and what follows) stands
// for, as a lenient parser reads it; gives how many bytes it takes.
std::size_t append_escape(std::string_view content, std::size_t at, std::string& out) {
    const char c = content[at + 1];
    if (c == 'u') {
        if (const auto character = json_escaped_character_at(content, at)) {
            append_utf8(out, character->code_point);
            return character->taken;
        }
    } else if (const int byte = c == 'x' ? hex_byte_at(content, at + 2) : -1; byte >= 0) {
        append_utf8(out, static_cast<std::uint32_t>(byte));
        return 4;
    } else if (const auto meant = json_short_escape(c)) {
        out += *meant;
        return 2;
    } else if (secret_forms::is_line_end(c)) {
        // A line continued after "\": the break is no part of the string.
        return content.substr(at + 1, 2) == "\r\n" ? 3 : 2;
    }
    // Any other character escaped stands for itself: "\'", "\q".
    out += c;
    return 2;
}

class LenientJsonReader {
  public:
    LenientJsonReader(std::string_view text, const BodyValueUse* use) : text_(text), use_(use) {}

    // Reads the whole text; calls `use` (when given) with each value.
    bool read() {
        std::size_t at = past_space(0);
        if (at == text_.size() || (text_[at] != '{' && text_[at] != '[')) return false;
        open(text_[at++], Name{});
        // After a "{", "[" or ",": a member or an element, or the end of its level.
        bool item_expected = true;
        while (!levels_.empty()) {
            at = past_space(at);
            if (at == text_.size()) return false;
            const char c = text_[at];
            if (c == '}' || c == ']') {
                if (c != (levels_.back().object ? '}' : ']')) return false;
                levels_.pop_back();
                ++at;
                item_expected = false;
                continue;
            }
            if (!item_expected) {
                if (c != ',') return false;
                ++at;
                item_expected = true;
                continue;
            }
            Name name = levels_.back().name;
            if (levels_.back().object) {
                if (!read_key(at, name)) return false;
                at = past_space(at);
                if (at == text_.size() || text_[at] != ':') return false;
                at = past_space(at + 1);
                if (at == text_.size()) return false;
            }
            const std::size_t depth = levels_.size();
            if (!read_value(at, name)) return false;
            // A value that opens an object or an array is followed by its first item.
            item_expected = levels_.size() > depth;
        }
        return past_space(at) == text_.size();
    }

  private:
    // Where a name stands: in the text, or decoded, in `key_` (the last member's name, which the
    // next one overwrites) or in the level that the member it names opened.
    static constexpr std::size_t kInText = std::string_view::npos;
    static constexpr std::size_t kInKey = kInText - 1;
    struct Name {
        std::string_view in_text;
        std::size_t decoded_in = kInText;
    };

    // A level of objects and arrays: the name its values stand under (an array's is the name of
    // the member that holds it), and that name decoded where the level keeps it.
    struct Level {
        bool object = false;
        Name name;
        std::string decoded;
    };

    std::string_view text_of(const Name& name) const {
        if (name.decoded_in == kInText) return name.in_text;
        if (name.decoded_in == kInKey) return key_;
        return levels_[name.decoded_in].decoded;
    }

    // A name decoded into `key_` is copied into the level it names, once: the levels inside it
    // share that copy, as they share a name that stands in the text.
    bool open(char bracket, Name name) {
        // Nested no deeper than the strict reader reads.
        if (levels_.size() == records::kMaxJsonDepth) return false;
        Level level;
        level.object = bracket == '{';
        level.name = name;
        if (name.decoded_in == kInKey) {
            level.decoded = key_;
            level.name.decoded_in = levels_.size();
        }
        levels_.push_back(std::move(level));
        return true;
    }

    // Past white space and comments ("// ..." to the line's end, "/* ... */").
    std::size_t past_space(std::size_t at) const {
        while (at < text_.size()) {
            if (const std::size_t blank = white_space_size(text_, at)) {
                at += blank;
            } else if (text_.substr(at, 2) == "//") {
                at = secret_forms::end_of_line(text_, at);
            } else if (text_.substr(at, 2) == "/*") {
                const auto end = text_.find("*/", at + 2);
                at = end == std::string_view::npos ? text_.size() : end + 2;
            } else {
                break;
            }
        }
        return at;
    }

    // A member's name: a string in either quotes, or a word without them ("name: 1").
    bool read_key(std::size_t& at, Name& name) {
        if (secret_forms::is_quote(text_[at])) {
            const std::size_t start = at;
            if (!read_string(at)) return false;
            const std::string_view content = string_content(start, at, key_);
            name = content.data() == key_.data() ? Name{{}, kInKey} : Name{content, kInText};
            return true;
        }
        const std::size_t end = secret_forms::run_end(text_, at, is_bare_char);
        if (end == at) return false;
        name = Name{text_.substr(at, end - at), kInText};
        at = end;
        return true;
    }

    bool read_value(std::size_t& at, const Name& name) {
        const char c = text_[at];
        if (c == '{' || c == '[') {
            ++at;
            return open(c, name);
        }
        if (secret_forms::is_quote(c)) {
            const std::size_t start = at;
            if (!read_string(at)) return false;
            if (use_ != nullptr) (*use_)(text_of(name), string_content(start, at, value_));
            return true;
        }
        const std::size_t end = secret_forms::run_end(text_, at, is_bare_char);
        if (end == at) return false;
        // A number; words ("true", "null") are no typed values.
        if (use_ != nullptr && (secret_forms::is_digit(c) || c == '+' || c == '-' || c == '.')) {
            (*use_)(text_of(name), text_.substr(at, end - at));
        }
        at = end;
        return true;
    }

    // Past a string in quotes that starts at `at`; false where its closing quote is missing.
    bool read_string(std::size_t& at) const {
        const char quote = text_[at];
        for (std::size_t i = at + 1; i < text_.size(); ++i) {
            if (text_[i] == '\\') {
                ++i;
            } else if (text_[i] == quote) {
                at = i + 1;
                return true;
            }
        }
        return false;
    }

    // The content of the string from `start` to `end` (its quotes included) as a lenient parser
    // reads it: a view of the text where it holds no escape, else decoded into `out`.
    std::string_view string_content(std::size_t start, std::size_t end, std::string& out) const {
        const std::string_view content = text_.substr(start + 1, end - start - 2);
        if (content.find('\\') == std::string_view::npos) return content;
        out.clear();
        for (std::size_t i = 0; i < content.size();) {
            if (content[i] == '\\' && i + 1 < content.size()) {
                i += append_escape(content, i, out);
            } else {
                out += content[i++];
            }
        }
        return out;
    }

    std::string_view text_;
    const BodyValueUse* use_;
    std::vector<Level> levels_;
    std::string key_;    // the last name decoded
    std::string value_;  // the last value decoded
};

}  // namespace

bool for_each_lenient_json_value(std::string_view text, const BodyValueUse& use) {
    return read_values_if_of_form<LenientJsonReader>(text, use);
}

}  // namespace zolm::features
