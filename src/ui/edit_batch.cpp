/*
 * Builds a batch of page edits as one growing JSON string, with no tree in between. Each edit
 * method calls `open`, appends its id and texts, then closes its own bracket; `take` closes the
 * outer array and starts the next one. `js_string` stands apart from the batch and turns a text
 * into a script literal.
 */
#include "ui/edit_batch.hpp"

#include <charconv>

#include "records/json_writer.hpp"

namespace zolm::ui {

namespace {

void append_id(std::string& out, NodeId id) {
    // The longest 64-bit id has 20 digits, so 24 bytes always suffice and the error code can be
    // ignored. `to_chars` writes no terminator, hence the append by range.
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, id);
    (void)ec;
    out.append(buffer, end);
}

void append_text(std::string& out, std::string_view text) {
    out.push_back(',');
    records::append_json_string(out, text);
}

}  // namespace

// Leaves the op's array unclosed, so every caller must add the `]`. `op` goes in unescaped and
// must need no escaping. After `create_text(5, "a")` and `remove(3)`, `json_` holds
// `[["tx",5,"a"],["rm",3]`.
void EditBatch::open(std::string_view op) {
    if (count_++ > 0) json_.push_back(',');
    json_ += "[\"";
    json_ += op;
    json_ += "\"";
}

void EditBatch::create_element(NodeId id, std::string_view tag, std::string_view ns) {
    open("el");
    json_.push_back(',');
    append_id(json_, id);
    append_text(json_, tag);
    append_text(json_, ns);
    json_.push_back(']');
}

void EditBatch::create_text(NodeId id, std::string_view text) {
    open("tx");
    json_.push_back(',');
    append_id(json_, id);
    append_text(json_, text);
    json_.push_back(']');
}

void EditBatch::create_placeholder(NodeId id) {
    open("ph");
    json_.push_back(',');
    append_id(json_, id);
    json_.push_back(']');
}

void EditBatch::set_attribute(NodeId id, std::string_view name, std::string_view value) {
    open("at");
    json_.push_back(',');
    append_id(json_, id);
    append_text(json_, name);
    append_text(json_, value);
    json_.push_back(']');
}

void EditBatch::remove_attribute(NodeId id, std::string_view name) {
    open("ra");
    json_.push_back(',');
    append_id(json_, id);
    append_text(json_, name);
    json_.push_back(']');
}

void EditBatch::set_value(NodeId id, std::string_view value) {
    open("pv");
    json_.push_back(',');
    append_id(json_, id);
    append_text(json_, "value");
    append_text(json_, value);
    json_.push_back(']');
}

void EditBatch::set_checked(NodeId id, bool checked) {
    open("pc");
    json_.push_back(',');
    append_id(json_, id);
    // The literal carries the closing bracket too.
    json_ += checked ? ",true]" : ",false]";
}

void EditBatch::set_text(NodeId id, std::string_view text) {
    open("st");
    json_.push_back(',');
    append_id(json_, id);
    append_text(json_, text);
    json_.push_back(']');
}

void EditBatch::insert(NodeId parent, NodeId id, NodeId before) {
    open("in");
    json_.push_back(',');
    append_id(json_, parent);
    json_.push_back(',');
    append_id(json_, id);
    json_.push_back(',');
    append_id(json_, before);
    json_.push_back(']');
}

void EditBatch::remove(NodeId id) {
    open("rm");
    json_.push_back(',');
    append_id(json_, id);
    json_.push_back(']');
}

std::string EditBatch::take() {
    std::string out = std::move(json_);
    out.push_back(']');
    // A moved-from string has unspecified content, so the opening bracket is set anew. An empty
    // batch yields `[]`.
    json_.assign(1, '[');
    count_ = 0;
    return out;
}

std::string js_string(std::string_view text) {
    std::string out;
    records::append_json_string(out, text);
    // JSON allows U+2028 and U+2029 raw; older script parsers end a line there.
    std::string safe;
    safe.reserve(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Near the end `compare` sees fewer than three bytes, which cannot match.
        if (out.compare(i, 3, "\xE2\x80\xA8") == 0) {
            safe += "\\u2028";
            // With the loop's own `++i`, this skips all three bytes of the character.
            i += 2;
        } else if (out.compare(i, 3, "\xE2\x80\xA9") == 0) {
            safe += "\\u2029";
            i += 2;
        } else {
            safe.push_back(out[i]);
        }
    }
    return safe;
}

}  // namespace zolm::ui
