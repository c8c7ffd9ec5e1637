#pragma once
// The edits that turn the page's DOM into the latest render, sent to the page as one JSON array
// per flush. Every op is a JSON array whose first element names it:
//
//   ["el", id, tag, ns]         create an element (ns: "" for HTML, "svg" for the SVG namespace)
//   ["tx", id, text]            create a text node
//   ["ph", id]                  create a placeholder (an empty comment) that holds a place
//   ["at", id, name, value]     set an attribute (names are case-sensitive: viewBox)
//   ["ra", id, name]            remove an attribute
//   ["pv", id, "value", text]   set the value property, only when it differs from the page's
//   ["pc", id, checked]         set the checked property (true or false)
//   ["st", id, text]            replace a text node's text
//   ["in", parent, id, before]  insert (or move) node id into parent before node `before`;
//                               before 0 appends
//   ["rm", id]                  remove a node with its subtree and forget their ids
//
// Id 1 is the page's root element (the element with id "zolm-root"); ids are never reused.
//
// Events travel the other way as one JSON object per DOM event:
//   {"node": id, "type": "click"|"input"|"change"|"keydown"|"keypress"|"submit",
//    "value": text, "checked": bool, "key": text}
// and a click on a link as {"link": href}: the page never navigates.

#include <cstdint>
#include <string>
#include <string_view>

namespace zolm::ui {

using NodeId = std::uint64_t;
inline constexpr NodeId kRootNode = 1;

class EditBatch {
  public:
    void create_element(NodeId id, std::string_view tag, std::string_view ns);
    void create_text(NodeId id, std::string_view text);
    void create_placeholder(NodeId id);
    void set_attribute(NodeId id, std::string_view name, std::string_view value);
    void remove_attribute(NodeId id, std::string_view name);
    void set_value(NodeId id, std::string_view value);
    void set_checked(NodeId id, bool checked);
    void set_text(NodeId id, std::string_view text);
    void insert(NodeId parent, NodeId id, NodeId before);
    void remove(NodeId id);

    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    // The JSON array; the batch is empty afterwards.
    std::string take();

  private:
    void open(std::string_view op);
    std::string json_ = "[";
    std::size_t count_ = 0;
};

// A text as a JavaScript string literal (JSON, with U+2028 and U+2029 escaped too), the only way
// outside data enters a script.
std::string js_string(std::string_view text);

}  // namespace zolm::ui
