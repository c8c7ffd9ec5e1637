#pragma once
// An in-memory page that applies the same edit batches as the page runtime, for component tests
// without a display.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/edit_batch.hpp"

namespace zolm::ui::testing {

struct DomNode {
    enum class Kind { Element, Text, Placeholder };
    Kind kind = Kind::Element;
    NodeId id = 0;
    std::string tag;  // Element
    std::string ns;
    std::string text;  // Text
    std::map<std::string, std::string> attributes;
    std::string value;
    bool checked = false;
    DomNode* parent = nullptr;
    std::vector<DomNode*> children;

    std::optional<std::string> attr(std::string_view name) const;
    bool has_class(std::string_view name) const;
    // The text of this node and its descendants, concatenated.
    std::string text_content() const;
};

// Every class name that an element of any test page in this process was given, so that a test
// program can check each against the style sheet.
std::set<std::string> rendered_classes();

class TestDom {
  public:
    TestDom();
    // Applies one batch; throws std::runtime_error for an op the page runtime would refuse.
    void apply(const std::string& batch);

    DomNode& root() { return *root_; }
    DomNode* node(NodeId id);

    // The serialisation shared with the page runtime's tests (children of the root).
    std::string serialize() const;
    static std::string serialize(const DomNode& node);

    std::vector<DomNode*> find_all(const std::function<bool(const DomNode&)>& match);
    DomNode* find(const std::function<bool(const DomNode&)>& match);
    DomNode* by_id(std::string_view id);
    std::vector<DomNode*> by_class(std::string_view cls);
    // The first element with this tag whose own text content equals `text`.
    DomNode* by_text(std::string_view tag, std::string_view text);

  private:
    void detach(DomNode& node);
    void forget(DomNode& node);

    std::unordered_map<NodeId, std::unique_ptr<DomNode>> nodes_;
    DomNode* root_;
};

}  // namespace zolm::ui::testing
