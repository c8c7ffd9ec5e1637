/*
 * Builds random specs from a seed, derives altered ones from them, and renders either into nodes.
 * tree and mutate share one engine, so an extra draw anywhere shifts all that follow it. build
 * turns a spec into a node from the children up, except that a component only receives its subtree
 * as props and has SpecView build it. The depth argument falls by one per level in both tree and
 * mutate, so a spec mutated with the depth it was made with grows no deeper.
 */
#pragma once
// Random trees of elements, texts, placeholders, fragments and components, and changed copies of
// them: the input of the diff's property test and of the page runtime's replay fixtures.

#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ui/hooks.hpp"
#include "ui/node.hpp"

namespace zolm::ui::testing {

// Plain data with value semantics: copying a spec copies its whole subtree, and two specs are
// equal only if kind, key, fields and all descendants match in order.
struct Spec {
    enum class Kind { Element, Text, Placeholder, Fragment, Component } kind = Kind::Element;
    std::string tag;
    std::string ns;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::optional<std::string> key;
    std::vector<Spec> children;
    bool operator==(const Spec&) const = default;
};

// SpecView and build refer to each other, so one has to be declared before both are defined.
Node build(const Spec& spec);

struct SpecProps {
    Spec spec;
    bool operator==(const SpecProps&) const = default;
};

inline Node SpecView(const SpecProps& props) {
    // State of its own, so a reused instance is told from a new one in the page.
    auto instance = use_hook([] {
        // One counter for the whole program, since SpecView is inline; the first number handed out
        // is 1.
        static int next = 0;
        return ++next;
    });
    (void)instance;
    return build(props.spec);
}

inline Node build(const Spec& spec) {
    Node node;
    switch (spec.kind) {
        case Spec::Kind::Text:
            node = text(spec.text);
            break;
        case Spec::Kind::Placeholder:
            node = placeholder();
            break;
        case Spec::Kind::Fragment: {
            std::vector<Node> children;
            for (const auto& c : spec.children)
                children.push_back(build(c));
            node = fragment(std::move(children));
            break;
        }
        case Spec::Kind::Component:
            // Copies the child into the props, so the component does not depend on the lifetime of
            // the spec being built. The child must exist, or at(0) throws.
            node = component(SpecView, SpecProps{spec.children.at(0)});
            break;
        case Spec::Kind::Element: {
            ElementBuilder builder(spec.tag, spec.ns);
            for (const auto& [n, v] : spec.attributes)
                builder = std::move(builder).attr(n, v);
            std::vector<Node> children;
            for (const auto& c : spec.children)
                children.push_back(build(c));
            node = std::move(builder)(std::move(children));
            break;
        }
    }
    if (spec.key) node = std::move(node).key(*spec.key);
    return node;
}

class Generator {
  public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    Spec tree(int depth) {
        Spec spec;
        // The smaller range at depth 0 leaves out fragments and sends roll 3 past the component
        // branch to a childless element.
        const int roll = pick(depth > 0 ? 10 : 4);
        if (roll < 2) {
            spec.kind = Spec::Kind::Text;
            spec.text = word();
        } else if (roll == 2) {
            spec.kind = Spec::Kind::Placeholder;
        } else if (roll == 3 && depth > 0) {
            spec.kind = Spec::Kind::Component;
            spec.children.push_back(tree(depth - 1));
        } else if (roll == 4 && depth > 0) {
            spec.kind = Spec::Kind::Fragment;
            children(spec, depth);
        } else {
            spec.kind = Spec::Kind::Element;
            static const char* tags[] = {"div", "span", "ul", "li", "b"};
            spec.tag = tags[pick(5)];
            // One element in eight becomes svg, replacing the tag just drawn. The namespace set
            // here also selects the attribute names below; children are drawn on their own and do
            // not inherit it.
            if (pick(8) == 0) {
                spec.tag = "svg";
                spec.ns = "svg";
            }
            // HTML attribute names are lower case (the page lowers them); SVG keeps viewBox.
            static const char* html_names[] = {"class", "title", "data-x"};
            static const char* svg_names[] = {"class", "viewBox", "title"};
            const char** names = spec.ns == "svg" ? svg_names : html_names;
            for (int i = pick(3); i > 0; --i)
                set_attribute(spec, names[pick(3)], word());
            if (depth > 0) children(spec, depth);
        }
        return spec;
    }

