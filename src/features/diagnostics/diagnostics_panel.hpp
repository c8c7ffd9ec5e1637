#pragma once
// Two connectivity probes run by hand: a Key Vault secret resolved, and a Service Bus round trip
// through a queue of the namespace the window works with (the profile's, else the one found).

#include "session/profile_session.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct DiagnosticsPanelProps {
    session::ProfileSession session;

    bool operator==(const DiagnosticsPanelProps&) const = default;
};

ui::Node DiagnosticsPanel(const DiagnosticsPanelProps& props);

}  // namespace zolm::features
