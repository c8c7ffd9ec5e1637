#pragma once
// The strict JSON reader under every record: the text is parsed once into a flat token list (a
// tape) that keeps every member of an object, duplicates included, so that a record reader can
// tell a duplicate field from a map key given twice and skip unknown members at any depth.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace zolm::records {

enum class TokenKind : std::uint8_t {
    Null,
    Bool,
    Int,    // negative integer
    Uint,   // integer >= 0
    Float,  // number with a fraction or an exponent, or an integer beyond 64 bits
    String,
    Key,
    BeginObject,
    EndObject,
    BeginArray,
    EndArray,
};

struct Token {
    TokenKind kind = TokenKind::Null;
    bool boolean = false;
    std::int64_t int_value = 0;
    std::uint64_t uint_value = 0;
    double float_value = 0;
    std::string text;     // String and Key; the number's own text for Float
    std::size_t end = 0;  // BeginObject/BeginArray: index just past the matching End token
};

// A reading failure; its text is what the document readers return.
class ReadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Parses one whole JSON document. Whitespace (space, tab, line feed, carriage return) may stand
// before and after the value; a byte-order mark, a second value or any other trailing text fails.
Result<std::vector<Token>> tokenize_json(std::string_view text);

// Walks a tape. Readers take tokens in order and skip whole values they do not know.
class Cursor {
  public:
    explicit Cursor(const std::vector<Token>& tokens) : tokens_(tokens) {}

    const Token& peek() const { return tokens_[pos_]; }
    const Token& next() { return tokens_[pos_++]; }
    void skip_value();
    bool at_end() const { return pos_ >= tokens_.size(); }

  private:
    const std::vector<Token>& tokens_;
    std::size_t pos_ = 0;
};

// How a token is named in "invalid type: {}, expected {}": null, boolean `true`, integer `5`,
// floating point `1.5`, string "abc", map, sequence.
std::string describe_token(const Token& token);

[[noreturn]] void fail_invalid_type(const Token& token, std::string_view expected);

}  // namespace zolm::records
