#pragma once
// The text contents of a test page's elements with one class, in page order.

#include <string>
#include <string_view>
#include <vector>

#include "ui/testing/test_host.hpp"

namespace zolm::testing {

inline std::vector<std::string> texts_of(ui::testing::TestHost& host, std::string_view cls) {
    std::vector<std::string> out;
    for (auto* node : host.dom().by_class(cls))
        out.push_back(node->text_content());
    return out;
}

}  // namespace zolm::testing
