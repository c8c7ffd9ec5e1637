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

// Rewrites the file whole, lines sorted; the folder is not created and a failure is ignored.
void save_chain_names(const std::string& folder, const std::map<std::string, std::string>& names);

}  // namespace zolm::records
