#include "features/common/secret_forms/json.hpp"

#include <string>

#include "base/text.hpp"
#include "features/common/secret_forms/chars.hpp"
#include "features/common/secret_forms/name_value_lists.hpp"
#include "features/common/secret_forms/names.hpp"
#include "records/json_reader.hpp"

namespace zolm::features::secret_forms {

namespace {

// The text of a scalar token as a member's value: a string's or a number's; none for the rest.
std::string scalar_text(const records::Token& token) {
    using records::TokenKind;
    switch (token.kind) {
        case TokenKind::String:
        case TokenKind::Float:
            return token.text;
        case TokenKind::Int:
            return std::to_string(token.int_value);
        case TokenKind::Uint:
            return std::to_string(token.uint_value);
        default:
            return {};
    }
}

// Whether the JSON value at the cursor holds a secret (see `has_secret_json`); `secret` says it
// stands under a secret name. Once it has found a secret it leaves the cursor where it is.
bool holds_secret_json(records::Cursor& cursor, bool secret, TextRule secret_text) {
    using records::TokenKind;
    const records::Token token = cursor.next();
    switch (token.kind) {
        case TokenKind::BeginObject:
        case TokenKind::BeginArray: {
            NameValueMembers members;
            while (cursor.peek().kind != TokenKind::EndObject &&
                   cursor.peek().kind != TokenKind::EndArray) {
                bool member_secret = secret;
                if (cursor.peek().kind == TokenKind::Key) {
                    const std::string name = cursor.next().text;
                    const std::string text = scalar_text(cursor.peek());
                    members.read(name, text);
                    if (members.hold_secret()) return true;
                    // {"key": "region"} names a setting; {"key": "0123abcd"} holds a key.
                    const bool names_setting = cursor.peek().kind == TokenKind::String &&
                                               is_key_alone(name) && is_plain_name(trim(text));
                    member_secret = secret || (has_secret_name(name) && !names_setting);
                }
                if (holds_secret_json(cursor, member_secret, secret_text)) return true;
            }
            cursor.next();
            return false;
        }
        case TokenKind::String:
            // A string that is a flag, "TRUE" as true, holds nothing, as a flag in text does.
            if (const std::string_view text = trim(token.text); text.empty() || is_flag(text))
                return false;
            return secret || secret_text(token.text);
        case TokenKind::Int:
        case TokenKind::Uint:
        case TokenKind::Float:
            return secret;
        case TokenKind::Null:
        case TokenKind::Bool:
        case TokenKind::Key:
        case TokenKind::EndObject:
        case TokenKind::EndArray:
            break;
    }
    return false;
}

}  // namespace

bool is_json_document(std::string_view value) {
    return (value.starts_with('{') || value.starts_with('[')) && !records::json_text_error(value);
}

bool has_secret_json(std::string_view document, TextRule secret_text) {
    records::Cursor cursor(document);
    return holds_secret_json(cursor, false, secret_text);
}

}  // namespace zolm::features::secret_forms
