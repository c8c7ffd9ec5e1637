#include "features/secrets/syntax/json.hpp"

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "base/utf8.hpp"
#include "features/secrets/forms/chars.hpp"

namespace zolm::features::syntax {

namespace {

using secret_forms::is_digit;

// One yes or no for each level a reading has open, innermost last, kept in place: a reading nests
// no deeper than kMostLevels, so a document of one line ("{\"n\": 1}") costs no allocation.
class LevelFlags {
  public:
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    bool back() const { return flags_[size_ - 1]; }
    void push_back(bool flag) { flags_[size_++] = flag; }
    void pop_back() { --size_; }

  private:
    std::bitset<kMostLevels> flags_;
    std::size_t size_ = 0;
};

// What a bare word or number of lenient JSON is made of ("-1.5e3", "0x1F", "Infinity", "true").
bool is_bare_char(char c) {
    return secret_forms::is_letter_or_digit(c) || c == '+' || c == '-' || c == '.' || c == '_' ||
           c == '$' || !is_ascii(c);
}

// The end of a bare word or number of lenient JSON at `at`: white space ends it, a no-break space
// too.
std::size_t bare_end(std::string_view text, std::size_t at) {
    while (at < text.size() && is_bare_char(text[at]) && white_space_size(text, at) == 0)
        ++at;
    return at;
}

bool is_json_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The end of a number of strict JSON that starts at `at` ("-0.5e+3"); `at` where none starts.
std::size_t number_end(std::string_view text, std::size_t at) {
    const auto digits_end = [&](std::size_t from) {
        return secret_forms::run_end(text, from, is_digit);
    };
    std::size_t i = at;
    if (i < text.size() && text[i] == '-') ++i;
    if (i == text.size() || !is_digit(text[i])) return at;
    i = text[i] == '0' ? i + 1 : digits_end(i);
    if (i < text.size() && text[i] == '.') {
        const std::size_t fraction = digits_end(i + 1);
        if (fraction == i + 1) return at;
        i = fraction;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t exponent = i + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        const std::size_t end = digits_end(exponent);
        if (end == exponent) return at;
        i = end;
    }
    return i;
}

// Appends what the escape at `at` ("\" and what follows) stands for to `out`; gives how many
// bytes it takes, 0 where the dialect has no such escape.
std::size_t append_escape(std::string_view text, std::size_t at, bool lenient, std::string& out) {
    if (at + 1 == text.size()) return 0;
    const char c = text[at + 1];
    if (c == 'u') {
        if (const auto character = json_escaped_character_at(text, at)) {
            append_utf8(out, character->code_point);
            return character->taken;
        }
        if (!lenient) return 0;
    } else if (const auto meant = json_short_escape(c)) {
        out += *meant;
        return 2;
    }
    if (!lenient) return 0;
    if (const int byte = c == 'x' ? hex_byte_at(text, at + 2) : -1; byte >= 0) {
        append_utf8(out, static_cast<std::uint32_t>(byte));
        return 4;
    }
    if (secret_forms::is_line_end(c)) {
        // A line continued after "\": the break is no part of the string.
        return text.substr(at + 1, 2) == "\r\n" ? 3 : 2;
    }
    // Any other character escaped stands for itself: "\'", "\q".
    out += c;
    return 2;
}

class JsonEventReader {
  public:
    JsonEventReader(std::string_view text, JsonDialect dialect, const JsonEventUse& use)
        : text_(text), lenient_(dialect == JsonDialect::lenient), use_(use) {}

