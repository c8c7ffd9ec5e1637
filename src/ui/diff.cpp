// The diff: mounts a rendered tree, patches a mounted tree into a new render, and records the
// page edits that take the page along.

#include <fmt/format.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "ui/render_faults.hpp"
#include "ui/runtime_state.hpp"

namespace zolm::ui {

using detail::Mounted;
using detail::ObserverKind;
using detail::Scope;

namespace {

bool compatible(const Mounted& old, const Node& next) {
    const auto& d = next.data();
    if (old.kind != d.kind || old.has_key != d.has_key || old.key != d.key) return false;
    switch (d.kind) {
        case Node::Kind::Element:
            return old.text == d.text && old.ns == d.ns && old.unmanaged == d.unmanaged;
        case Node::Kind::Component:
            return old.component_type == d.component_type;
        default:
            return true;
    }
}

// Every rendered subtree shows at least one page node, so each has a place among its siblings.
void normalize(Node& node) {
    auto& d = node.data();
    if (d.kind == Node::Kind::Fragment && d.children.empty()) d.children.push_back(placeholder());
}

std::string sibling_key(const Node::Kind kind, bool has_key, const std::string& key,
                        std::size_t& unkeyed) {
    if (has_key) return "k" + key;
    return fmt::format("#{}#{}", static_cast<int>(kind), unkeyed++);
}

// Indices (into `seq`) of a longest strictly increasing subsequence of the values >= 0.
std::vector<bool> longest_increasing(const std::vector<long>& seq) {
    std::vector<std::size_t> tails;  // indices into seq
    std::vector<long> previous(seq.size(), -1);
    for (std::size_t i = 0; i < seq.size(); ++i) {
        if (seq[i] < 0) continue;
        auto it = std::lower_bound(tails.begin(), tails.end(), seq[i],
                                   [&](std::size_t t, long v) { return seq[t] < v; });
        if (it != tails.begin()) previous[i] = static_cast<long>(*(it - 1));
        if (it == tails.end()) {
            tails.push_back(i);
        } else {
            *it = i;
        }
    }
    std::vector<bool> keep(seq.size(), false);
    long i = tails.empty() ? -1 : static_cast<long>(tails.back());
    while (i >= 0) {
        keep[static_cast<std::size_t>(i)] = true;
        i = previous[static_cast<std::size_t>(i)];
    }
    return keep;
}

#ifdef NDEBUG
constexpr bool kReportDuplicateKeys = false;
#else
constexpr bool kReportDuplicateKeys = true;
#endif

// Where a list of siblings sits, for a report: the element's tag or the component's name.
std::string describe_parent(const Mounted& parent) {
    const std::string prefix = parent.kind == Node::Kind::Fragment ? "a fragment in " : "";
    for (const Mounted* m = &parent; m; m = m->parent) {
        if (m->kind == Node::Kind::Element) return fmt::format("{}<{}>", prefix, m->text);
        if (m->kind == Node::Kind::Component) {
            return fmt::format("{}component {}", prefix, m->component_name);
        }
    }
    return prefix + "the page";
}

// The diff pairs only the first of siblings that share a key, so a debug build reports each key
// that repeats among `siblings`, once for each time they are rendered.
void report_duplicate_keys(const std::vector<Node>& siblings, const Mounted& parent) {
    if (!kReportDuplicateKeys) return;
    std::unordered_map<std::string_view, std::size_t> count;
    std::vector<std::string_view> repeated;  // in the order of their second appearance
    for (const Node& sibling : siblings) {
        const auto& d = sibling.data();
        if (d.has_key && ++count[d.key] == 2) repeated.push_back(d.key);
    }
    for (const std::string_view key : repeated) {
        detail::report_render_fault(
            fmt::format("duplicate key \"{}\" ({} times) among the children of {}", key, count[key],
                        describe_parent(parent)));
    }
}

}  // namespace

std::unique_ptr<Mounted> Runtime::State::create(Node&& node, Mounted* parent, Scope* owner) {
    normalize(node);
    auto& d = node.data();
    auto m = std::make_unique<Mounted>();
    m->kind = d.kind;
    m->parent = parent;
    m->owner = owner;
    m->key = d.key;
    m->has_key = d.has_key;
    switch (d.kind) {
        case Node::Kind::Placeholder:
            m->dom = next_dom++;
            edits.create_placeholder(m->dom);
            dom_nodes[m->dom] = m.get();
            break;
        case Node::Kind::Text:
            m->dom = next_dom++;
            m->text = std::move(d.text);
            edits.create_text(m->dom, m->text);
            dom_nodes[m->dom] = m.get();
            break;
        case Node::Kind::Element: {
            m->dom = next_dom++;
            m->text = std::move(d.text);
            m->ns = std::move(d.ns);
            m->unmanaged = d.unmanaged;
            edits.create_element(m->dom, m->text, m->ns);
            dom_nodes[m->dom] = m.get();
            m->attributes = std::move(d.attributes);
            for (const auto& [name, value] : m->attributes) {
                edits.set_attribute(m->dom, name, value);
            }
            m->handlers = std::move(d.handlers);
            if (!m->unmanaged) {
                report_duplicate_keys(d.children, *m);
                for (auto& child : d.children) {
                    m->children.push_back(create(std::move(child), m.get(), owner));
                    insert_dom(*m->children.back(), m->dom, 0);
                }
            }
            // After the children, so a select finds the option it should show.
            m->value = std::move(d.value);
            if (m->value) edits.set_value(m->dom, *m->value);
            m->checked = d.checked;
            if (m->checked) edits.set_checked(m->dom, *m->checked);
            break;
        }
        case Node::Kind::Fragment:
            report_duplicate_keys(d.children, *m);
            for (auto& child : d.children) {
                m->children.push_back(create(std::move(child), m.get(), owner));
            }
            break;
        case Node::Kind::Component: {
            m->component_type = d.component_type;
            m->component_name = d.component_name;
            auto scope = std::make_unique<Scope>();
            scope->parent = owner;
            scope->depth = owner ? owner->depth + 1 : 0;
            scope->mounted = m.get();
            scope->render = std::move(d.render);
            scope->props = std::move(d.props);
            scope->id = add_observer({ObserverKind::Scope, scope.get()});
            m->scope = std::move(scope);
            render_scope(*m->scope);
            break;
        }
    }
    return m;
}

void Runtime::State::patch(std::unique_ptr<Mounted>& slot, Node&& next, Scope* owner) {
    normalize(next);
    Mounted& old = *slot;
    if (!compatible(old, next)) {
        replace(slot, std::move(next), owner);
        return;
    }
    auto& d = next.data();
    old.owner = owner;
    switch (d.kind) {
        case Node::Kind::Placeholder:
            break;
        case Node::Kind::Text:
            if (old.text != d.text) {
                old.text = std::move(d.text);
                edits.set_text(old.dom, old.text);
            }
            break;
        case Node::Kind::Element: {
            for (const auto& [name, value] : d.attributes) {
                auto it = std::find_if(old.attributes.begin(), old.attributes.end(),
                                       [&](const auto& a) { return a.first == name; });
                if (it == old.attributes.end() || it->second != value) {
                    edits.set_attribute(old.dom, name, value);
                }
            }
            for (const auto& [name, value] : old.attributes) {
                const bool kept = std::any_of(d.attributes.begin(), d.attributes.end(),
                                              [&](const auto& a) { return a.first == name; });
                if (!kept) edits.remove_attribute(old.dom, name);
            }
            old.attributes = std::move(d.attributes);
            old.handlers = std::move(d.handlers);
            if (!old.unmanaged) reconcile(old, d.children, owner, old.dom, 0);
            // The page may hold a value the user typed: it was recorded when the event came.
            if (d.value && d.value != old.value) edits.set_value(old.dom, *d.value);
            if (d.value) old.value = std::move(d.value);
            if (d.checked && d.checked != old.checked) edits.set_checked(old.dom, *d.checked);
            if (d.checked) old.checked = d.checked;
            break;
        }
        case Node::Kind::Fragment:
            reconcile(old, d.children, owner, dom_parent_of(old), anchor_after(old));
            break;
        case Node::Kind::Component: {
            Scope& scope = *old.scope;
            if (!scope.props->equals(*d.props)) {
                scope.props = std::move(d.props);
                scope.render = std::move(d.render);
                render_scope(scope);
            } else if (scope.dirty) {
                render_scope(scope);
            } else {
                ++component_visits;
            }
            break;
        }
    }
}

void Runtime::State::replace(std::unique_ptr<Mounted>& slot, Node&& next, Scope* owner) {
    Mounted& old = *slot;
    const NodeId dom_parent = dom_parent_of(old);
    const NodeId before = first_dom(old);
    auto fresh = create(std::move(next), old.parent, owner);
    insert_dom(*fresh, dom_parent, before);
    unmount(old, true);
    slot = std::move(fresh);
}

void Runtime::State::reconcile(Mounted& parent, std::vector<Node>& next, Scope* owner,
                               NodeId dom_parent, NodeId end_anchor) {
    report_duplicate_keys(next, parent);
    auto& old = parent.children;
    const std::size_t n = next.size();

    // Same shape in the same order (the usual case): patch in place, nothing moves.
    if (old.size() == n) {
        bool same = true;
        for (std::size_t i = 0; i < n && same; ++i)
            same = compatible(*old[i], next[i]);
        if (same) {
            for (std::size_t i = 0; i < n; ++i)
                patch(old[i], std::move(next[i]), owner);
            return;
        }
    }

    std::unordered_map<std::string, std::size_t> old_index;
    std::size_t unkeyed = 0;
    for (std::size_t j = 0; j < old.size(); ++j) {
        old_index.emplace(sibling_key(old[j]->kind, old[j]->has_key, old[j]->key, unkeyed), j);
    }
    std::vector<long> source(n, -1);
    std::vector<bool> used(old.size(), false);
    unkeyed = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& d = next[i].data();
        auto it = old_index.find(sibling_key(d.kind, d.has_key, d.key, unkeyed));
        if (it == old_index.end() || used[it->second] || !compatible(*old[it->second], next[i])) {
            continue;
        }
        source[i] = static_cast<long>(it->second);
        used[it->second] = true;
    }
    for (std::size_t j = 0; j < old.size(); ++j) {
        if (used[j]) continue;
        unmount(*old[j], true);
        // Gone from the page: a fragment patched below must not anchor on it.
        old[j].reset();
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (source[i] >= 0)
            patch(old[static_cast<std::size_t>(source[i])], std::move(next[i]), owner);
    }
    const auto stays = longest_increasing(source);
    std::vector<std::unique_ptr<Mounted>> children(n);
    NodeId anchor = end_anchor;
    for (std::size_t k = n; k-- > 0;) {
        std::unique_ptr<Mounted> child;
        if (source[k] >= 0) {
            child = std::move(old[static_cast<std::size_t>(source[k])]);
            if (!stays[k]) insert_dom(*child, dom_parent, anchor);
        } else {
            child = create(std::move(next[k]), &parent, owner);
            insert_dom(*child, dom_parent, anchor);
        }
        anchor = first_dom(*child);
        children[k] = std::move(child);
    }
    old = std::move(children);
}

