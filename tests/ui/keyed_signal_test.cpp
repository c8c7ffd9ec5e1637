// What a keyed signal tells the effect that reads it: the keys each kind of write changed, nothing
// for an equal write, and "anything" when it cannot tell.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "ui/hooks.hpp"
#include "ui/keyed_signal.hpp"
#include "ui/node.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::ui {
namespace {

using testing::TestHost;
using Rates = KeyedSignal<std::string, int>;
using Seen = std::vector<std::optional<std::vector<std::string>>>;

struct ProbeProps {
    Rates* out = nullptr;
    Seen* seen = nullptr;
    bool operator==(const ProbeProps&) const = default;
};

// Holds the signal and, in an effect, notes what each run learns since the one before.
Node Probe(const ProbeProps& props) {
    auto rates = use_keyed_signal<std::string, int>({{"a", 1}, {"b", 2}, {"c", 3}});
    auto& mark = use_hook([] { return KeyedMark{0}; });
    if (detail::first_render()) *props.out = rates;
    use_effect([rates, mark = &mark, seen = props.seen] {
        rates.get();
        seen->push_back(rates.changes_since(*mark));
        *mark = rates.mark();
    });
    return text("probe");
}

TEST(KeyedSignal, TellsItsReaderWhichKeysEachWriteChanged) {
    using Keys = std::optional<std::vector<std::string>>;
    const std::vector<std::tuple<std::string, std::function<void(const Rates&)>, Keys,
                                 std::map<std::string, int>>>
        writes = {
            {"one entry",
             [](const Rates& r) { r.assign("b", 20); },
             Keys{{"b"}},
             {{"a", 1}, {"b", 20}, {"c", 3}}},
            {"a new entry",
             [](const Rates& r) { r.assign("d", 4); },
             Keys{{"d"}},
             {{"a", 1}, {"b", 20}, {"c", 3}, {"d", 4}}},
            {"two entries in one turn",
             [](const Rates& r) {
                 r.assign("c", 30);
                 r.assign("a", 10);
                 r.assign("c", 31);
             },
             Keys{{"a", "c"}},
             {{"a", 10}, {"b", 20}, {"c", 31}, {"d", 4}}},
            {"a whole map: added, removed and changed keys",
             [](const Rates& r) {
                 r.set({{"a", 10}, {"b", 21}, {"e", 5}});
             },
             Keys{{"b", "c", "d", "e"}},
             {{"a", 10}, {"b", 21}, {"e", 5}}},
            {"in place: anything may have changed",
             [](const Rates& r) { r.update([](auto& all) { all["a"] = 11; }); },
             std::nullopt,
             {{"a", 11}, {"b", 21}, {"e", 5}}},
        };
    Rates rates;
    Seen seen;
    TestHost host([&] { return component(Probe, ProbeProps{&rates, &seen}); });
    seen.clear();
    for (const auto& [what, write, keys, after] : writes) {
        write(rates);
        host.run_ready();
        ASSERT_EQ(seen.size(), 1u) << what;
        EXPECT_EQ(seen.front(), keys) << what;
        EXPECT_EQ(rates.peek(), after) << what;
        seen.clear();
    }

    // Writes of what is held already run no reader.
    rates.assign("a", 11);
    rates.set({{"a", 11}, {"b", 21}, {"e", 5}});
    host.run_ready();
    EXPECT_TRUE(seen.empty());
}

// A reader far behind learns that anything may have changed rather than a partial list.
TEST(KeyedSignal, AReaderBehindTheKeptWritesIsToldAnythingChanged) {
    Rates rates;
    Seen seen;
    TestHost host([&] { return component(Probe, ProbeProps{&rates, &seen}); });
    const KeyedMark start = rates.mark();
    for (int i = 0; i < 10'000; ++i)
        rates.assign("k" + std::to_string(i % 50), i);
    EXPECT_EQ(rates.changes_since(start), std::nullopt);
    const auto recent = rates.changes_since(rates.mark() - 2);
    EXPECT_EQ(recent, (std::vector<std::string>{"k48", "k49"}));
}

}  // namespace
}  // namespace zolm::ui
