// What the hooks mean: signals, effects and their cleanups, props equality, keys and tasks.

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "../support/render_fault_capture.hpp"
#include "base/version.hpp"
#include "ui/hooks.hpp"
#include "ui/node.hpp"
#include "ui/testing/test_host.hpp"
#include "ui/window_services.hpp"

namespace zolm::ui {
namespace {

using testing::TestHost;

struct Log {
    std::vector<std::string> lines;
};
Log* g_log = nullptr;
void note(std::string line) {
    if (g_log) g_log->lines.push_back(std::move(line));
}

// Buttons to click in turn, each with the lines it should log.
using Clicks = std::vector<std::pair<std::string, std::vector<std::string>>>;
void expect_clicks(TestHost& host, Log& log, const Clicks& steps) {
    for (const auto& [button, expected] : steps) {
        log.lines.clear();
        host.click(host.dom().by_text("button", button));
        EXPECT_EQ(log.lines, expected) << button;
    }
}

// ---- effect re-run without a re-render ----

struct Shared {
    Signal<int> count;
    bool operator==(const Shared&) const = default;
};

Node Watcher(const Shared& props) {
    note("render watcher");
    use_effect([count = props.count] { note("effect sees " + std::to_string(count.get())); });
    return el("span")(text("watcher"));
}

Node Owner(const std::monostate&) {
    auto count = use_signal(0);
    note("render owner");
    return el("div")(
        component(Watcher, Shared{count}),
        el("button").on_click([count](const Event&) { count.set(count.peek() + 1); })(text("+")));
}

TEST(Hooks, EffectRerunsWhenItsSignalChangesWithoutRenderingItsComponent) {
    Log log;
    g_log = &log;
    TestHost host([] { return component(Owner, std::monostate{}); });
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"render owner", "render watcher", "effect sees 0"}));
    log.lines.clear();
    host.click(host.dom().by_text("button", "+"));
    // Neither component read the signal in its render: only the effect runs again.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"effect sees 1"}));
    g_log = nullptr;
}

// ---- an effect run later sees the newest render's values ----

struct Titled {
    std::string title;
    Signal<int> poke;
    bool operator==(const Titled&) const = default;
};

Node TitleEffect(const Titled& props) {
    note("render " + props.title);
    use_effect([title = props.title, poke = props.poke] {
        note("effect " + std::to_string(poke.get()) + " sees " + title);
    });
    return text(props.title);
}

Node TitleOwner(const std::monostate&) {
    auto title = use_signal(std::string("first"));
    auto poke = use_signal(0);
    return el("div")(
        component(TitleEffect, Titled{title.get(), poke}),
        el("button").on_click([title](const Event&) { title.set("second"); })(text("rename")),
        el("button").on_click([poke](const Event&) { poke.set(poke.peek() + 1); })(text("poke")),
        el("button").on_click([title, poke](const Event&) {
            title.set("third");
            poke.set(poke.peek() + 1);
        })(text("both")));
}

TEST(Hooks, AnEffectRerunByItsSignalSeesTheNewestRenderNotTheFirst) {
    Log log;
    g_log = &log;
    TestHost host([] { return component(TitleOwner, std::monostate{}); });
    EXPECT_EQ(log.lines, (std::vector<std::string>{"render first", "effect 0 sees first"}));
    const Clicks steps = {
        // A new prop renders the component again, but the effect read no signal that changed.
        {"rename", {"render second"}},
        {"poke", {"effect 1 sees second"}},
        // A render and the effect's signal in one flush: the render first, then one run.
        {"both", {"render third", "effect 2 sees third"}},
    };
    expect_clicks(host, log, steps);
    g_log = nullptr;
}

// ---- signal maps: one signal per key ----

Node Reader(const Shared& props) {
    note("render " + std::to_string(props.count.get()));
    return text(std::to_string(props.count.get()));
}

// Rows "a" and "b" over one signal each, made on first use (10 and 20); one button adds 1 to
// "b", one forgets "a".
Node KeyedRows(const std::monostate&) {
    auto& values = use_signal_map<std::string, int>();
    auto shown = use_signal(std::vector<std::string>{"a", "b"});
    std::vector<Node> rows;
    for (const auto& key : shown.get()) {
        const int start = key == "a" ? 10 : 20;
        rows.push_back(
            component(Reader, Shared{values.at(key, [start] { return start; })}, "Reader")
                .key(key));
    }
    auto bump = [&values](const Event&) {
        values.update_each([](const std::string& key, int& value) {
            if (key == "b") ++value;
            return key == "b";
        });
    };
    auto forget = [&values, shown](const Event&) {
        values.drop_if([](const std::string& key) { return key == "a"; });
        shown.set({"b", "a"});
    };
    return el("div")(std::move(rows), el("button").on_click(bump)(text("bump b")),
                     el("button").on_click(forget)(text("forget a")));
}

