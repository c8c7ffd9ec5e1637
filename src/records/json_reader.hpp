#pragma once
// The strict JSON reader under every record. A document is read in two passes over its text:
// the first checks the whole text (syntax, trailing text, nesting depth, size) and keeps nothing;
// the second walks it token by token, so reading needs memory for the record being built and
// one token, never a copy of the document. Every member of an object is seen, duplicates
// included, so that a record reader can tell a duplicate field from a map key given twice and
// skip unknown members at any depth.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zolm::records {

// Deeper nesting than any record needs; a document beyond it is refused before it is read.
inline constexpr std::size_t kMaxJsonDepth = 512;
// Far beyond any real document of the program (a history of 500 chains is about 2 MB).
inline constexpr std::size_t kMaxDocumentBytes = std::size_t{64} << 20;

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
    std::string text;  // String and Key; the number's own text for Float
};

// A reading failure; its text is what the document readers return.
class ReadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Why the text is not one whole JSON document, or none when it is. Whitespace (space, tab, line
// feed, carriage return) may stand before and after the value; a byte-order mark, a second
// value, other trailing text, nesting deeper than kMaxJsonDepth and a text longer than
// kMaxDocumentBytes fail.
std::optional<std::string> json_text_error(std::string_view text);

// Walks a text that `json_text_error` accepted. Readers take tokens in order and skip whole
// values they do not know.
class Cursor {
  public:
    explicit Cursor(std::string_view text);
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    const Token& peek() const { return current_; }
    Token next();
    void skip_value();

  private:
    void advance();

    struct Lexer;
    std::unique_ptr<Lexer> lexer_;
    Token current_;
    std::vector<bool> in_object_;  // the open containers, innermost last
    bool expect_key_ = false;
};

// How a token is named in "invalid type: {}, expected {}": null, boolean `true`, integer `5`,
// floating point `1.5`, string "abc", map, sequence.
std::string describe_token(const Token& token);

[[noreturn]] void fail_invalid_type(const Token& token, std::string_view expected);

}  // namespace zolm::records
