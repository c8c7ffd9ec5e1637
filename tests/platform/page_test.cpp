// The page document, the links the browser may get, and the web view's data folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "platform/page.hpp"

namespace zolm::platform {
namespace {

using namespace std::string_literals;

// The lambda rebuilds the whole expected document as text, so a changed order of the elements
// fails as well as a missed escape: style, then scripts in the head, then the root div, and the
// runtime last, when the div already exists.
TEST(PageHtml, InlinesEveryAssetWithoutLettingItCloseItsElement) {
    const std::string head = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>";
    const std::string tail = "</script></body></html>";
    auto page = [&](std::string style, std::string scripts, std::string runtime) {
        return head + style + "</style><script>" + scripts +
               "</script></head><body><div id=\"zolm-root\"></div><script>" + runtime + tail;
    };
    // The braces give runtime, style, scripts, while the page holds them as style, scripts,
    // runtime; three different texts show a swapped pair.
    EXPECT_EQ(page_html({"run();", "a{}", "init();"}), page("a{}", "init();", "run();"));
    EXPECT_EQ(page_html({"", "", ""}), page("", "", ""));
    // The HTML parser ends an element at its own end tag in any letter case; other tags are text.
    EXPECT_EQ(page_html({"a='</script>';b='</SCRIPT >';c='</div>';d='<'+'/script>'</script",
                         "/* </STYLE> </script> */", "x='</Script>'"}),
              page("/* <\\/STYLE> </script> */", "x='<\\/Script>'",
                   R"(a='<\/script>';b='<\/SCRIPT >';c='</div>';d='<'+'/script>'<\/script)"));
}

TEST(BrowserLinks, OnlyAbsoluteHttpAndHttpsAddressesWithAHost) {
    // The last key needs its s suffix: without it the text would end at the NUL and become a plain
    // https address with a host.
    const std::map<std::string, bool> cases = {
        {"https://portal.azure.com/#@tenant/resource/x", true},
        {"http://127.0.0.1:8080/path?q=a%20b", true},
        {"HTTPS://Example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<p>x</p>", false},
        {"mailto:someone@example.com", false},
        {"ms-settings:privacy", false},
        {"/relative/path", false},
        {"example.com", false},
        {"http://", false},
        {"https:///no-host", false},
        {"https://exa mple.com", false},
        {"https://example.com/a\tb", false},
        {"", false},
        {"https://example.com/\0file:///etc/passwd"s, false},
    };
    for (const auto& [url, expected] : cases) {
        EXPECT_EQ(is_browser_link(url), expected) << url;
    }
}

// The environment belongs to the whole process, so the two variables are saved before a test
// changes them and put back afterwards.
class WebviewFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* value = std::getenv(name);
            // An unset variable is kept as nullopt, apart from one set to empty text, so TearDown
            // can unset it again.
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

// The steps build on each other: HOME stays set while XDG_DATA_HOME goes from absolute to
// relative, then both are removed.
TEST_F(WebviewFolder, FollowsXdgThenHomeThenCurrentFolder) {
    ::setenv("XDG_DATA_HOME", "/x/data", 1);
    ::setenv("HOME", "/home/u", 1);
    // HOME is set too, so this also shows which of them wins.
    EXPECT_EQ(webview_data_folder(), std::filesystem::path("/x/data/Zolm Monitor"));

    // A relative XDG value is not a base folder.
    ::setenv("XDG_DATA_HOME", "relative", 1);
    EXPECT_EQ(webview_data_folder(), std::filesystem::path("/home/u/.local/share/Zolm Monitor"));

    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    // With neither variable the path is relative to the current folder.
    EXPECT_EQ(webview_data_folder(), std::filesystem::path("./Zolm Monitor"));
}

}  // namespace
}  // namespace zolm::platform