TEST(Hooks, ASignalMapRendersOnlyTheReaderOfTheKeyWritten) {
    Log log;
    g_log = &log;
    TestHost host([] { return component(KeyedRows, std::monostate{}); });
    EXPECT_EQ(log.lines, (std::vector<std::string>{"render 10", "render 20"}));
    const Clicks steps = {
        {"bump b", {"render 21"}},
        // A dropped key's next use makes a new signal, with a new reader of it.
        {"forget a", {"render 10"}},
        {"bump b", {"render 22"}},
    };
    expect_clicks(host, log, steps);
    g_log = nullptr;
}

// ---- effects: order, self-writes ----

Node Effects(const std::monostate&) {
    auto a = use_signal(0);
    use_effect([] { note("first"); });
    use_effect([a] {
        note("second " + std::to_string(a.get()));
        if (a.get() < 3) a.set(a.get() + 1);  // writes what it reads: no endless loop
    });
    use_effect([] { note("third"); });
    return text("x");
}

TEST(Hooks, EffectsRunAfterRenderInCreationOrderAndIgnoreTheirOwnWrites) {
    Log log;
    g_log = &log;
    TestHost host([] { return component(Effects, std::monostate{}); });
    EXPECT_EQ(log.lines, (std::vector<std::string>{"first", "second 0", "third"}));
    g_log = nullptr;
}

// ---- a write of an equal value notifies no one ----

Node Named(const std::monostate&) {
    auto name = use_signal(std::string("a"));
    note("render " + name.get());
    use_effect([name] { note("effect " + name.get()); });
    return el("div")(el("button").on_click([name](const Event&) { name.set("a"); })(text("a")),
                     el("button").on_click([name](const Event&) { name.set("b"); })(text("b")),
                     el("button").on_click([name](const Event&) {
                         name.update([](std::string&) {});
                     })(text("touch")));
}

TEST(Hooks, SetNotifiesOnlyWhenTheValueChangesAndUpdateAlways) {
    Log log;
    g_log = &log;
    TestHost host([] { return component(Named, std::monostate{}); });
    const Clicks steps = {
        {"a", {}},
        {"b", {"render b", "effect b"}},
        {"b", {}},
        {"touch", {"render b", "effect b"}},
        {"a", {"render a", "effect a"}},
    };
    expect_clicks(host, log, steps);
    g_log = nullptr;
}

// ---- an effect's cleanup ----

struct Source {
    Signal<int> value;
    bool operator==(const Source&) const = default;
};

Node Follower(const Source& props) {
    use_effect([value = props.value] {
        const int seen = value.get();
        note("run " + std::to_string(seen));
        return [seen] { note("clean " + std::to_string(seen)); };
    });
    return text("follower");
}

Node FollowerOwner(const std::monostate&) {
    auto shown = use_signal(true);
    auto value = use_signal(0);
    return el("div")(
        when(shown.get(), component(Follower, Source{value})),
        el("button").on_click([value](const Event&) { value.set(value.peek() + 1); })(text("next")),
        el("button").on_click([shown](const Event&) { shown.set(false); })(text("hide")));
}

TEST(Hooks, AnEffectsCleanupRunsBeforeItsNextRunAndWhenItsComponentGoes) {
    Log log;
    g_log = &log;
    TestHost host([] { return component(FollowerOwner, std::monostate{}); });
    EXPECT_EQ(log.lines, std::vector<std::string>{"run 0"});
    const Clicks steps = {
        {"next", {"clean 0", "run 1"}},
        {"next", {"clean 1", "run 2"}},
        {"hide", {"clean 2"}},
        {"next", {}},
    };
    expect_clicks(host, log, steps);
    g_log = nullptr;
}

TEST(Hooks, ClosingTheWindowRunsTheEffectsCleanups) {
    Log log;
    g_log = &log;
    TestHost host([] { return component(FollowerOwner, std::monostate{}); });
    host.click(host.dom().by_text("button", "next"));
    log.lines.clear();
    host.close();
    EXPECT_EQ(log.lines, std::vector<std::string>{"clean 1"});
    g_log = nullptr;
}

// ---- a write to a signal whose owner is gone ----

Signal<int> g_orphan;

Node Holder(const std::monostate&) {
    g_orphan = use_signal(0);
    return text("holder");
}

Node HolderOwner(const std::monostate&) {
    auto shown = use_signal(true);
    return el("div")(
        when(shown.get(), component(Holder, std::monostate{})),
        el("button").on_click([shown](const Event&) { shown.set(false); })(text("hide")));
}

