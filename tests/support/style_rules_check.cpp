// Linked into every test program that renders views: once its tests have run, each class that its
// pages were given must have a rule in the style sheet the program ships. A class without one is
// an element drawn in the browser's default look.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "ui/testing/test_dom.hpp"
#include "web_assets/web_assets.hpp"

namespace {

bool name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

// The class names of one selector list, attribute selectors left out.
void selector_classes(std::string_view prelude, std::set<std::string>& names) {
    for (std::size_t i = 0; i < prelude.size(); ++i) {
        if (prelude[i] == '[') {
            const auto end = prelude.find(']', i);
            if (end == std::string_view::npos) return;
            i = end;
        } else if (prelude[i] == '.' && i + 1 < prelude.size() && name_char(prelude[i + 1])) {
            std::size_t end = i + 1;
            while (end < prelude.size() && name_char(prelude[end]))
                ++end;
            names.emplace(prelude.substr(i + 1, end - i - 1));
            i = end - 1;
        }
    }
}

// Every class that a selector of the sheet names: the text before each "{" that no declaration
// ends, comments skipped.
std::set<std::string> classes_with_rules(std::string_view sheet) {
    std::set<std::string> names;
    std::size_t start = 0;
    for (std::size_t i = 0; i < sheet.size(); ++i) {
        if (sheet.substr(i, 2) == "/*") {
            const auto end = sheet.find("*/", i + 2);
            if (end == std::string_view::npos) break;
            i = end + 1;
            start = i + 1;
        } else if (sheet[i] == '{') {
            selector_classes(sheet.substr(start, i - start), names);
            start = i + 1;
        } else if (sheet[i] == '}' || sheet[i] == ';') {
            start = i + 1;
        }
    }
    return names;
}

class StyleRulesCheck : public testing::Environment {
  public:
    void TearDown() override {
        const auto ruled = classes_with_rules(zolm::web::style_css());
        std::vector<std::string> missing;
        for (const auto& name : zolm::ui::testing::rendered_classes())
            if (!ruled.contains(name)) missing.push_back(name);
        EXPECT_TRUE(missing.empty()) << "rendered classes without a style rule: "
                                     << fmt::format("{}", fmt::join(missing, ", "));
    }
};

[[maybe_unused]] testing::Environment* const kStyleRulesCheck =
    testing::AddGlobalTestEnvironment(new StyleRulesCheck);

}  // namespace
