/*
 * Draws random tree descriptions from a seed and turns them into nodes. Generator takes each
 * choice from one random engine, so its output depends on the seed and on the order of calls to
 * tree and mutate. The description is plain comparable data that build walks recursively; a
 * component goes through ShapeView, which calls build again on the subtree carried in its props.
 * mutate works on its own copy and returns it, so a caller can keep the old tree beside the new
 * one and build both.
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

// The kind decides which fields build reads: text for Text, tag, ns and attributes for Element,
// children for Element, Fragment and Component, and key for all of them. Equality still compares
// every field, down through the children.
struct Shape {
    enum class Kind { Element, Text, Placeholder, Fragment, Component } kind = Kind::Element;
    std::string tag;
    std::string ns;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::optional<std::string> key;
    std::vector<Shape> children;
    bool operator==(const Shape&) const = default;
};

// Declared ahead because ShapeView calls build and build passes ShapeView to component.
Node build(const Shape& shape);

struct ShapeProps {
    Shape shape;
    bool operator==(const ShapeProps&) const = default;
};

inline Node ShapeView(const ShapeProps& props) {
    // State of its own, so a reused instance is told from a new one in the page.
    auto instance = use_hook([] {
        static int next = 0;
        return ++next;
    });
    (void)instance;
    return build(props.shape);
}

inline Node build(const Shape& shape) {
    Node node;
    switch (shape.kind) {
        case Shape::Kind::Text:
            node = text(shape.text);
            break;
        case Shape::Kind::Placeholder:
            node = placeholder();
            break;
        case Shape::Kind::Fragment: {
            std::vector<Node> children;
            for (const auto& c : shape.children)
                children.push_back(build(c));
            node = fragment(std::move(children));
            break;
        }
        case Shape::Kind::Component:
            // A Component must hold a child: at(0) throws std::out_of_range on an empty list. Only
            // the first child is rendered.
            node = component(ShapeView, ShapeProps{shape.children.at(0)});
            break;
        case Shape::Kind::Element: {
            ElementBuilder builder(shape.tag, shape.ns);
            // The builder is moved into each attr call and assigned back from it, so attributes
            // are applied in their stored order.
            for (const auto& [n, v] : shape.attributes)
                builder = std::move(builder).attr(n, v);
            std::vector<Node> children;
            for (const auto& c : shape.children)
                children.push_back(build(c));
            node = std::move(builder)(std::move(children));
            break;
        }
    }
    // Applied after the switch, so a key works the same on every kind of node.
    if (shape.key) node = std::move(node).key(*shape.key);
    return node;
}

class Generator {
  public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    // Depth bounds the recursion. Above 0 the ten rolls give text 2, placeholder 1, component 1,
    // fragment 1 and element 5. At 0 only rolls 0 to 3 are possible, and roll 3 falls through to
    // an element, which then gets no children.
    Shape tree(int depth) {
        Shape shape;
        const int roll = pick(depth > 0 ? 10 : 4);
        if (roll < 2) {
            shape.kind = Shape::Kind::Text;
            shape.text = word();
        } else if (roll == 2) {
            shape.kind = Shape::Kind::Placeholder;
        } else if (roll == 3 && depth > 0) {
            shape.kind = Shape::Kind::Component;
            shape.children.push_back(tree(depth - 1));
        } else if (roll == 4 && depth > 0) {
            shape.kind = Shape::Kind::Fragment;
            children(shape, depth);
        } else {
            shape.kind = Shape::Kind::Element;
            static const char* tags[] = {"div", "span", "ul", "li", "b"};
            shape.tag = tags[pick(5)];
            if (pick(8) == 0) {
                shape.tag = "svg";
                shape.ns = "svg";
            }
            // HTML attribute names are lower case (the page lowers them); SVG keeps viewBox.
            static const char* html_names[] = {"class", "title", "data-x"};
            static const char* svg_names[] = {"class", "viewBox", "title"};
            const char** names = shape.ns == "svg" ? svg_names : html_names;
            // Zero to two draws; the same name drawn twice leaves one attribute with the later
            // value.
            for (int i = pick(3); i > 0; --i)
                set_attribute(shape, names[pick(3)], word());
            if (depth > 0) children(shape, depth);
        }
        return shape;
    }

    // A changed copy: keyed children shuffled, some dropped or added, texts and attributes changed.
    Shape mutate(Shape shape, int depth) {
        // word() may draw the text already there, so a chosen text can come out unchanged.
        if (shape.kind == Shape::Kind::Text && pick(3) == 0) shape.text = word();
        if (shape.kind == Shape::Kind::Element && pick(3) == 0) {
            if (!shape.attributes.empty() && pick(2) == 0) {
                shape.attributes.erase(shape.attributes.begin() +
                                       pick(static_cast<int>(shape.attributes.size())));
            } else {
                set_attribute(shape, "title", word());
            }
        }
        const bool fixed = shape.kind == Shape::Kind::Component;  // exactly one child
        if (!fixed && pick(4) == 0)
            std::shuffle(shape.children.begin(), shape.children.end(), rng_);
        if (!fixed && !shape.children.empty() && pick(4) == 0) {
            shape.children.erase(shape.children.begin() +
                                 pick(static_cast<int>(shape.children.size())));
        }
        if (depth > 0 && shape.kind != Shape::Kind::Text &&
            shape.kind != Shape::Kind::Placeholder && shape.kind != Shape::Kind::Component &&
            pick(4) == 0) {
            auto child = tree(depth - 1);
            // The key is picked before the insert, so key_for looks only at the siblings already
            // present.
            child.key = key_for(shape);
            shape.children.insert(
                shape.children.begin() + pick(static_cast<int>(shape.children.size()) + 1),
                std::move(child));
        }
        // Runs for a Component too: its child may change or be replaced, but the count stays at
        // one. A child inserted just above can be changed again here.
        for (auto& child : shape.children) {
            if (depth > 0 && pick(2) == 0) child = mutate(std::move(child), depth - 1);
        }
        // One time in twelve the changes above are thrown away for a fresh tree. That tree has no
        // key, so a keyed child can lose its key here.
        if (pick(12) == 0) return tree(depth);
        return shape;
    }

  private:
    // Uniform over 0 to n - 1, so n must be at least 1. Callers that pass a list's size check for
    // empty first or add one.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    std::string word() {
        static const char* words[] = {"a", "b", "x & y", "<tag>", "\"q\"", "é", ""};
        return words[pick(7)];
    }
    static void set_attribute(Shape& shape, const std::string& name, std::string value) {
        for (auto& [n, v] : shape.attributes) {
            if (n == name) {
                v = std::move(value);
                return;
            }
        }
        shape.attributes.emplace_back(name, std::move(value));
    }
    // Siblings are keyed all, none, or some; keys are unique among keyed siblings.
    std::optional<std::string> key_for(const Shape& parent) {
        for (const auto& c : parent.children) {
            if (!c.key) return std::nullopt;
        }
        // Keys are the twelve letters 'a' to 'l'. The limit on attempts ends the loop when all are
        // taken, and the child then goes in unkeyed.
        for (int attempt = 0; attempt < 20; ++attempt) {
            std::string k(1, static_cast<char>('a' + pick(12)));
            bool taken = false;
            for (const auto& c : parent.children)
                taken |= c.key == k;
            if (!taken) return k;
        }
        return std::nullopt;
    }
    void children(Shape& shape, int depth) {
        const int mode = pick(3);  // 0 unkeyed, 1 keyed, 2 mixed
        for (int i = pick(6); i > 0; --i) {
            auto child = tree(depth - 1);
            if (mode == 1 || (mode == 2 && pick(2) == 0)) {
                std::string k(1, static_cast<char>('a' + pick(12)));
                bool taken = false;
                for (const auto& c : shape.children)
                    taken |= c.key == k;
                // A letter already used leaves the child unkeyed rather than drawing again, so
                // even mode 1 can give a list with some unkeyed children.
                if (!taken) child.key = k;
            }
            shape.children.push_back(std::move(child));
        }
    }

    std::mt19937 rng_;
};

}  // namespace zolm::ui::testing
