#pragma once
// The az extensions some operations need: how az says that one is missing, and the line that
// tells the user how to add it.

#include <string>
#include <string_view>

namespace zolm::azure {

struct AzExtension {
    std::string_view name;           // as "az extension add --name" takes it
    std::string_view command_group;  // the command word az does not know without it
};

inline constexpr AzExtension kDevOpsExtension{"azure-devops", "pipelines"};
inline constexpr AzExtension kAppInsightsExtension{"application-insights", "app-insights"};

// az's standard error with "\n\nRun: az extension add --name {name}" after it when it says that
// the extension is missing: in any of az's ways of saying so (without a terminal to ask on, with
// dynamic install turned off, an outdated extension), case-sensitive. Any other text unchanged.
std::string with_extension_hint(std::string text, const AzExtension& extension);

}  // namespace zolm::azure
