#pragma once
// The display names the operator gives chains: one map per profile, chain label -> name, kept in
// the file ".zolm-monitor-names" of the profile's folder as "label = name" lines.

#include <map>
#include <string>
#include <string_view>

namespace zolm::records {

inline constexpr std::string_view kChainNamesFile = ".zolm-monitor-names";

// The folder's names; empty when the file is missing, unreadable or not UTF-8. Lines without "="
// are skipped, a repeated label takes its later name.
std::map<std::string, std::string> load_chain_names(const std::string& folder);

// Gives the chain `label` the display name `name` (an empty name removes it): the file is read
// again and only this change is applied before it is saved, under the file's lock, so that two
// windows of one profile, or two running copies, never drop each other's renames. Only the
// chain's own lines change; every other line, one without "=" too, is kept as it was. A file that
// cannot be read is moved aside first (nothing is saved when it cannot be). Returns the names
// as saved.
std::map<std::string, std::string> rename_chain(const std::string& folder, const std::string& label,
                                                const std::string& name);

// The chain's display name when it has one, else its label.
std::string chain_display_name(const std::map<std::string, std::string>& names,
                               std::string_view label);

}  // namespace zolm::records