    bool read() {
        if (!lenient_ && !is_valid_utf8(text_)) return false;
        std::size_t at = past_space(0);
        if (at == text_.size()) return false;
        if (lenient_ && text_[at] != '{' && text_[at] != '[') return false;
        if (!read_value(at)) return false;
        // After a "{", "[" or ",": a member or an element, or (but after a "," of strict JSON)
        // the end of its level.
        bool item_expected = true;
        bool after_comma = false;
        while (!objects_.empty()) {
            at = past_space(at);
            if (at == text_.size()) return false;
            const char c = text_[at];
            if (c == '}' || c == ']') {
                const bool object = objects_.back();
                if (c != (object ? '}' : ']') || (after_comma && !lenient_)) return false;
                objects_.pop_back();
                give(object ? JsonPart::object_close : JsonPart::array_close, {at, at + 1});
                ++at;
                item_expected = after_comma = false;
                continue;
            }
            if (!item_expected) {
                if (c != ',') return false;
                ++at;
                item_expected = after_comma = true;
                continue;
            }
            if (objects_.back()) {
                if (!read_name(at)) return false;
                at = past_space(at);
                if (at == text_.size() || text_[at] != ':') return false;
                at = past_space(at + 1);
                if (at == text_.size()) return false;
            }
            const std::size_t depth = objects_.size();
            if (!read_value(at)) return false;
            // A value that opens an object or an array is followed by its first item.
            item_expected = objects_.size() > depth;
            after_comma = false;
        }
        return past_space(at) == text_.size();
    }

  private:
    // Past white space, and in lenient JSON past comments ("// ..." to the line's end, "/* */"),
    // each given.
    std::size_t past_space(std::size_t at) {
        while (at < text_.size()) {
            if (!lenient_) {
                if (!is_json_space(text_[at])) break;
                ++at;
            } else if (const std::size_t blank = white_space_size(text_, at)) {
                at += blank;
            } else if (text_.substr(at, 2) == "//") {
                const std::size_t end = secret_forms::end_of_line(text_, at);
                give(JsonPart::comment, {at + 2, end});
                at = end;
            } else if (text_.substr(at, 2) == "/*") {
                const auto end = text_.find("*/", at + 2);
                if (end == std::string_view::npos) return text_.size();
                give(JsonPart::comment, {at + 2, end});
                at = end + 2;
            } else {
                break;
            }
        }
        return at;
    }

    // A member's name: a string, or in lenient JSON a bare word ("name: 1").
    bool read_name(std::size_t& at) {
        if (text_[at] == '"' || (lenient_ && text_[at] == '\''))
            return read_string(at, JsonPart::name);
        if (!lenient_) return false;
        const std::size_t end = bare_end(text_, at);
        if (end == at) return false;
        give(JsonPart::name, {at, end});
        at = end;
        return true;
    }

    bool read_value(std::size_t& at) {
        const char c = text_[at];
        if (c == '{' || c == '[') {
            if (objects_.size() == kMostLevels) return false;
            objects_.push_back(c == '{');
            give(c == '{' ? JsonPart::object_open : JsonPart::array_open, {at, at + 1});
            ++at;
            return true;
        }
        if (c == '"' || (lenient_ && c == '\'')) return read_string(at, JsonPart::string);
        std::size_t end = at;
        if (lenient_) {
            end = bare_end(text_, at);
        } else if (c == '-' || is_digit(c)) {
            end = number_end(text_, at);
        } else {
            for (const std::string_view word : {"true", "false", "null"}) {
                if (text_.substr(at, word.size()) == word) end = at + word.size();
            }
        }
        if (end == at) return false;
        give(JsonPart::bare, {at, end});
        at = end;
        return true;
    }

    // Past a string in quotes that starts at `at`, given as `part` decoded. False where its
    // closing quote is missing, or in strict JSON where it holds a control character or an
    // escape JSON has not.
    bool read_string(std::size_t& at, JsonPart part) {
        const char quote = text_[at];
        const std::size_t start = at + 1;
        bool decoded = false;  // whether `decoded_` holds the string's text: it holds an escape
        for (std::size_t i = start; i < text_.size();) {
            const char c = text_[i];
            if (c == quote) {
                at = i + 1;
                give(part, {start, i}, decoded ? &decoded_ : nullptr);
                return true;
            }
            if (c == '\\') {
                if (!decoded) {
                    decoded_.assign(text_.substr(start, i - start));
                    decoded = true;
                }
                const std::size_t taken = append_escape(text_, i, lenient_, decoded_);
                if (taken == 0) return false;
                i += taken;
                continue;
            }
            if (!lenient_ && static_cast<unsigned char>(c) < 0x20) return false;
            if (decoded) decoded_ += c;
            ++i;
        }
        return false;
    }

