// The window root: update banner, theme following and the user's choice, titles.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

#include <fmt/format.h>

#include "../support/fake_az.hpp"
#include "base/version.hpp"
#include "main/theme.hpp"
#include "main/window_root.hpp"
#include "ui/hooks.hpp"
#include "ui/testing/test_host.hpp"
#include "update_check/update_check.hpp"

namespace zolm::app {
namespace {

using ui::testing::TestHost;
using namespace std::chrono_literals;

// The window's welcome screen probes the sign-in: the fake az says nobody is signed in.
testing::FakeAz not_signed_in() {
    return testing::FakeAz(testing::rules({testing::failure(
        {"account", "show", "--output", "json"}, "Please run 'az login' to setup account.\n")}));
}

// Serves one version on a loopback port and points the process-wide update settings at it for as
// long as it lives. It has to be created before the window runs its check.
class Feed {
  public:
    explicit Feed(std::string version) {
        server_.Get("/latest.json", [version](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"version":")" + version + R"(","tag":"v)" + version + R"("})",
                            "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // This is a reference to the shared settings, so they are copied before the two URLs are
        // overwritten; the destructor puts the copy back for later tests.
        auto& settings = update_check::update_settings();
        saved_ = settings;
        settings.feed_url = "http://127.0.0.1:" + std::to_string(port_) + "/latest.json";
        settings.download_url = "https://example.test/en/apps";
    }
    ~Feed() {
        update_check::update_settings() = saved_;
        server_.stop();
        thread_.join();
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    update_check::UpdateSettings saved_;
};

// The version after this program's own: its patch number one higher.
std::string next_version() {
    const auto current = update_check::parse_version(kVersion).value();
    return fmt::format("{}.{}.{}", current[0], current[1], current[2] + 1);
}

// Replaces the desktop's theme with a flag that a test can flip while a window is running. The
// flag is atomic, so a read from another thread is well defined.
class WindowRootTest : public ::testing::Test {
  protected:
    void SetUp() override {
        set_theme_source([this] { return desktop_light.load(); });
    }
    // The installed source captures the fixture, so it must be removed before the fixture is
    // destroyed, or it would read a dead object.
    void TearDown() override { set_theme_source({}); }

