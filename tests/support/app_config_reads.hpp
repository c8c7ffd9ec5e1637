#pragma once
// The exact az argument vector of an App Configuration store's listing, which the settings views
// read, for tests that answer or assert it.

#include <string>
#include <vector>

namespace zolm::testing {

inline std::vector<std::string> app_config_list_argv(const std::string& subscription,
                                                     const std::string& store) {
    return {"appconfig",  "kv",     "list",    "--subscription",
            subscription, "--name", store,     "--auth-mode",
            "login",      "--all",  "--query", "[].{key:key,value:value}",
            "-o",         "json"};
}

}  // namespace zolm::testing
