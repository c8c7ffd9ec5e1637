#pragma once
// Finding things in the test host's page the way a user does: the first element of a class, its
// text, a button by its label.

#include <string>
#include <string_view>

#include "ui/testing/test_dom.hpp"

namespace zolm::testing {

// The first element with the class, null when there is none.
inline ui::testing::DomNode* first_with_class(ui::testing::TestDom& dom, std::string_view cls) {
    auto found = dom.by_class(cls);
    return found.empty() ? nullptr : found.front();
}

// Its text, "<absent>" when there is no such element.
inline std::string text_with_class(ui::testing::TestDom& dom, std::string_view cls) {
    auto* node = first_with_class(dom, cls);
    return node ? node->text_content() : "<absent>";
}

inline ui::testing::DomNode* button_labelled(ui::testing::TestDom& dom, const std::string& label) {
    return dom.find([&](const ui::testing::DomNode& n) {
        return n.tag == "button" && n.text_content() == label;
    });
}

}  // namespace zolm::testing
