#include "features/common/secret_forms/json.hpp"

#include "base/text.hpp"
#include "features/common/secret_forms/names.hpp"
#include "records/json_reader.hpp"

namespace zolm::features::secret_forms {

namespace {

// Whether the JSON value at the cursor holds a secret (see `has_secret_json`); `secret` says it
// stands under a secret name. Once it has found a secret it leaves the cursor where it is.
bool holds_secret_json(records::Cursor& cursor, bool secret, TextRule secret_text) {
    using records::TokenKind;
    const records::Token token = cursor.next();
    switch (token.kind) {
        case TokenKind::BeginObject:
        case TokenKind::BeginArray:
            while (cursor.peek().kind != TokenKind::EndObject &&
                   cursor.peek().kind != TokenKind::EndArray) {
                bool member_secret = secret;
                if (cursor.peek().kind == TokenKind::Key) {
                    member_secret = has_secret_name(cursor.next().text) || secret;
                }
                if (holds_secret_json(cursor, member_secret, secret_text)) return true;
            }
            cursor.next();
            return false;
        case TokenKind::String:
            if (trim(token.text).empty()) return false;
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
