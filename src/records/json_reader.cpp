/*
 * Handles JSON text in two passes. json_text_error first checks the whole text for size,
 * byte-order mark, syntax and nesting depth, without building a document. Cursor then walks the
 * text with nlohmann's lexer, which knows tokens but no grammar, and tracks the open containers
 * itself to tell keys from strings. Cursor therefore needs a text that has passed the check.
 * describe_token and fail_invalid_type word the error for a token of the wrong type.
 */
#include "records/json_reader.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "records/json_writer.hpp"

namespace zolm::records {
namespace {

// Checks a whole text with nlohmann's SAX parser, keeping only the nesting depth.
class TextChecker final : public nlohmann::json_sax<nlohmann::json> {
  public:
    // Stays empty unless a callback has a reason to give; json_text_error then falls back to a
    // general message.
    std::string error;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        error = ex.what();
        return false;
    }

  private:
    bool open() {
        // The new level is counted before the comparison, so exactly kMaxJsonDepth nested
        // containers pass and one more stops the parse.
        if (++depth_ <= kMaxJsonDepth) return true;
        error = fmt::format("nesting deeper than {} levels", kMaxJsonDepth);
        return false;
    }
    bool close() {
        --depth_;
        return true;
    }

    std::size_t depth_ = 0;
};

using TextAdapter = nlohmann::detail::iterator_input_adapter<const char*>;

}  // namespace

std::optional<std::string> json_text_error(std::string_view text) {
    // The size is tested before any parsing, so an oversized text costs no scan.
    if (text.size() > kMaxDocumentBytes) {
        return fmt::format("a document of {} bytes is beyond the limit of {} bytes", text.size(),
                           kMaxDocumentBytes);
    }
    // The library skips a byte-order mark silently; the files' rules count it as an error.
    if (text.starts_with("\xEF\xBB\xBF")) {
        return "expected value at line 1 column 1 (byte-order mark)";
    }
    TextChecker checker;
    // Strict mode also rejects anything but whitespace after the first value, which Cursor counts
    // on at the end of input.
    const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &checker,
                                              nlohmann::json::input_format_t::json,
                                              /*strict=*/true, /*ignore_comments=*/false);
    if (ok) return std::nullopt;
    return checker.error.empty() ? "invalid JSON" : checker.error;
}

struct Cursor::Lexer {
    // The lexer reads directly from these characters, so the text must outlive the Cursor.
    explicit Lexer(std::string_view text)
        : lexer(TextAdapter(text.data(), text.data() + text.size()), /*ignore_comments=*/false) {}
    nlohmann::detail::lexer<nlohmann::json, TextAdapter> lexer;
};

// The first token is read at once, so current_ is filled before any call to next() or
// skip_value().
Cursor::Cursor(std::string_view text) : lexer_(std::make_unique<Lexer>(text)) {
    advance();
}

// Defined here because unique_ptr needs the complete Lexer type to delete it.
Cursor::~Cursor() = default;

// Hands out the token already read and reads the one after it, so the cursor stays one token
// ahead.
Token Cursor::next() {
    Token token = std::move(current_);
    advance();
    return token;
}

