#include "features/diagnostics/diagnostics_tasks.hpp"

#include <chrono>
#include <utility>

#include "services/azure/app_settings.hpp"
#include "services/azure/service_bus_probe.hpp"

namespace zolm::features {

namespace {

ProbeOutcome failed(std::string text) {
    return {std::nullopt, std::move(text)};
}

std::uint64_t whole_millis(std::chrono::nanoseconds elapsed) {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

ProbeOutcome outcome_of(ui::JobResult<ProbeOutcome> job) {
    return job.ok() ? std::move(job).value() : failed(job.failure());
}

}  // namespace

ui::Task kv_probe_task(std::string vault_name, std::string secret_name, ProbeSignals signals) {
    auto job = ui::blocking([vault_name, secret_name] {
        const auto start = std::chrono::steady_clock::now();
        auto secret = azure::get_key_vault_secret(vault_name, secret_name);
        if (!secret) return failed(secret.error());
        if (secret.value().empty()) return failed("Secret resolved to an empty value");
        // The value itself goes no further than this job.
        return ProbeOutcome{whole_millis(std::chrono::steady_clock::now() - start), {}};
    });
    auto done = co_await job;
    signals.result.set(outcome_of(std::move(done)));
    signals.running.set(false);
}

ui::Task sb_probe_task(std::string subscription, std::string resource_group,
                       std::string namespace_name, std::string queue, ProbeSignals signals) {
    auto job = ui::blocking([subscription, resource_group, namespace_name, queue] {
        auto elapsed =
            azure::probe_service_bus_queue(subscription, resource_group, namespace_name, queue);
        if (!elapsed) return failed(elapsed.error());
        return ProbeOutcome{static_cast<std::uint64_t>(elapsed.value().count()), {}};
    });
    auto done = co_await job;
    signals.result.set(outcome_of(std::move(done)));
    signals.running.set(false);
}

}  // namespace zolm::features
