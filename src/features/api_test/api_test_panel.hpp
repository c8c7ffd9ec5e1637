#pragma once
// Test requests sent through curl. The main screen mounts it; what it shows is still to come.

#include <string>

#include "ui/node.hpp"

namespace zolm::features {

struct ApiTestPanelProps {
    std::string profile_dir;  // base folder of the saved requests
    std::string subscription;

    bool operator==(const ApiTestPanelProps&) const = default;
};

ui::Node ApiTestPanel(const ApiTestPanelProps& props);

}  // namespace zolm::features