    // A changed copy: keyed children shuffled, some dropped or added, texts and attributes changed.
    Spec mutate(Spec spec, int depth) {
        if (spec.kind == Spec::Kind::Text && pick(3) == 0) spec.text = word();
        if (spec.kind == Spec::Kind::Element && pick(3) == 0) {
            // An element with no attributes always takes the other branch, so pick never gets a
            // size of 0 here.
            if (!spec.attributes.empty() && pick(2) == 0) {
                spec.attributes.erase(spec.attributes.begin() +
                                      pick(static_cast<int>(spec.attributes.size())));
            } else {
                // Overwrites an existing title or appends one; both name lists contain it, so it
                // suits HTML and SVG elements alike.
                set_attribute(spec, "title", word());
            }
        }
        const bool fixed = spec.kind == Spec::Kind::Component;  // exactly one child
        // Moves whole children with their keys. A component is left out of this and of the removal
        // below, since build needs its one child.
        if (!fixed && pick(4) == 0) std::shuffle(spec.children.begin(), spec.children.end(), rng_);
        if (!fixed && !spec.children.empty() && pick(4) == 0) {
            spec.children.erase(spec.children.begin() +
                                pick(static_cast<int>(spec.children.size())));
        }
        if (depth > 0 && spec.kind != Spec::Kind::Text && spec.kind != Spec::Kind::Placeholder &&
            spec.kind != Spec::Kind::Component && pick(4) == 0) {
            auto child = tree(depth - 1);
            child.key = key_for(spec);
            // The position runs from 0 to size, so the new child can land at the front, between
            // siblings or at the end, and an empty list gives pick(1), which is 0.
            spec.children.insert(
                spec.children.begin() + pick(static_cast<int>(spec.children.size()) + 1),
                std::move(child));
        }
        for (auto& child : spec.children) {
            if (depth > 0 && pick(2) == 0) child = mutate(std::move(child), depth - 1);
        }
        // Replaces the whole spec, key included, whatever was changed above; called for a child,
        // this swaps that subtree in place.
        if (pick(12) == 0) return tree(depth);
        return spec;
    }

  private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    std::string word() {
        // Includes markup characters, quotes, a non-ASCII letter and an empty string, so texts and
        // attribute values exercise escaping and empty content.
        static const char* words[] = {"a", "b", "x & y", "<tag>", "\"q\"", "é", ""};
        return words[pick(7)];
    }
    // Keeps names unique within an element, and a replaced value keeps its place in the order.
    static void set_attribute(Spec& spec, const std::string& name, std::string value) {
        for (auto& [n, v] : spec.attributes) {
            if (n == name) {
                v = std::move(value);
                return;
            }
        }
        spec.attributes.emplace_back(name, std::move(value));
    }
    // Siblings are keyed all, none, or some; keys are unique among keyed siblings.
    std::optional<std::string> key_for(const Spec& parent) {
        // A single unkeyed sibling makes the new child unkeyed too. A parent without children
        // passes this loop, so its first inserted child gets a key.
        for (const auto& c : parent.children) {
            if (!c.key) return std::nullopt;
        }
        for (int attempt = 0; attempt < 20; ++attempt) {
            std::string k(1, static_cast<char>('a' + pick(12)));
            bool taken = false;
            for (const auto& c : parent.children)
                taken |= c.key == k;
            if (!taken) return k;
        }
        return std::nullopt;
    }
    void children(Spec& spec, int depth) {
        const int mode = pick(3);  // 0 unkeyed, 1 keyed, 2 mixed
        // Zero to five children, each one level shallower. Callers make sure depth is above 0.
        for (int i = pick(6); i > 0; --i) {
            auto child = tree(depth - 1);
            if (mode == 1 || (mode == 2 && pick(2) == 0)) {
                std::string k(1, static_cast<char>('a' + pick(12)));
                bool taken = false;
                // An unkeyed sibling holds an empty optional, which never equals a letter, so only
                // keyed siblings can clash.
                for (const auto& c : spec.children)
                    taken |= c.key == k;
                if (!taken) child.key = k;
            }
            spec.children.push_back(std::move(child));
        }
    }

    // Advanced by every pick. The engine's sequence is fixed by the standard, but the
    // distribution's mapping is not, so one seed may give different trees under another standard
    // library.
    std::mt19937 rng_;
};

}  // namespace zolm::ui::testing
