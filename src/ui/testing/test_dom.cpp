/*
 * Keeps a page's node tree in memory, changes it by JSON edit batches and answers queries about
 * it. The id map owns the nodes, while parent and child links are plain pointers, so erasing a map
 * entry is what ends a node. Edits create nodes unattached and link them in a separate step;
 * searches and serialisation start at the root and therefore see only linked nodes. Class names
 * met in the edits also go into a set shared by the whole process, guarded by a mutex.
 */
#include "ui/testing/test_dom.hpp"

#include <algorithm>
#include <functional>
#include <mutex>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace zolm::ui::testing {

namespace {

struct RenderedClasses {
    std::mutex mutex;
    std::set<std::string> names;
};

// The function-local static is built on first use and lasts for the process, so names pile up
// across TestDom instances.
RenderedClasses& rendered() {
    static RenderedClasses classes;
    return classes;
}

// Splits on spaces, tabs and newlines, and a run of them yields no empty names. For " a  b", the
// first pass drops one space and stores "a"; the second drops two and stores "b".
void note_classes(std::string_view list) {
    RenderedClasses& classes = rendered();
    const std::scoped_lock lock(classes.mutex);
    while (!list.empty()) {
        const auto start = list.find_first_not_of(" \t\n");
        if (start == std::string_view::npos) break;
        list.remove_prefix(start);
        // find_first_of gives npos for the last name; min turns that into the remaining length,
        // which remove_prefix needs to stay in range.
        const auto end = std::min(list.find_first_of(" \t\n"), list.size());
        classes.names.emplace(list.substr(0, end));
        list.remove_prefix(end);
    }
}

// Escapes differ by place: a quote would end an attribute value but is harmless in text, while ">"
// is escaped in text only. Thus a"> becomes a&quot;> as an attribute and a"&gt; as text.
std::string escape(std::string_view text, bool attribute) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += attribute ? ">" : "&gt;";
                break;
            case '"':
                out += attribute ? "&quot;" : "\"";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

// Visits a node before its children, in sibling order, so matches come out in document order.
void collect(DomNode& node, const std::function<bool(const DomNode&)>& match,
             std::vector<DomNode*>& out) {
    if (match(node)) out.push_back(&node);
    for (DomNode* child : node.children)
        collect(*child, match, out);
}

}  // namespace

// Returns a copy, so the caller can go through it without holding the lock.
std::set<std::string> rendered_classes() {
    RenderedClasses& classes = rendered();
    const std::scoped_lock lock(classes.mutex);
    return classes.names;
}

std::optional<std::string> DomNode::attr(std::string_view name) const {
    auto it = attributes.find(std::string(name));
    if (it == attributes.end()) return std::nullopt;
    return it->second;
}

// Compares whole names between single spaces. In "btn primary", a search for "primary" rejects
// "btn", drops four characters and then matches the rest; "prim" matches nothing.
bool DomNode::has_class(std::string_view name) const {
    auto classes = attr("class");
    if (!classes) return false;
    std::string_view rest = *classes;
    while (!rest.empty()) {
        const auto space = rest.find(' ');
        // With no space left, substr(0, npos) is the whole remainder, so the last name is compared
        // before the loop ends.
        if (rest.substr(0, space) == name) return true;
        if (space == std::string_view::npos) break;
        rest.remove_prefix(space + 1);
    }
    return false;
}

std::string DomNode::text_content() const {
    if (kind == Kind::Text) return text;
    std::string out;
    for (const DomNode* child : children)
        out += child->text_content();
    return out;
}

// The root is created here and not by an edit, so the first batch already has a parent to insert
// into.
TestDom::TestDom() {
    auto root = std::make_unique<DomNode>();
    root->id = kRootNode;
    root->tag = "div";
    root->attributes["id"] = "zolm-root";
    root_ = root.get();
    nodes_[kRootNode] = std::move(root);
}

DomNode* TestDom::node(NodeId id) {
    auto it = nodes_.find(id);
    return it == nodes_.end() ? nullptr : it->second.get();
}

// Unlinks the node from its parent but leaves it in the map, so it can be inserted elsewhere with
// its subtree intact.
void TestDom::detach(DomNode& node) {
    if (!node.parent) return;
    auto& siblings = node.parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &node), siblings.end());
    node.parent = nullptr;
}

// Erases descendants first, while the node that lists them still exists. Each call touches the map
// and not the parent's child list, so the loop in the caller stays valid; apply() detaches the top
// node beforehand. Pointers to these nodes dangle afterwards.
void TestDom::forget(DomNode& node) {
    for (DomNode* child : node.children)
        forget(*child);
    nodes_.erase(node.id);
}

