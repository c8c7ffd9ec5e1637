#pragma once
// The two probes. A probe's secret (the Key Vault value, the namespace's connection string) stays
// inside its blocking job: only the elapsed time or an error text comes out.

#include <cstdint>
#include <optional>
#include <string>

#include "ui/reactive.hpp"
#include "ui/task.hpp"

namespace zolm::features {

// A probe's result: the milliseconds it took, or why it failed.
struct ProbeOutcome {
    std::optional<std::uint64_t> millis;
    std::string failure;

    bool operator==(const ProbeOutcome&) const = default;
};

struct ProbeSignals {
    ui::Signal<bool> running;
    ui::Signal<std::optional<ProbeOutcome>> result;
};

ui::Task kv_probe_task(std::string vault_name, std::string secret_name, ProbeSignals signals);

ui::Task sb_probe_task(std::string subscription, std::string resource_group,
                       std::string namespace_name, std::string queue, ProbeSignals signals);

}  // namespace zolm::features