TEST(Hooks, AWriteAfterTheOwnerIsGoneIsReportedInADebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "only debug builds report writes after the owner";
#endif
    zolm::testing::RenderFaultCapture faults;
    auto& reports = faults.reports;
    TestHost host([] { return component(HolderOwner, std::monostate{}); });
    g_orphan.set(1);
    EXPECT_TRUE(reports.empty());
    host.click(host.dom().by_text("button", "hide"));
    EXPECT_FALSE(g_orphan.alive());
    g_orphan.set(2);
    g_orphan.update([](int& v) { ++v; });
    EXPECT_EQ(reports,
              std::vector<std::string>(2, "a signal of int was written after its owner was gone"));
    EXPECT_EQ(g_orphan.peek(), 0);
    // A handle never bound to a value is not a write that got lost.
    reports.clear();
    Signal<int>().set(3);
    EXPECT_TRUE(reports.empty());
    g_orphan = {};
}

// ---- equal props skip a child ----

struct Label {
    std::string text;
    bool operator==(const Label&) const = default;
};

Node Child(const Label& label) {
    note("child " + label.text);
    return el("b")(text(label.text));
}

Node Parent(const std::monostate&) {
    auto n = use_signal(0);
    const std::string parity = n.get() % 2 == 0 ? "even" : "odd";
    note("parent " + std::to_string(n.get()));
    return el("div")(component(Child, Label{parity}),
                     el("button").on_click([n](const Event&) { n.set(n.peek() + 2); })(text("+2")),
                     el("button").on_click([n](const Event&) { n.set(n.peek() + 1); })(text("+1")));
}

TEST(Hooks, EqualPropsSkipTheChildsRender) {
    Log log;
    g_log = &log;
    TestHost host([] { return component(Parent, std::monostate{}); });
    log.lines.clear();
    host.click(host.dom().by_text("button", "+2"));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"parent 2"}));
    log.lines.clear();
    host.click(host.dom().by_text("button", "+1"));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"parent 3", "child odd"}));
    EXPECT_EQ(host.dom().find([](const auto& n) { return n.tag == "b"; })->text_content(), "odd");
    g_log = nullptr;
}

// ---- keys: a new key is a new instance ----

Node Counter(const Label&) {
    auto clicks = use_signal(0);
    use_coroutine([clicks]() -> Task {
        for (;;) {
            co_await sleep(std::chrono::seconds(1));
            clicks.set(clicks.peek() + 1);
        }
    });
    return el("i")(text(std::to_string(clicks.get())));
}

Node Keyed(const std::monostate&) {
    auto generation = use_signal(std::string("a"));
    return el("div")(
        component(Counter, Label{}).key(generation.get()),
        el("button").on_click([generation](const Event&) { generation.set("b"); })(text("renew")));
}

TEST(Hooks, ANewKeyDropsTheOldInstancesStateAndTasks) {
    TestHost host([] { return component(Keyed, std::monostate{}); });
    host.advance(std::chrono::milliseconds(3500));
    auto counter = [&] {
        return host.dom().find([](const auto& n) { return n.tag == "i"; })->text_content();
    };
    EXPECT_EQ(counter(), "3");
    host.click(host.dom().by_text("button", "renew"));
    EXPECT_EQ(counter(), "0");
    host.advance(std::chrono::milliseconds(1000));
    // Only the new instance's task ticks: the old one would have made it 2.
    EXPECT_EQ(counter(), "1");
}

// ---- a task cancelled at unmount writes nothing ----

std::atomic<bool> g_release{false};

struct Sink {
    Signal<std::string> out;
    bool operator==(const Sink&) const = default;
};

