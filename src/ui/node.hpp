#pragma once
// The virtual DOM: what a component's render returns. A Node is a value (moved, not shared):
// an element, a text, a placeholder ("nothing here", keeps sibling positions stable), a fragment
// of several nodes, or a component with its props.
//
//   return el("div").cls("update-banner")(
//       el("span").cls("update-banner-text")(text("zolm-monitor "), el("strong")(text(v))),
//       el("button").on_click([=](const Event&) { dismissed.set(true); })(text("×")));

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zolm::ui {

// A DOM event delivered to a handler.
class Event {
  public:
    std::string type;
    std::string value;
    bool checked = false;
    std::string key;

    void stop_propagation() const { stopped_ = true; }
    bool stopped() const { return stopped_; }

  private:
    mutable bool stopped_ = false;
};

using Handler = std::function<void(const Event&)>;

namespace detail {

struct PropsBase {
    virtual ~PropsBase() = default;
    virtual bool equals(const PropsBase& other) const = 0;
};

template <class P>
struct PropsHolder final : PropsBase {
    explicit PropsHolder(P p) : props(std::move(p)) {}
    bool equals(const PropsBase& other) const override {
        return props == static_cast<const PropsHolder<P>&>(other).props;
    }
    P props;
};

struct NodeData;

}  // namespace detail

class Node {
  public:
    enum class Kind { Placeholder, Text, Element, Fragment, Component };

    Node();  // a placeholder
    ~Node();
    Node(Node&&) noexcept;
    Node& operator=(Node&&) noexcept;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    Kind kind() const;
    detail::NodeData& data() { return *data_; }
    const detail::NodeData& data() const { return *data_; }

    // A key: siblings are matched by key, and a new key means a new instance.
    //
    // Every list rendered from data is keyed, by something that names the item (its id or name,
    // never its index), so that an item removed, added or moved keeps the others' state and page
    // nodes. Keys are unique among siblings: of two siblings with one key the diff pairs only the
    // first, and a debug build reports each repeated key (render_faults.hpp), with the tag or
    // component it sits in, every time it renders them. A vector given to an element is one
    // fragment among the element's children: its keys are compared among themselves.
    //
    //   std::vector<Node> rows;
    //   for (const auto& chain : chains) rows.push_back(chain_row(chain).key(chain.label));
    //   return el("ul")(std::move(rows));
    Node&& key(std::string key) &&;

    static Node make(std::unique_ptr<detail::NodeData> data);

  private:
    std::unique_ptr<detail::NodeData> data_;
};

namespace detail {

struct NodeData {
    Node::Kind kind = Node::Kind::Placeholder;
    std::string key;
    bool has_key = false;
    // Text: the text. Element: the tag.
    std::string text;
    std::string ns;  // "" or "svg"
    std::vector<std::pair<std::string, std::string>> attributes;
    std::optional<std::string> value;
    std::optional<bool> checked;
    std::vector<std::pair<std::string, Handler>> handlers;
    bool unmanaged = false;
    std::vector<Node> children;
    // Component: its identity, render function and props.
    const void* component_type = nullptr;
    std::function<Node(const PropsBase&)> render;
    std::unique_ptr<PropsBase> props;
    const char* component_name = "";
};

}  // namespace detail

// Builds an element; call it with its children to get the Node.
class ElementBuilder {
  public:
    ElementBuilder(std::string tag, std::string ns);

    // A "title" shows its direction controls as marks, as a text node does (text()).
    ElementBuilder&& attr(std::string name, std::string value) &&;
    // Sets the attribute only when `on` holds (for boolean attributes like disabled).
    ElementBuilder&& attr_if(bool on, std::string name, std::string value = "") &&;
    ElementBuilder&& cls(std::string classes) &&;
    ElementBuilder&& id(std::string id) &&;
    ElementBuilder&& style(std::string css) &&;
    // A controlled value or checked state: written to the page only when it changed.
    ElementBuilder&& value(std::string value) &&;
    ElementBuilder&& checked(bool checked) &&;
    ElementBuilder&& on(std::string type, Handler handler) &&;
    ElementBuilder&& on_click(Handler handler) &&;
    ElementBuilder&& on_input(std::function<void(const std::string&)> handler) &&;
    ElementBuilder&& on_change(Handler handler) &&;
    // The renderer never touches this element's children (a script draws into it).
    ElementBuilder&& unmanaged() &&;
    // The element's key among its siblings (Node::key: every list rendered from data is keyed).
    ElementBuilder&& key(std::string key) &&;

    template <class... Children>
    Node operator()(Children&&... children) && {
        (add(std::forward<Children>(children)), ...);
        return finish();
    }

  private:
    void add(Node node);
    void add(std::vector<Node> nodes);
    // An element without children may stand as a child without its "()".
    void add(ElementBuilder&& element) { add(std::move(element).finish()); }
    Node finish();

    std::unique_ptr<detail::NodeData> data_;
};

inline ElementBuilder el(std::string tag) {
    return ElementBuilder(std::move(tag), "");
}
inline ElementBuilder svg_el(std::string tag) {
    return ElementBuilder(std::move(tag), "svg");
}

// Text for the eye: its explicit direction controls show as marks (base/direction_controls.hpp),
// so an outside name holding an override reads as stored. A value the page hands back (an
// input's, a select's) is never a text node's.
Node text(std::string text);

// A list of nodes from separate expressions (Node is move-only, so no initializer list).
template <class... Children>
std::vector<Node> nodes(Children&&... children) {
    std::vector<Node> list;
    list.reserve(sizeof...(children));
    (list.push_back(std::forward<Children>(children)), ...);
    return list;
}
Node placeholder();
Node fragment(std::vector<Node> children);
// `node` when `on` holds, else a placeholder.
inline Node when(bool on, Node node) {
    return on ? std::move(node) : placeholder();
}

// A component: a function of its props. Equal props (operator==) skip its render.
template <class P>
Node component(Node (*render)(const P&), P props, const char* name = "component") {
    auto data = std::make_unique<detail::NodeData>();
    data->kind = Node::Kind::Component;
    // The render function is the component's identity: another function means another instance.
    data->component_type = reinterpret_cast<const void*>(render);
    data->render = [render](const detail::PropsBase& p) {
        return render(static_cast<const detail::PropsHolder<P>&>(p).props);
    };
    data->props = std::make_unique<detail::PropsHolder<P>>(std::move(props));
    data->component_name = name;
    return Node::make(std::move(data));
}

}  // namespace zolm::ui
