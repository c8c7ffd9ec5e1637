#pragma once
// The request tester: a method, an address, headers and a body sent through curl, with a preview
// of the command, the answer, saved requests to load again and the API Management key look-up.
// The request being edited is kept in the profile folder and comes back with the next window.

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