Node Loader(const Sink& sink) {
    use_coroutine([out = sink.out]() -> Task {
        auto result = co_await blocking([] {
            while (!g_release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return std::string("loaded");
        });
        out.set(result.value());
    });
    return text("loading");
}

Node Switch(const std::monostate&) {
    auto shown = use_signal(true);
    auto out = use_signal(std::string("nothing"));
    return el("div")(
        when(shown.get(), component(Loader, Sink{out})), el("p")(text(out.get())),
        el("button").on_click([shown](const Event&) { shown.set(false); })(text("hide")));
}

TEST(Hooks, ATaskCancelledAtUnmountWritesNothing) {
    g_release = false;
    TestHost host([] { return component(Switch, std::monostate{}); });
    host.click(host.dom().by_text("button", "hide"));
    g_release = true;
    host.settle();
    EXPECT_EQ(host.dom().find([](const auto& n) { return n.tag == "p"; })->text_content(),
              "nothing");
}

// ---- blocking jobs: values and failures; overlapping tasks ----

Node Jobs(const std::monostate&) {
    auto results = use_signal(std::set<std::string>{});  // in order whichever ends first
    auto push = [results](std::string line) { results.update([&](auto& v) { v.insert(line); }); };
    return el("div")(el("button").on_click([push](const Event&) {
        spawn([push]() -> Task {
            auto slow = co_await blocking([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return 1;
            });
            push("slow " + std::to_string(slow.value()));
        });
        spawn([push]() -> Task {
            auto bad = co_await blocking([]() -> int { throw std::runtime_error("boom"); });
            push(bad.ok() ? "bad ok" : "bad failed: " + bad.failure());
        });
    })(text("go")),
                     el("ul")(text(fmt::format("{}", fmt::join(results.get(), "|")))));
}

TEST(Hooks, OverlappingTasksAndJobFailures) {
    TestHost host([] { return component(Jobs, std::monostate{}); });
    host.click(host.dom().by_text("button", "go"));
    host.settle();
    // The failing job's exception text is its failure.
    EXPECT_EQ(host.dom().find([](const auto& n) { return n.tag == "ul"; })->text_content(),
              "bad failed: boom|slow 1");
}

// ---- next_turn: the rest of a task runs on a later turn of the loop ----

TEST(Hooks, NextTurnLetsWorkPostedMeanwhileRunFirst) {
    Log log;
    g_log = &log;
    static TestHost* loop = nullptr;
    TestHost host(
        [] {
            return component(
                +[](const std::monostate&) {
                    auto stage = use_signal(0);
                    use_coroutine([stage]() -> Task {
                        stage.set(1);
                        loop->post([] { note("posted meanwhile"); });
                        co_await next_turn();
                        note("resumed");
                        stage.set(2);
                    });
                    return el("p")(text(std::to_string(stage.get())));
                },
                std::monostate{});
        },
        false);
    loop = &host;
    host.start();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"posted meanwhile", "resumed"}));
    // The first part's write reached the page before the task went on.
    std::vector<std::string> shown;
    for (const auto& batch : host.batch_log()) {
        if (batch.find("\"1\"") != std::string::npos) shown.push_back("1");
        if (batch.find("\"2\"") != std::string::npos) shown.push_back("2");
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(host.dom().find([](const auto& n) { return n.tag == "p"; })->text_content(), "2");
    loop = nullptr;
    g_log = nullptr;
}

// ---- window services ----

Node Services(const std::monostate&) {
    auto folder = use_signal(std::string("none"));
    use_effect([] { eval("document.body.className = " + js_string("light\u2028") + ";"); });
    return el("div")(el("button").on_click([](const Event&) {
        set_title(std::string(kAppTitle));
        copy_text("copied");
        open_link("https://portal.azure.com/x");
        open_window("second", [] { return text("two"); });
    })(text("all")),
                     el("button").on_click([folder](const Event&) {
                         spawn([folder]() -> Task {
                             auto picked = co_await pick_folder("Pick one");
                             folder.set(picked.value_or("cancelled"));
                         });
                     })(text("pick")),
                     el("p")(text(folder.get())));
}

TEST(Hooks, WindowServicesReachTheHost) {
    TestHost host([] { return component(Services, std::monostate{}); });
    ASSERT_EQ(host.scripts().size(), 1u);
    EXPECT_EQ(host.scripts()[0], "document.body.className = \"light\\u2028\";");
    host.click(host.dom().by_text("button", "all"));
    EXPECT_EQ(host.title(), kAppTitle);
    EXPECT_EQ(host.copied(), std::vector<std::string>{"copied"});
    EXPECT_EQ(host.links(), std::vector<std::string>{"https://portal.azure.com/x"});
    ASSERT_EQ(host.windows().size(), 1u);
    EXPECT_EQ(host.windows()[0].title, "second");
    host.answer_folder_picker("/home/u/work");
    host.click(host.dom().by_text("button", "pick"));
    EXPECT_EQ(host.dom().find([](const auto& n) { return n.tag == "p"; })->text_content(),
              "/home/u/work");
    host.click(host.dom().by_text("button", "pick"));
    EXPECT_EQ(host.dom().find([](const auto& n) { return n.tag == "p"; })->text_content(),
              "cancelled");
}

TEST(Hooks, ClosingTheWindowEndsItsTasks) {
    std::atomic<int> ticks{0};
    static std::atomic<int>* counter = nullptr;
    counter = &ticks;
    TestHost host([] {
        return component(
            +[](const std::monostate&) {
                use_coroutine([]() -> Task {
                    for (;;) {
                        co_await sleep(std::chrono::milliseconds(750));
                        ++*counter;
                    }
                });
                return text("t");
            },
            std::monostate{});
    });
    host.advance(std::chrono::milliseconds(1500));
    EXPECT_EQ(ticks.load(), 2);
    host.close();
    host.advance(std::chrono::milliseconds(1500));
    EXPECT_EQ(ticks.load(), 2);
}

}  // namespace
}  // namespace zolm::ui
