#pragma once
// The failures every operation over az shares, as one table that each Azure family's tests list
// their operations against: az cannot start, az exits non-zero, and az prints something that is
// not JSON.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/azure/az_runner.hpp"

#include "fake_az.hpp"

namespace zolm::testing {

struct AzOperation {
    std::string label;
    std::function<std::optional<std::string>()> run;  // the error text, none on success
    std::string prefix;                               // cannot start: "{prefix}: {system error}"
    azure::Stderr form;                               // non-zero exit: standard error in this form
    bool reads_json;  // output that is not JSON: a failure saying so when true, else no error
};

inline void expect_az_failure_cases(const std::vector<AzOperation>& operations) {
    {
        NoAzOnPath no_az;
        for (const auto& op : operations) {
            SCOPED_TRACE(op.label + ": az cannot start");
            const auto error = op.run();
            const std::string prefix = op.prefix + ": ";
            ASSERT_TRUE(error);
            EXPECT_TRUE(error->starts_with(prefix)) << *error;
            EXPECT_GT(error->size(), prefix.size()) << "the system's error follows the prefix";
        }
    }
    {
        const std::string stderr_text =
            "\nERROR: (AuthorizationFailed) The client 'ops@contoso.com' does not have "
            "authorization to perform this action.\nCode: AuthorizationFailed\n";
        FakeAz az({{"rules", nlohmann::json::array()},
                   {"default", {{"stderr", stderr_text}, {"exit", 1}}}});
        for (const auto& op : operations) {
            SCOPED_TRACE(op.label + ": az exits non-zero");
            const std::string expected = op.form == azure::Stderr::Trimmed
                                             ? stderr_text.substr(1, stderr_text.size() - 2)
                                             : stderr_text;
            EXPECT_EQ(op.run(), expected);
        }
    }
    {
        // A proxy's page instead of JSON.
        FakeAz az({{"rules", nlohmann::json::array()},
                   {"default", {{"stdout", "<html><body>502 Bad Gateway</body></html>\n"}}}});
        for (const auto& op : operations) {
            SCOPED_TRACE(op.label + ": output that is not JSON");
            const auto error = op.run();
            if (!op.reads_json) {
                EXPECT_EQ(error, std::nullopt);
                continue;
            }
            // Said in words of its own, with a short cut of the page, never the parser's message.
            EXPECT_EQ(error,
                      "Azure answered with something that is not JSON (first bytes: "
                      "<html><body>502 Bad Gateway</body></html…)");
        }
    }
}

}  // namespace zolm::testing
