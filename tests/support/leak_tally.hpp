#pragma once
// The tally of the generated request tests: of each form of request, how many were tried and how
// many kept every secret out of the places looked at, with the first few that did not.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zolm::testing {

struct LeakTally {
    std::map<std::string, std::pair<int, int>> forms;  // tried, kept out
    std::string examples;
    int tried = 0;
    int leaks = 0;

    // One request of the forms, `example` saying what it was and `leak` what showed, empty when
    // nothing did.
    void add(const std::vector<std::string>& request_forms, std::string_view example,
             const std::string& leak) {
        ++tried;
        for (const auto& form : request_forms) {
            ++forms[form].first;
            if (leak.empty()) ++forms[form].second;
        }
        if (leak.empty() || ++leaks > 4) return;
        examples += fmt::format("\n  {}\n    {}", example, leak);
    }
};

// Prints how many requests of each form were tried and kept out; fails with the first few that
// were not.
inline void report(const LeakTally& tally, std::string_view what) {
    std::string said = fmt::format("{} of {} {}", tally.leaks, tally.tried, what);
    if (tally.leaks > 0) said += ", as" + tally.examples;
    said += "\nby form:";
    for (const auto& [form, counts] : tally.forms)
        said += fmt::format("\n  {}: {} tried, {} kept out", form, counts.first, counts.second);
    if (tally.leaks > 0) {
        ADD_FAILURE() << said;
    } else {
        std::cout << said << "\n";
    }
}

// The first of the texts that stands in one of the places, and where: "" when none does.
inline std::string leak_of(const std::vector<std::string>& secrets,
                           const std::vector<std::pair<std::string, std::string>>& places) {
    for (const auto& secret : secrets) {
        for (const auto& [where, text] : places) {
            if (!secret.empty() && text.find(secret) != std::string::npos)
                return "\"" + secret + "\" in the " + where + ": " + text;
        }
    }
    return {};
}

}  // namespace zolm::testing
