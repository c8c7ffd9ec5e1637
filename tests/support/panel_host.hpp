#pragma once
// A panel of a profile in a test window, and the look-ups its tests make in the page.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/az_config.hpp"
#include "ui/node.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::testing {

// A profile with the names the panel tests' fake az scenarios answer for.
inline records::AzConfig test_profile() {
    records::AzConfig config;
    config.subscription = "sub-1";
    config.resource_group = "rg-int";
    config.app_name = "la-int";
    config.sb_namespace = "sb-int";
    return config;
}

// The panel in a window of its own; settled (its first jobs done) unless told otherwise.
template <class Props>
std::unique_ptr<ui::testing::TestHost> mount_panel(ui::Node (*panel)(const Props&), Props props,
                                                   bool settle = true) {
    auto host = std::make_unique<ui::testing::TestHost>(
        [panel, props] { return ui::component(panel, props, "Panel"); });
    if (settle) host->settle();
    return host;
}

// The elements below `node` with the class, in document order.
inline std::vector<ui::testing::DomNode*> below_with_class(ui::testing::DomNode* node,
                                                           std::string_view cls) {
    std::vector<ui::testing::DomNode*> found;
    for (auto* child : node->children) {
        if (child->has_class(cls)) found.push_back(child);
        auto deeper = below_with_class(child, cls);
        found.insert(found.end(), deeper.begin(), deeper.end());
    }
    return found;
}

// The text of the first element with the class, "" when there is none.
inline std::string first_text(ui::testing::TestHost& host, std::string_view cls) {
    auto found = host.dom().by_class(cls);
    return found.empty() ? "" : found.front()->text_content();
}

// The cells' texts of the table rows (class "data-row") below `node`.
inline std::vector<std::vector<std::string>> row_texts(ui::testing::DomNode* node) {
    std::vector<std::vector<std::string>> rows;
    for (auto* row : below_with_class(node, "data-row")) {
        std::vector<std::string> cells;
        for (const auto* cell : row->children) {
            if (cell->kind == ui::testing::DomNode::Kind::Element) {
                cells.push_back(cell->text_content());
            }
        }
        rows.push_back(cells);
    }
    return rows;
}

}  // namespace zolm::testing