    void give(JsonPart part, Span place, const std::string* decoded = nullptr) {
        if (!use_) return;
        const std::string_view spelled = text_.substr(place.first, place.second - place.first);
        use_(JsonEvent{part, place, decoded != nullptr ? std::string_view(*decoded) : spelled,
                       spelled});
    }

    std::string_view text_;
    bool lenient_;
    const JsonEventUse& use_;
    LevelFlags objects_;   // the open levels, innermost last: whether each is an object
    std::string decoded_;  // the last string that holds an escape, decoded
};

// Gives the entries of a document from what its reader meets (`for_each_json_entry`).
class JsonEntries {
  public:
    explicit JsonEntries(const EntryUse& use) : use_(use) {}

    void take(const JsonEvent& event) {
        switch (event.part) {
            case JsonPart::object_open:
            case JsonPart::array_open:
                // An object or an array keeps the name of the member that holds it until it
                // closes.
                owns_name_.push_back(member_);
                member_ = false;
                return;
            case JsonPart::object_close:
            case JsonPart::array_close:
                if (owns_name_.back()) names_.pop();
                owns_name_.pop_back();
                return;
            case JsonPart::name:
                if (event.text.data() == event.spelled.data()) {
                    names_.push(event.text);
                } else {
                    names_.push_decoded(std::string(event.text));
                }
                member_ = true;
                return;
            case JsonPart::string:
            case JsonPart::bare:
                use_(Entry{names_.names(), event.text, event.place, event.spelled,
                           event.part == JsonPart::string ? ValueForm::quoted : ValueForm::bare});
                if (member_) names_.pop();
                member_ = false;
                return;
            case JsonPart::comment:
                return;
        }
    }

  private:
    const EntryUse& use_;
    NameStack names_;
    LevelFlags owns_name_;  // for each open level, whether it holds a member's name
    bool member_ = false;   // a member's name was met, its value not yet
};

}  // namespace

bool read_json(std::string_view text, JsonDialect dialect, const JsonEventUse& use) {
    return JsonEventReader(text, dialect, use).read();
}

bool json_decoded_places(std::string_view spelled, JsonDialect dialect, std::vector<Span>& places) {
    places.clear();
    const bool lenient = dialect == JsonDialect::lenient;
    std::string character;
    for (std::size_t at = 0; at < spelled.size();) {
        if (spelled[at] != '\\') {
            places.emplace_back(at, at + 1);
            ++at;
            continue;
        }
        character.clear();
        const std::size_t taken = append_escape(spelled, at, lenient, character);
        if (taken == 0) return false;
        places.insert(places.end(), character.size(), Span{at, at + taken});
        at += taken;
    }
    return true;
}

bool for_each_json_entry(std::string_view text, JsonDialect dialect, const EntryUse& use) {
    return read_entries_if_whole(
        [&](const EntryUse* given) {
            if (given == nullptr) return read_json(text, dialect, {});
            JsonEntries entries(*given);
            return read_json(text, dialect, [&](const JsonEvent& event) { entries.take(event); });
        },
        use);
}

bool for_each_json_token(std::string_view text, const std::function<void(const JsonToken&)>& use) {
    if (!read_json(text, JsonDialect::strict, {})) return false;
    read_json(text, JsonDialect::strict, [&](const JsonEvent& event) {
        if (event.part == JsonPart::name || event.part == JsonPart::string ||
            event.part == JsonPart::bare) {
            use(JsonToken{event.place, event.part != JsonPart::bare});
        }
    });
    return true;
}

}  // namespace zolm::features::syntax
