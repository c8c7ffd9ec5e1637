#pragma once
// The variable-group cleanup as plain values: one row per variable of every group with its three
// facts, the rule that makes a variable safe to delete, and the selection kept true to it.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "services/azure/app_settings.hpp"
#include "services/azure/devops.hpp"

namespace zolm::features {

struct VariableCleanupRow {
    std::string group;
    std::uint64_t group_id = 0;
    std::string name;
    bool is_secret = false;
    bool in_app_config = false;
    bool value_matches = false;
    bool referenced = false;

    bool operator==(const VariableCleanupRow&) const = default;
};

// One load: the rows, and why (if at all) no row may be called safe to delete.
struct VariableCleanup {
    std::vector<VariableCleanupRow> rows;  // by group name, then variable name (byte order)
    bool scan_complete = false;
    std::vector<std::string> scan_problems;
    std::optional<std::string> app_config_problem;  // no store, or its read failed

    bool operator==(const VariableCleanup&) const = default;
};

// A variable of one group: group id and variable name.
using VariableKey = std::pair<std::uint64_t, std::string>;
using VariableSelection = std::set<VariableKey>;

// Not secret, in App Configuration with the same value, and not referenced by a scan that saw
// the whole workspace.
bool safe_to_delete(const VariableCleanupRow& row, const VariableCleanup& cleanup);

std::vector<VariableCleanupRow> cleanup_rows(const std::vector<azure::VariableGroup>& groups,
                                             const azure::SettingMap& app_config,
                                             const std::unordered_set<std::string>& referenced);

const VariableCleanupRow* find_row(const VariableCleanup& cleanup, const VariableKey& key);

// The pairs of `selected` that are still safe to delete in `cleanup`.
VariableSelection prune_selection(const VariableSelection& selected,
                                  const VariableCleanup& cleanup);

// "group / variable", how the dialog and the activity log name a variable.
std::string variable_label(const VariableCleanup& cleanup, const VariableKey& key);

}  // namespace zolm::features