void Cursor::advance() {
    using Type = nlohmann::detail::lexer_base<nlohmann::json>::token_type;
    auto& lexer = lexer_->lexer;
    // A null literal and the end of input both return this fresh token unchanged, so Token's
    // default kind has to be Null.
    current_ = Token{};
    for (;;) {
        const Type token = lexer.scan();
        switch (token) {
            case Type::name_separator:
                continue;
            case Type::value_separator:
                // After a comma, the innermost open container decides. In {"a":["x","y"],"b":1}
                // the comma inside the array leaves "y" a string, while the one after "]" makes
                // "b" a key.
                expect_key_ = !in_object_.empty() && in_object_.back();
                continue;
            case Type::begin_object:
                in_object_.push_back(true);
                expect_key_ = true;
                current_.kind = TokenKind::BeginObject;
                return;
            case Type::begin_array:
                in_object_.push_back(false);
                expect_key_ = false;
                current_.kind = TokenKind::BeginArray;
                return;
            case Type::end_object:
            case Type::end_array: {
                // The kind of end comes from the stack, not from the bracket itself. The stack is
                // not tested for being empty: the earlier check guarantees that each closing
                // bracket has its opening one.
                const bool object = in_object_.back();
                in_object_.pop_back();
                expect_key_ = false;
                current_.kind = object ? TokenKind::EndObject : TokenKind::EndArray;
                return;
            }
            case Type::value_string:
                // The lexer reports keys and string values as the same token type; only
                // expect_key_ tells them apart. It is cleared here so that the string after the
                // colon counts as a value.
                current_.kind = expect_key_ ? TokenKind::Key : TokenKind::String;
                expect_key_ = false;
                current_.text = std::move(lexer.get_string());
                return;
            case Type::literal_null:
                return;
            case Type::literal_true:
            case Type::literal_false:
                current_.kind = TokenKind::Bool;
                current_.boolean = token == Type::literal_true;
                return;
            case Type::value_unsigned:
                current_.kind = TokenKind::Uint;
                current_.uint_value = lexer.get_number_unsigned();
                return;
            case Type::value_integer: {
                // The lexer reports integers >= 0 as unsigned; "-0" is the only other one.
                const std::int64_t value = lexer.get_number_integer();
                if (value >= 0) {
                    current_.kind = TokenKind::Uint;
                    current_.uint_value = static_cast<std::uint64_t>(value);
                } else {
                    current_.kind = TokenKind::Int;
                    current_.int_value = value;
                }
                return;
            }
            case Type::value_float:
                current_.kind = TokenKind::Float;
                current_.float_value = lexer.get_number_float();
                // The spelling in the text is kept beside the number so that describe_token can
                // show 1.50 as 1.50, not as 1.5.
                current_.text = lexer.get_string();
                return;
            case Type::end_of_input:
                // Past the one value: what remains is whitespace, as the check made sure.
                return;
            case Type::uninitialized:
            case Type::parse_error:
            case Type::literal_or_value:
                // A checked text does not get here.
                throw ReadError("invalid JSON");
        }
    }
}

// Steps over one whole value and leaves current_ on the token after it. For [1,[2]] the depth runs
// 1, 1, 2, 2, 1, 0 over six tokens; a plain value ends after one pass with depth 0. It must start
// on the first token of a value: on an end token the unsigned depth would wrap below zero.
void Cursor::skip_value() {
    std::size_t depth = 0;
    do {
        const TokenKind kind = current_.kind;
        if (kind == TokenKind::BeginObject || kind == TokenKind::BeginArray) ++depth;
        if (kind == TokenKind::EndObject || kind == TokenKind::EndArray) --depth;
        advance();
    } while (depth > 0);
}

std::string describe_token(const Token& token) {
    switch (token.kind) {
        case TokenKind::Null:
            return "null";
        case TokenKind::Bool:
            return fmt::format("boolean `{}`", token.boolean);
        case TokenKind::Int:
            return fmt::format("integer `{}`", token.int_value);
        case TokenKind::Uint:
            return fmt::format("integer `{}`", token.uint_value);
        case TokenKind::Float:
            return fmt::format("floating point `{}`", token.text);
        case TokenKind::String: {
            std::string quoted;
            // Written as a JSON string, so quotes and control characters inside the text appear
            // escaped in the message.
            append_json_string(quoted, token.text);
            return "string " + quoted;
        }
        case TokenKind::BeginObject:
            return "map";
        case TokenKind::BeginArray:
            return "sequence";
        case TokenKind::Key:
        case TokenKind::EndObject:
        case TokenKind::EndArray:
            break;
    }
    // Keys share this wording with the two end tokens, as none of them starts a value.
    return "end of value";
}

// Does not return. A Uint token of 5 gives "invalid type: integer `5`, expected " followed by the
// caller's wording.
void fail_invalid_type(const Token& token, std::string_view expected) {
    throw ReadError(fmt::format("invalid type: {}, expected {}", describe_token(token), expected));
}

}  // namespace zolm::records
