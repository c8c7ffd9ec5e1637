/*
 * Checks how version texts are parsed and when a feed's answer leads to an update offer. The offer
 * test runs the real HTTP path: each case starts a server on a loopback port, passes its URL to
 * the check through the settings and compares the result with the expected banner. The server
 * handles requests off the test thread, so the flag that ends a stalled answer is shared under a
 * mutex and a condition variable.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/version.hpp"
#include "update_check/update_check.hpp"

namespace zolm::update_check {
namespace {

TEST(UpdateCheck, ParseVersion) {
    const struct {
        const char* text;
        std::optional<Version> version;
    } cases[] = {
        {"v1.2.3", Version{1, 2, 3}},   {"vv1.2.3", Version{1, 2, 3}},
        {"0.3.18", Version{0, 3, 18}},  {"1.2.3-beta.1", Version{1, 2, 3}},
        {"1.2.3+45", Version{1, 2, 3}}, {"1.2.3.4", Version{1, 2, 3}},
        {"+1.+2.3", Version{1, 2, 3}},  {"4294967295.0.0", Version{4294967295u, 0, 0}},
        {"1.2", std::nullopt},          {"V1.2.3", std::nullopt},
        {"1..3", std::nullopt},         {"1.2.x", std::nullopt},
        {"1.2.-3", std::nullopt},       {"4294967296.0.0", std::nullopt},
        {" 1.2.3", std::nullopt},       {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_version(c.text), c.version) << c.text;
}

// A feed on 127.0.0.1 answering with a fixed status and body; a stalled one answers after a
// minute, or when it goes away.
class Feed {
  public:
    Feed(int status, std::string body, bool stall = false) {
        server_.Get("/latest.json", [=, this](const httplib::Request&, httplib::Response& res) {
            if (stall) {
                std::unique_lock lock(mutex_);
                released_.wait_for(lock, std::chrono::minutes(1), [this] { return closing_; });
            }
            res.status = status;
            res.set_content(body, "application/json");
        });
        // Binding happens before the thread starts, so the port is known to settings() as soon as
        // the constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    // The flag is set under the mutex so that a waiting handler cannot miss it. The handler must
    // be released before the join, which could otherwise wait out the rest of the minute.
    ~Feed() {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }
    // A limit a busy machine never reaches unless the feed stalls.
    UpdateSettings settings(std::chrono::milliseconds timeout = std::chrono::seconds(60)) const {
        UpdateSettings s;
        s.feed_url = "http://127.0.0.1:" + std::to_string(port_) + "/latest.json";
        s.download_url = "https://example.test/en/apps";
        s.timeout = timeout;
        return s;
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool closing_ = false;
};

TEST(UpdateCheck, WhatTheFeedSays) {
    // Versions around the one this build is, so that the cases hold whatever it is.
    const Version now = parse_version(kVersion).value();
    const auto text = [](std::uint32_t major, std::uint32_t minor, std::uint32_t patch) {
        return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    };
    const std::string same = text(now[0], now[1], now[2]);
    const std::string next_patch = text(now[0], now[1], now[2] + 1);
    // Borrows from the next part when one is zero: 1.4.2 gives 1.4.1, 1.4.0 gives 1.3.99, and
    // 2.0.0 gives 1.99.99.
    const std::string older = now[2] > 0   ? text(now[0], now[1], now[2] - 1)
                              : now[1] > 0 ? text(now[0], now[1] - 1, 99)
                                           : text(now[0] - 1, 99, 99);
    const auto offer = [](const std::string& version) {
        return R"({"version":")" + version + R"(","tag":"t"})";
    };
    const struct {
        int status;
        std::string body;
        bool banner;
    } cases[] = {
        {200, offer(next_patch), true},
        {200, R"({"version":"v)" + text(now[0], now[1] + 1, 0) + R"(","tag":"t","notes":"x"})",
         true},
        {200, offer(text(now[0] + 1, 0, 0)), true},
        {404, offer(next_patch), true},  // the status is not looked at
        {200, offer(same), false},
        {200, offer(older), false},
        {200, offer(same + "-rc.1"), false},
        {200, R"({"version":"9.9.9"})", false},  // no tag: not a feed document
        {200, R"(<html>oops</html>)", false},
    };
    for (const auto& c : cases) {
        Feed feed(c.status, c.body);
        const auto found = check_for_update(feed.settings());
        EXPECT_EQ(found.has_value(), c.banner) << c.body;
        if (found) {
            EXPECT_EQ(found->url, "https://example.test/en/apps");
        }
    }
    // A stalled feed is given up at the limit, long before its late answer could bring a banner.
    Feed stalled(200, offer(next_patch), true);
    const auto start = std::chrono::steady_clock::now();
    // The same offer brings a banner in the first case above, so an empty result here is due to
    // the 800 ms limit. The 30 seconds leave room for a slow machine but stay well under the
    // one-minute stall.
    EXPECT_FALSE(check_for_update(stalled.settings(std::chrono::milliseconds(800))).has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace
}  // namespace zolm::update_check