void Runtime::State::unmount(Mounted& node, bool remove_dom) {
    if (remove_dom) {
        std::vector<NodeId> roots;
        dom_roots(node, roots);
        for (const NodeId id : roots)
            edits.remove(id);
    }
    if (node.dom != 0) dom_nodes.erase(node.dom);
    for (auto& child : node.children)
        unmount(*child, false);
    if (node.scope) destroy_scope(*node.scope);
}

void Runtime::State::insert_dom(Mounted& node, NodeId dom_parent, NodeId before) {
    std::vector<NodeId> roots;
    dom_roots(node, roots);
    for (const NodeId id : roots)
        edits.insert(dom_parent, id, before);
}

void Runtime::State::dom_roots(const Mounted& node, std::vector<NodeId>& out) const {
    switch (node.kind) {
        case Node::Kind::Fragment:
            for (const auto& child : node.children)
                dom_roots(*child, out);
            break;
        case Node::Kind::Component:
            if (node.scope && node.scope->root) dom_roots(*node.scope->root, out);
            break;
        default:
            out.push_back(node.dom);
    }
}

NodeId Runtime::State::first_dom(const Mounted& node) const {
    switch (node.kind) {
        case Node::Kind::Fragment:
            return node.children.empty() ? 0 : first_dom(*node.children.front());
        case Node::Kind::Component:
            return node.scope && node.scope->root ? first_dom(*node.scope->root) : 0;
        default:
            return node.dom;
    }
}

NodeId Runtime::State::dom_parent_of(const Mounted& node) const {
    for (const Mounted* p = node.parent; p; p = p->parent) {
        if (p->kind == Node::Kind::Element) return p->dom;
    }
    return kRootNode;
}

NodeId Runtime::State::anchor_after(const Mounted& node) const {
    const Mounted* current = &node;
    while (const Mounted* parent = current->parent) {
        if (parent->kind == Node::Kind::Fragment || parent->kind == Node::Kind::Element) {
            const auto& siblings = parent->children;
            auto it = std::find_if(siblings.begin(), siblings.end(),
                                   [&](const auto& c) { return c.get() == current; });
            if (it != siblings.end()) {
                // Siblings being removed in the same reconcile are already null.
                while (++it != siblings.end()) {
                    if (*it) return first_dom(**it);
                }
            }
            if (parent->kind == Node::Kind::Element) return 0;
        }
        current = parent;
    }
    return 0;
}

}  // namespace zolm::ui
