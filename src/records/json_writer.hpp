#pragma once
// Streaming writer for the two JSON forms of the program's files: pretty (two-space indentation,
// one member or element per line, "[]" and "{}" when empty, no final line break) and compact
// (no blank anywhere).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zolm::records {

enum class JsonStyle { Pretty, Compact };

class JsonWriter {
  public:
    explicit JsonWriter(JsonStyle style, std::string& out) : style_(style), out_(out) {}

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    // Starts the next member of the current object; its value follows.
    void key(std::string_view name);

    void string(std::string_view text);
    void integer(std::int64_t value);
    void unsigned_integer(std::uint64_t value);
    // Shortest text that reads back as the same double, always with a point or an exponent;
    // not finite numbers become null.
    void floating(double value);
    void boolean(bool value);
    void null();

  private:
    struct Level {
        bool empty = true;
    };
    void before_value();
    void newline_indent(std::size_t depth);
    void close(char bracket);

    JsonStyle style_;
    std::string& out_;
    std::vector<Level> levels_;
    bool after_key_ = false;
};

// JSON string escaping as the files use it: \" \\ \b \t \n \f \r, other control characters as
// \u00xx in lower case, everything else (non-ASCII included) as raw UTF-8.
void append_json_string(std::string& out, std::string_view text);

// The shortest round-trip form of a finite double with a decimal point or an exponent: 100.0,
// 66.66666666666667, 1e-7.
void append_json_double(std::string& out, double value);

}  // namespace zolm::records
