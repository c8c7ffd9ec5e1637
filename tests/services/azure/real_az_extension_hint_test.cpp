// The reads that need an az extension say how to add it in the very words the real az prints
// when the extension is missing: each read runs once against the fake az to learn its command,
// the installed az runs that command without the extension, and the fake then answers the read
// with what az printed.
//
// az looks a command it does not know up in its index of extension commands; the index is given
// in the configuration folder, so nothing is fetched. With its default setting, dynamic install
// with a prompt, az has no terminal to ask on; with dynamic install turned off it does not know
// the command. The DevOps extension that Debian packages is hidden from it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "../../support/fake_az.hpp"
#include "../../support/real_az.hpp"
#include "../../support/temp_dir.hpp"
#include "base/text.hpp"
#include "services/azure/devops.hpp"
#include "services/azure/function_apps.hpp"

namespace zolm::azure {
namespace {

using nlohmann::json;
using Argv = std::vector<std::string>;

struct ExtensionRead {
    const char* extension;
    std::function<std::optional<std::string>()> run;  // the error text, none on success
};

const ExtensionRead kReads[] = {
    {"application-insights",
     [] { return testing::error_of(list_app_insights_names("sub-1", "rg-int")); }},
    {"application-insights",
     [] { return testing::error_of(query_function_metrics("sub-1", "rg-int", "ai", "fa", 7)); }},
    {"application-insights",
     [] {
         return testing::error_of(
             query_function_failures("sub-1", "rg-int", "ai", "fa", "Ingest", 7));
     }},
    {"azure-devops",
     [] { return testing::error_of(list_variable_groups("https://dev.azure.com/c", "Ops")); }},
};

// The index az reads its extension commands from: each command word by word down to the name of
// the extension that brings it.
json command_index(const std::vector<std::pair<Argv, std::string>>& commands) {
    json index = json::object();
    for (const auto& [argv, extension] : commands) {
        json* node = &index;
        std::size_t words = 0;
        while (words < argv.size() && !argv[words].starts_with('-'))
            ++words;
        for (std::size_t i = 0; i + 1 < words; ++i)
            node = &(*node)[argv[i]];
        (*node)[argv[words - 1]] = extension;
    }
    return index;
}

TEST(RealAzExtensionHint, MatchesWhatAzPrintsWithoutTheExtension) {
    if (!testing::real_az_installed()) {
        GTEST_SKIP() << testing::kRealAz
                     << " is not installed (scripts/install-deps.sh --tests installs Debian's "
                        "azure-cli): the extension hints were not held against its texts";
    }
    std::vector<std::pair<Argv, std::string>> commands;
    for (const auto& read : kReads) {
        testing::FakeAz az(testing::rules({}));
        (void)read.run();
        const auto argvs = az.argvs();
        ASSERT_EQ(argvs.size(), 1u);
        commands.emplace_back(argvs.front(), read.extension);
    }

    testing::TempDir config;
    testing::TempDir no_extensions;
    std::ofstream(config.path() / "extensionCommandTree.json") << command_index(commands).dump();
    const std::vector<std::pair<std::string, std::string>> without_extensions{
        {"AZURE_EXTENSION_DIR", no_extensions.path().string()},
        {"AZURE_EXTENSION_SYS_DIR", no_extensions.path().string()}};
    std::vector<services::ChildCommand> runs;
    for (const auto& [argv, extension] : commands) {
        runs.push_back(testing::real_az_command(argv, config.path(), without_extensions));
        auto off = without_extensions;
        off.emplace_back("AZURE_EXTENSION_USE_DYNAMIC_INSTALL", "no");
        runs.push_back(testing::real_az_command(argv, config.path(), off));
    }
    const auto outcomes = testing::run_side_by_side(runs);

    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const auto& [argv, extension] = commands[i / 2];
        const auto& printed = outcomes[i];
        SCOPED_TRACE(fmt::format("az {} ({}): exit {}: {}", fmt::join(argv, " "),
                                 i % 2 ? "dynamic install off" : "no terminal", printed.exit_code,
                                 printed.err));
        ASSERT_EQ(printed.exit_code, 2);
        const std::string says_so =
            i % 2 ? std::string("is misspelled or not recognized by the system")
                  : "The command requires the extension " + extension +
                        ". Unable to prompt for extension install confirmation as no tty "
                        "available.";
        EXPECT_NE(printed.err.find(says_so), std::string::npos);
        testing::FakeAz az({{"rules", json::array()},
                            {"default", {{"stderr", printed.err}, {"exit", printed.exit_code}}}});
        EXPECT_EQ(kReads[i / 2].run(),
                  std::string(trim(printed.err)) + "\n\nRun: az extension add --name " + extension);
    }
}

}  // namespace
}  // namespace zolm::azure
