#include "services/azure/az_extension.hpp"

#include <fmt/format.h>

namespace zolm::azure {

namespace {

bool extension_missing(std::string_view text, const AzExtension& extension) {
    const auto holds = [&](std::string_view needle) {
        return text.find(needle) != std::string_view::npos;
    };
    // "The command requires the extension {name}. Unable to prompt for extension install
    // confirmation as no tty available. ..." (az's default, dynamic install with a prompt, when
    // it has no terminal); "'{group}' is misspelled or not recognized by the system." (dynamic
    // install off); "... To install, run 'az extension add --upgrade -n {name}'." (outdated).
    return holds(fmt::format("The command requires the extension {}.", extension.name)) ||
           holds(fmt::format("'{}' is misspelled", extension.command_group)) ||
           holds("az extension add") || holds("is not a registered");
}

}  // namespace

std::string with_extension_hint(std::string text, const AzExtension& extension) {
    if (extension_missing(text, extension)) {
        text += fmt::format("\n\nRun: az extension add --name {}", extension.name);
    }
    return text;
}

}  // namespace zolm::azure
