#pragma once
// The options az takes for the commands whose vectors the real az of the tests cannot check: they
// come from an az extension that Debian does not package (application-insights). The fake refuses
// an option that is not the command's, and an abbreviation, which az's parser would take for the
// option it begins, but which only works while no other option begins the same way.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zolm::testing {

struct AzCommandOptions {
    std::vector<std::string_view> words;
    std::vector<std::string_view> options;
};

// The extension's own options (azext_applicationinsights/_params.py): "query" takes the
// components as --apps, the others as --app; --ids is az's for every argument with an id part.
inline const std::vector<AzCommandOptions>& az_extension_command_options() {
    static const std::vector<AzCommandOptions> table{
        {{"monitor", "app-insights", "query"},
         {"--apps", "-a", "--analytics-query", "--start-time", "--end-time", "--offset",
          "--resource-group", "-g", "--ids"}},
        {{"monitor", "app-insights", "component", "show"},
         {"--app", "-a", "--resource-group", "-g", "--ids"}},
    };
    return table;
}

// What az takes for every command.
inline constexpr std::string_view kAzGlobalOptions[] = {
    "--subscription", "--output",  "-o",     "--query", "--only-show-errors",
    "--debug",        "--verbose", "--help", "-h"};

// Why az's parser (or a later az) would not take these arguments as they are written, or none.
// Only the commands of the table are checked.
inline std::optional<std::string> az_option_refusal(const std::vector<std::string>& args) {
    for (const auto& command : az_extension_command_options()) {
        if (args.size() < command.words.size() ||
            !std::equal(command.words.begin(), command.words.end(), args.begin())) {
            continue;
        }
        std::vector<std::string_view> known = command.options;
        known.insert(known.end(), std::begin(kAzGlobalOptions), std::end(kAzGlobalOptions));
        for (std::size_t i = command.words.size(); i < args.size(); ++i) {
            const std::string_view arg = args[i];
            if (arg.size() < 2 || arg[0] != '-') continue;  // a value
            const auto name = arg.substr(0, arg.find('='));
            if (std::find(known.begin(), known.end(), name) != known.end()) continue;
            for (const auto option : known) {
                if (name.starts_with("--") && option.starts_with(name)) {
                    return "fake az: " + std::string(name) + " is only an abbreviation of " +
                           std::string(option) + ": write the option out in full\n";
                }
            }
            return "ERROR: unrecognized arguments: " + std::string(name) + "\n";
        }
    }
    return std::nullopt;
}

}  // namespace zolm::testing