// Each op is an array of name, node id and arguments. Edits take effect one by one with no
// rollback: if the third throws, the first two stay applied.
void TestDom::apply(const std::string& batch) {
    const auto ops = nlohmann::json::parse(batch);
    for (const auto& op : ops) {
        const std::string name = op.at(0);
        const NodeId id = op.at(1);
        auto need = [&](NodeId which) -> DomNode& {
            DomNode* n = node(which);
            if (!n)
                throw std::runtime_error("edit " + name + " names unknown node " +
                                         std::to_string(which));
            return *n;
        };
        // Registers a node without a parent. The reference outlives the move into the map because
        // the node stays at its heap address. An id can be used again only after "rm" has erased
        // its node.
        auto make = [&](DomNode::Kind kind) -> DomNode& {
            if (nodes_.count(id)) throw std::runtime_error("node id reused: " + std::to_string(id));
            auto fresh = std::make_unique<DomNode>();
            fresh->kind = kind;
            fresh->id = id;
            DomNode& ref = *fresh;
            nodes_[id] = std::move(fresh);
            return ref;
        };
        if (name == "el") {
            auto& n = make(DomNode::Kind::Element);
            n.tag = op.at(2);
            n.ns = op.at(3);
        } else if (name == "tx") {
            make(DomNode::Kind::Text).text = op.at(2);
        } else if (name == "ph") {
            make(DomNode::Kind::Placeholder);
        } else if (name == "at") {
            const std::string attribute = op.at(2);
            const std::string value = op.at(3);
            if (attribute == "class") note_classes(value);
            need(id).attributes[attribute] = value;
        } else if (name == "ra") {
            need(id).attributes.erase(op.at(2).get<std::string>());
        } else if (name == "pv") {
            need(id).value = op.at(3);
        } else if (name == "pc") {
            need(id).checked = op.at(2);
        } else if (name == "st") {
            need(id).text = op.at(2);
        } else if (name == "in") {
            DomNode& parent = need(id);
            DomNode& child = need(op.at(2));
            const NodeId before_id = op.at(3);
            // Detach comes before any iterator is taken, as the child may already be in this list
            // and erasing it would invalidate them. With children A, B, C, inserting A before C
            // first leaves B, C, then gives B, A, C.
            detach(child);
            auto& siblings = parent.children;
            auto at = siblings.end();
            // An id of 0 stands for no following sibling, so the child is appended.
            if (before_id != 0) {
                DomNode& before = need(before_id);
                at = std::find(siblings.begin(), siblings.end(), &before);
                if (at == siblings.end())
                    throw std::runtime_error("insert before a node of another parent");
            }
            siblings.insert(at, &child);
            child.parent = &parent;
        } else if (name == "rm") {
            DomNode& n = need(id);
            detach(n);
            forget(n);
        } else {
            throw std::runtime_error("unknown edit " + name);
        }
    }
}

// Attributes live in a sorted map, so the output doesn't depend on the order in which they were
// set.
std::string TestDom::serialize(const DomNode& node) {
    switch (node.kind) {
        case DomNode::Kind::Text:
            return escape(node.text, false);
        case DomNode::Kind::Placeholder:
            return "<!---->";
        case DomNode::Kind::Element:
            break;
    }
    std::string out = "<" + node.tag;
    for (const auto& [name, value] : node.attributes)
        out += " " + name + "=\"" + escape(value, true) + "\"";
    // The leading dot keeps the live value and checked state apart from attributes of the same
    // name, which may differ.
    if (node.tag == "input" || node.tag == "textarea" || node.tag == "select") {
        out += " .value=\"" + escape(node.value, true) + "\"";
    }
    if (node.tag == "input") out += node.checked ? " .checked=\"true\"" : " .checked=\"false\"";
    out += ">";
    for (const DomNode* child : node.children)
        out += serialize(*child);
    return out + "</" + node.tag + ">";
}

std::string TestDom::serialize() const {
    std::string out;
    for (const DomNode* child : root_->children)
        out += serialize(*child);
    return out;
}

std::vector<DomNode*> TestDom::find_all(const std::function<bool(const DomNode&)>& match) {
    std::vector<DomNode*> out;
    collect(*root_, match, out);
    return out;
}

DomNode* TestDom::find(const std::function<bool(const DomNode&)>& match) {
    auto all = find_all(match);
    return all.empty() ? nullptr : all.front();
}

// Comparing optionals keeps nodes without an id from matching, even when the id searched for is
// empty.
DomNode* TestDom::by_id(std::string_view id) {
    return find([&](const DomNode& n) {
        return n.attr("id") == std::optional<std::string>(std::string(id));
    });
}

std::vector<DomNode*> TestDom::by_class(std::string_view cls) {
    return find_all([&](const DomNode& n) { return n.has_class(cls); });
}

// The text includes that of descendants and must match in full. If nested elements of the same tag
// both qualify, the outer one is returned, since it is visited first.
DomNode* TestDom::by_text(std::string_view tag, std::string_view text) {
    return find([&](const DomNode& n) {
        return n.kind == DomNode::Kind::Element && n.tag == tag && n.text_content() == text;
    });
}

}  // namespace zolm::ui::testing
