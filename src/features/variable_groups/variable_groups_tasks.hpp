#pragma once
// The variable-group cleanup's reads and deletions. A deletion run reads everything again first
// and deletes only the selected variables that are still safe then.

#include <optional>
#include <string>

#include "features/variable_groups/variable_groups_state.hpp"
#include "records/az_config.hpp"
#include "ui/reactive.hpp"

namespace zolm::features {

struct VariableGroupsSignals {
    ui::Signal<bool> loading;
    ui::Signal<std::optional<std::string>> error;
    ui::Signal<VariableCleanup> cleanup;
    ui::Signal<VariableSelection> selected;
    ui::Signal<bool> deleting;
    ui::Signal<std::optional<std::string>> delete_error;
    ui::Signal<bool> show_confirm;
};

// Both organisation and project set (after trimming).
bool devops_configured(const records::AzConfig& config);

// Refused (only `loading` goes false) without organisation or project. After the load, the
// selection keeps only the pairs that are still safe to delete.
void start_variable_groups_load(const VariableGroupsSignals& s, const records::AzConfig& config);

// Deletes the selected variables one after another; see the component's tests for the rules.
void start_variable_deletion(const VariableGroupsSignals& s, const records::AzConfig& config);

}  // namespace zolm::features
