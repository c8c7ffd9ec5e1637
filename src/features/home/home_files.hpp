#pragma once
// The profile's files the Home tab shows (health cache, history, the Function App and
// resource-health caches), read in a blocking job and again only when this process replaced one.

#include <cstdint>
#include <optional>
#include <string>

#include "records/az_config.hpp"
#include "records/chain_health.hpp"
#include "records/function_app.hpp"
#include "records/resource_health.hpp"
#include "ui/reactive.hpp"

namespace zolm::features {

// The profile's files the page shows, as read at one moment.
struct HomeFiles {
    records::HealthSnapshot health_cache;
    records::HistorySnapshot history;
    records::FunctionsSnapshot functions;
    records::ResourceHealthSnapshot resource_health;
    std::uint64_t replaced_stamp = 0;  // zolm::files_replaced() before the read

    bool operator==(const HomeFiles&) const = default;
};

struct HomeFilesSignals {
    ui::Signal<std::optional<HomeFiles>> files;  // none until the first read is in

    bool operator==(const HomeFilesSignals&) const = default;
};

// Reads the files at once, then again within a second of this process replacing a file, for the
// component's life.
void watch_home_files(const std::string& profile_dir, const records::AzConfig& config,
                      const HomeFilesSignals& files);

}  // namespace zolm::features
