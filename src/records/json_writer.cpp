/*
 * Builds JSON text by appending to a string the caller owns, with no document tree in between.
 * Each key, value and opening bracket passes through before_value, which decides on the comma and
 * line break from the innermost open level; close removes that level again. Between calls the
 * writer keeps a stack of open levels and a flag saying that a key was just written. Calls must
 * nest properly: one value after a key, and one end for each begin.
 */
#include "records/json_writer.hpp"

#include <charconv>
#include <cmath>

namespace zolm::records {

void append_json_string(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    // Plain bytes are copied in runs: run_start marks the first byte not yet written, and an
    // escape first flushes the run before it. For ab"c the appends are ab, then \", then c after
    // the loop.
    std::size_t run_start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up are not taken for control characters where
        // char is signed.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.data() + run_start, i - run_start);
        run_start = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += "\\u00";
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 0xF]);
        }
    }
    out.append(text.data() + run_start, text.size() - run_start);
    out.push_back('"');
}

void append_json_double(std::string& out, double value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;  // 32 characters always hold a shortest double
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const auto e = text.find('e');
    if (e == std::string_view::npos) {
        out.append(text);
        // Without the suffix, 100 would read back as an integer token instead of a Float.
        if (text.find('.') == std::string_view::npos) out += ".0";
        return;
    }
    // "1e+16" and "1.5e-07" become "1e16" and "1.5e-7".
    out.append(text.substr(0, e + 1));
    std::string_view exponent = text.substr(e + 1);
    if (!exponent.empty() && exponent.front() == '+') exponent.remove_prefix(1);
    if (!exponent.empty() && exponent.front() == '-') {
        out.push_back('-');
        exponent.remove_prefix(1);
    }
    // Stops at the last digit, so the exponent never ends up empty.
    while (exponent.size() > 1 && exponent.front() == '0')
        exponent.remove_prefix(1);
    out.append(exponent);
}

void JsonWriter::newline_indent(std::size_t depth) {
    out_.push_back('\n');
    out_.append(depth * 2, ' ');
}

void JsonWriter::before_value() {
    // key already wrote the comma and indentation, so the value stays on its line.
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (levels_.empty()) return;
    Level& level = levels_.back();
    if (!level.empty) out_.push_back(',');
    level.empty = false;
    if (style_ == JsonStyle::Pretty) newline_indent(levels_.size());
}

void JsonWriter::key(std::string_view name) {
    before_value();
    append_json_string(out_, name);
    out_ += style_ == JsonStyle::Pretty ? ": " : ":";
    after_key_ = true;
}

void JsonWriter::begin_object() {
    before_value();
    out_.push_back('{');
    levels_.push_back({});
}

void JsonWriter::begin_array() {
    before_value();
    out_.push_back('[');
    levels_.push_back({});
}

void JsonWriter::close(char bracket) {
    const bool empty = levels_.back().empty;
    // Popped before indenting, so the bracket lines up with the line that opened the container.
    levels_.pop_back();
    if (!empty && style_ == JsonStyle::Pretty) newline_indent(levels_.size());
    out_.push_back(bracket);
}

void JsonWriter::end_object() {
    close('}');
}
void JsonWriter::end_array() {
    close(']');
}

void JsonWriter::string(std::string_view text) {
    before_value();
    append_json_string(out_, text);
}

void JsonWriter::integer(std::int64_t value) {
    before_value();
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    out_.append(buffer, end);
}

void JsonWriter::unsigned_integer(std::uint64_t value) {
    before_value();
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    out_.append(buffer, end);
}

void JsonWriter::floating(double value) {
    // Tested ahead of before_value because null calls it too; a second call inside an array would
    // add a stray comma.
    if (!std::isfinite(value)) {
        null();
        return;
    }
    before_value();
    append_json_double(out_, value);
}

void JsonWriter::boolean(bool value) {
    before_value();
    out_ += value ? "true" : "false";
}

void JsonWriter::null() {
    before_value();
    out_ += "null";
}

}  // namespace zolm::records
