#include "records/json_reader.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "records/json_writer.hpp"

namespace zolm::records {
namespace {

// Collects nlohmann's SAX events into the tape.
class TapeBuilder final : public nlohmann::json_sax<nlohmann::json> {
  public:
    std::vector<Token> tokens;
    std::string error;

    bool null() override {
        push(TokenKind::Null);
        return true;
    }
    bool boolean(bool value) override {
        push(TokenKind::Bool).boolean = value;
        return true;
    }
    bool number_integer(number_integer_t value) override {
        // nlohmann reports integers >= 0 as unsigned; "-0" is the only non-negative one here.
        if (value >= 0) return number_unsigned(static_cast<std::uint64_t>(value));
        push(TokenKind::Int).int_value = value;
        return true;
    }
    bool number_unsigned(number_unsigned_t value) override {
        push(TokenKind::Uint).uint_value = value;
        return true;
    }
    bool number_float(number_float_t value, const string_t& text) override {
        Token& token = push(TokenKind::Float);
        token.float_value = value;
        token.text = text;
        return true;
    }
    bool string(string_t& value) override {
        push(TokenKind::String).text = std::move(value);
        return true;
    }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(TokenKind::BeginObject); }
    bool key(string_t& value) override {
        push(TokenKind::Key).text = std::move(value);
        return true;
    }
    bool end_object() override { return close(TokenKind::EndObject); }
    bool start_array(std::size_t) override { return open(TokenKind::BeginArray); }
    bool end_array() override { return close(TokenKind::EndArray); }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        error = ex.what();
        return false;
    }

  private:
    Token& push(TokenKind kind) {
        tokens.emplace_back().kind = kind;
        return tokens.back();
    }
    bool open(TokenKind kind) {
        open_.push_back(tokens.size());
        push(kind);
        return true;
    }
    bool close(TokenKind kind) {
        push(kind);
        tokens[open_.back()].end = tokens.size();
        open_.pop_back();
        return true;
    }

    std::vector<std::size_t> open_;
};

}  // namespace

Result<std::vector<Token>> tokenize_json(std::string_view text) {
    // The library skips a byte-order mark silently; the files' rules count it as an error.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") {
        return Error{"expected value at line 1 column 1 (byte-order mark)"};
    }
    TapeBuilder builder;
    const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder,
                                              nlohmann::json::input_format_t::json,
                                              /*strict=*/true, /*ignore_comments=*/false);
    if (!ok) return Error{builder.error.empty() ? "invalid JSON" : builder.error};
    return std::move(builder.tokens);
}

void Cursor::skip_value() {
    const Token& token = tokens_[pos_];
    if (token.kind == TokenKind::BeginObject || token.kind == TokenKind::BeginArray) {
        pos_ = token.end;
    } else {
        ++pos_;
    }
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
    return "end of value";
}

void fail_invalid_type(const Token& token, std::string_view expected) {
    throw ReadError(fmt::format("invalid type: {}, expected {}", describe_token(token), expected));
}

}  // namespace zolm::records