    std::atomic<bool> desktop_light{true};
    testing::TempDataRoots roots;
};

// Takes the banner through its whole life: absent at first, shown once the check has run, and gone
// for good after it is dismissed.
TEST_F(WindowRootTest, BannerForANewerVersionUntilDismissed) {
    auto az = not_signed_in();
    const std::string newer = next_version();
    Feed feed(newer);
    TestHost host([] { return ui::component(WindowRoot, WindowRootProps{}); });
    EXPECT_TRUE(host.dom().by_class("update-banner").empty());
    // The check waits on the host's clock, so time is moved forward first; settling then lets the
    // HTTP answer arrive and render.
    host.advance(3s);
    host.settle();
    auto banners = host.dom().by_class("update-banner");
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0]->text_content(),
              fmt::format("zolm-monitor {} is available (you have {}).Download×", newer, kVersion));
    auto* link = host.dom().by_class("update-banner-link").at(0);
    EXPECT_EQ(link->attr("href"), std::optional<std::string>("https://example.test/en/apps"));
    EXPECT_EQ(link->attr("target"), std::optional<std::string>("_blank"));
    host.click(host.dom().by_class("update-banner-dismiss").at(0));
    EXPECT_TRUE(host.dom().by_class("update-banner").empty());
    // The window checks once in its life.
    host.advance(10s);
    host.settle();
    EXPECT_TRUE(host.dom().by_class("update-banner").empty());
}

// The feed's version carries a leading "v", so this covers both dropping the prefix and not
// treating an equal version as newer.
TEST_F(WindowRootTest, NoBannerForTheSameVersion) {
    auto az = not_signed_in();
    Feed feed(fmt::format("v{}", kVersion));
    TestHost host([] { return ui::component(WindowRoot, WindowRootProps{}); });
    host.advance(3s);
    host.settle();
    EXPECT_TRUE(host.dom().by_class("update-banner").empty());
}

// Dark is an empty body class and light is the class "light". The window starts dark, picks up the
// flipped flag within two seconds, and then writes no further script while the theme stays the
// same.
TEST_F(WindowRootTest, TheThemeFollowsTheDesktop) {
    auto az = not_signed_in();
    desktop_light = false;
    TestHost host([] { return ui::component(WindowRoot, WindowRootProps{}); });
    ASSERT_GE(host.scripts().size(), 1u);
    EXPECT_EQ(host.scripts()[0], "document.body.className = '';");
    desktop_light = true;
    host.advance(2s);
    host.settle();
    EXPECT_EQ(host.scripts().back(), "document.body.className = 'light';");
    const auto count = host.scripts().size();
    host.advance(4s);
    host.settle();
    EXPECT_EQ(host.scripts().size(), count) << "an unchanged theme writes nothing";
}

// The main screen's theme button, as the window's two signals see it.
struct ThemeProps {
    bool operator==(const ThemeProps&) const = default;
};
// The effect reads the light signal and so runs again when it changes, which makes it the single
// place here that writes the class. The coroutine and the click share both signals: the click
// changes the theme and marks it as the user's, and the coroutine heeds that mark.
ui::Node ThemeButton(const ThemeProps&) {
    auto light = ui::use_signal(true);
    auto user_set = ui::use_signal(false);
    ui::use_effect([light] { apply_theme_class(light.get()); });
    ui::use_coroutine([light, user_set] { return follow_system_theme_task(light, user_set); });
    return ui::el("button").on_click(
        [light, user_set](const ui::Event&) { toggle_theme(light, user_set); })(ui::text("theme"));
}

// The button starts light, so one click makes it dark while the desktop stays light. Had the
// following gone on, the six seconds would end with "light" as the last script, since two are
// enough in the test above.
TEST_F(WindowRootTest, TheUsersChoiceStopsTheFollowing) {
    TestHost host([] { return ui::component(ThemeButton, ThemeProps{}); });
    host.click(host.dom().by_text("button", "theme"));
    EXPECT_EQ(host.scripts().back(), "document.body.className = '';");
    desktop_light = true;
    host.advance(6s);
    host.settle();
    EXPECT_EQ(host.scripts().back(), "document.body.className = '';");
}

// The title ends with the label, or with the app name when the label is empty, as it is at first
// here. A label of one blank is not empty and is used as it stands.
TEST_F(WindowRootTest, ProfileWindowTitlesAndBack) {
    auto az = not_signed_in();
    records::AzConfig profile{
        .subscription = "s1", .resource_group = "rg1", .app_name = "la-orders"};
    const std::string title = fmt::format("Zolm Monitor {}", kVersion);
    EXPECT_EQ(profile_window_title(profile), title + " — la-orders");
    profile.label = " ";
    EXPECT_EQ(profile_window_title(profile), title + " —  ");
    profile.label = "Orders — prod";
    EXPECT_EQ(profile_window_title(profile), title + " — Orders — prod");
    // U+202E reverses the direction of the text after it. The title shows it as a visible code
    // instead, so a label cannot change how the title reads.
    profile.label = "\u202Edorp";
    EXPECT_EQ(profile_window_title(profile), title + " — ⟨U+202E⟩dorp");

    TestHost host([profile] { return ui::component(WindowRoot, WindowRootProps{profile}); });
    // Going back drops the profile: the title loses its suffix, the button disappears and the
    // welcome screen takes its place.
    host.click(host.dom().by_text("button", "‹ Back"));
    EXPECT_EQ(host.title(), title);
    EXPECT_EQ(host.dom().by_text("button", "‹ Back"), nullptr);
    EXPECT_FALSE(host.dom().by_class("welcome").empty());
    // The profile window's reads end while the fake az is first on PATH.
    host.settle();
}

}  // namespace
}  // namespace zolm::app
