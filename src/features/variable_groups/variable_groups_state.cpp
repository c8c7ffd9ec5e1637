#include "features/variable_groups/variable_groups_state.hpp"

#include <algorithm>

namespace zolm::features {

bool safe_to_delete(const VariableCleanupRow& row, const VariableCleanup& cleanup) {
    return cleanup.scan_complete && !cleanup.app_config_problem && !row.is_secret &&
           row.in_app_config && row.value_matches && !row.referenced;
}

std::vector<VariableCleanupRow> cleanup_rows(const std::vector<azure::VariableGroup>& groups,
                                             const azure::SettingMap& app_config,
                                             const std::unordered_set<std::string>& referenced) {
    std::vector<VariableCleanupRow> rows;
    for (const auto& group : groups) {
        for (const auto& variable : group.variables) {
            const auto stored = app_config.find(variable.name);
            const bool in_store = stored != app_config.end();
            rows.push_back({group.name, group.id, variable.name, variable.is_secret, in_store,
                            !variable.is_secret && variable.value && in_store &&
                                *variable.value == stored->second,
                            referenced.contains(variable.name)});
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        if (a.group != b.group) return a.group < b.group;
        return a.name < b.name;
    });
    return rows;
}

const VariableCleanupRow* find_row(const VariableCleanup& cleanup, const VariableKey& key) {
    for (const auto& row : cleanup.rows)
        if (row.group_id == key.first && row.name == key.second) return &row;
    return nullptr;
}

VariableSelection prune_selection(const VariableSelection& selected,
                                  const VariableCleanup& cleanup) {
    VariableSelection kept;
    for (const auto& key : selected) {
        const auto* row = find_row(cleanup, key);
        if (row && safe_to_delete(*row, cleanup)) kept.insert(key);
    }
    return kept;
}

std::string variable_label(const VariableCleanup& cleanup, const VariableKey& key) {
    const auto* row = find_row(cleanup, key);
    const std::string group = row ? row->group : "group " + std::to_string(key.first);
    return group + " / " + key.second;
}

}  // namespace zolm::features
