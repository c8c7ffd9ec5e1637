#pragma once
// The profile the benchmarks' estates belong to.

#include "records/az_config.hpp"

namespace zolm::bench {

inline records::AzConfig bench_profile() {
    records::AzConfig config;
    config.subscription = "3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c";
    config.resource_group = "rg-integration-prod";
    config.app_name = "logic-orders-prod";
    config.sb_namespace = "sbns-orders-prod";
    return config;
}

}  // namespace zolm::bench
