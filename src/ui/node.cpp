/*
 * Builds the values that describe a piece of the page before it is mounted. A builder owns one
 * NodeData block; its chained calls fill that block and pass the same builder on as an rvalue, and
 * calling it with children moves the block into a Node. Texts, fragments and placeholders come
 * from free functions instead. Ownership moves along and is not shared, so a builder or node that
 * was moved from holds no data and must not be used again.
 */
#include "ui/node.hpp"

#include "base/direction_controls.hpp"

namespace zolm::ui {

Node::Node() : data_(std::make_unique<detail::NodeData>()) {}
// Defaulted here, where NodeData is complete: the class in node.hpp sees only a forward
// declaration, and the unique_ptr needs the full type to delete it.
Node::~Node() = default;
Node::Node(Node&&) noexcept = default;
Node& Node::operator=(Node&&) noexcept = default;

Node::Kind Node::kind() const {
    return data_->kind;
}

Node&& Node::key(std::string key) && {
    data_->key = std::move(key);
    // A flag apart from the string, so that an empty key still counts as a key.
    data_->has_key = true;
    return std::move(*this);
}

Node Node::make(std::unique_ptr<detail::NodeData> data) {
    Node node;
    node.data_ = std::move(data);
    return node;
}

ElementBuilder::ElementBuilder(std::string tag, std::string ns)
    : data_(std::make_unique<detail::NodeData>()) {
    data_->kind = Node::Kind::Element;
    data_->text = std::move(tag);
    data_->ns = std::move(ns);
}

ElementBuilder&& ElementBuilder::attr(std::string name, std::string value) && {
    // A title is text for the eye, like a text node.
    if (name == "title") value = show_direction_controls(std::move(value));
    // A repeated name overwrites in place, so the last call wins: cls("a") then cls("b") leaves
    // one class attribute, "b", at its first position.
    for (auto& [n, v] : data_->attributes) {
        if (n == name) {
            v = std::move(value);
            return std::move(*this);
        }
    }
    data_->attributes.emplace_back(std::move(name), std::move(value));
    return std::move(*this);
}

ElementBuilder&& ElementBuilder::attr_if(bool on, std::string name, std::string value) && {
    if (on) return std::move(*this).attr(std::move(name), std::move(value));
    return std::move(*this);
}

ElementBuilder&& ElementBuilder::cls(std::string classes) && {
    return std::move(*this).attr("class", std::move(classes));
}
ElementBuilder&& ElementBuilder::id(std::string id) && {
    return std::move(*this).attr("id", std::move(id));
}
ElementBuilder&& ElementBuilder::style(std::string css) && {
    return std::move(*this).attr("style", std::move(css));
}

ElementBuilder&& ElementBuilder::value(std::string value) && {
    // Kept apart from the attributes; an empty string still counts as a value, unlike never
    // calling this.
    data_->value = std::move(value);
    return std::move(*this);
}

ElementBuilder&& ElementBuilder::checked(bool checked) && {
    data_->checked = checked;
    return std::move(*this);
}

ElementBuilder&& ElementBuilder::on(std::string type, Handler handler) && {
    data_->handlers.emplace_back(std::move(type), std::move(handler));
    return std::move(*this);
}

ElementBuilder&& ElementBuilder::on_click(Handler handler) && {
    return std::move(*this).on("click", std::move(handler));
}

ElementBuilder&& ElementBuilder::on_input(std::function<void(const std::string&)> handler) && {
    return std::move(*this).on(
        "input", [handler = std::move(handler)](const Event& event) { handler(event.value); });
}

ElementBuilder&& ElementBuilder::on_change(Handler handler) && {
    return std::move(*this).on("change", std::move(handler));
}

ElementBuilder&& ElementBuilder::unmanaged() && {
    data_->unmanaged = true;
    return std::move(*this);
}

ElementBuilder&& ElementBuilder::key(std::string key) && {
    data_->key = std::move(key);
    data_->has_key = true;
    return std::move(*this);
}

void ElementBuilder::add(Node node) {
    data_->children.push_back(std::move(node));
}

void ElementBuilder::add(std::vector<Node> nodes) {
    // The list takes one child position however long it is: two nodes and a list of five make
    // three children, so a growing list does not shift its later siblings.
    data_->children.push_back(fragment(std::move(nodes)));
}

Node ElementBuilder::finish() {
    return Node::make(std::move(data_));
}

Node text(std::string text) {
    auto data = std::make_unique<detail::NodeData>();
    data->kind = Node::Kind::Text;
    data->text = show_direction_controls(std::move(text));
    return Node::make(std::move(data));
}

Node placeholder() {
    return Node();
}

Node fragment(std::vector<Node> children) {
    auto data = std::make_unique<detail::NodeData>();
    data->kind = Node::Kind::Fragment;
    data->children = std::move(children);
    return Node::make(std::move(data));
}

}  // namespace zolm::ui
