#pragma once
// The overview of every chain of a profile. The main screen mounts it; what it shows is still to
// come.

#include "session/profile_session.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct HomePanelProps {
    session::ProfileSession session;

    bool operator==(const HomePanelProps&) const = default;
};

ui::Node HomePanel(const HomePanelProps& props);

}  // namespace zolm::features
