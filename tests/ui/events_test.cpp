// Events from the page: bubbling, stopping, disabled controls; controlled inputs; unmanaged nodes.

#include <gtest/gtest.h>

#include "ui/hooks.hpp"
#include "ui/node.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::ui {
namespace {

using testing::TestHost;

std::vector<std::string>* g_seen = nullptr;

Handler record(std::string what, bool stop = false) {
    return [what, stop](const Event& e) {
        g_seen->push_back(what + ":" + e.type + (e.key.empty() ? "" : ":" + e.key));
        if (stop) e.stop_propagation();
    };
}

Node Nested(const std::monostate&) {
    auto disabled = use_signal(true);
    return el("div").on_click(record("outer"))(
        el("section").on_click(record("middle", true))(
            el("button").on_click(record("stopper"))(text("stop"))),
        el("p").on_click(record("p"))(el("span")(el("b")(text("deep")))),
        el("button")
            .attr_if(disabled.get(), "disabled")
            .on_click(record("disabled"))(el("span")(text("inner"))),
        el("button").on_click([disabled](const Event&) { disabled.set(false); })(text("enable")),
        el("input").on("keydown", record("input")));
}

TEST(Events, BubbleStopAndDisabled) {
    std::vector<std::string> seen;
    g_seen = &seen;
    TestHost host([] { return component(Nested, std::monostate{}); });
    auto& dom = host.dom();
    host.click(dom.by_text("b", "deep"));
    EXPECT_EQ(seen, (std::vector<std::string>{"p:click", "outer:click"}));
    seen.clear();
    host.click(dom.by_text("button", "stop"));
    EXPECT_EQ(seen, (std::vector<std::string>{"stopper:click", "middle:click"}));
    seen.clear();
    host.click(dom.by_text("span", "inner"));  // inside a disabled button: swallowed
    host.click(dom.by_text("button", "inner"));
    EXPECT_TRUE(seen.empty());
    host.click(dom.by_text("button", "enable"));
    seen.clear();
    host.click(dom.by_text("span", "inner"));
    EXPECT_EQ(seen, (std::vector<std::string>{"disabled:click", "outer:click"}));
    seen.clear();
    host.keydown(dom.find([](const auto& n) { return n.tag == "input"; }), "Enter");
    EXPECT_EQ(seen, (std::vector<std::string>{"input:keydown:Enter"}));
    // An event for a node the page no longer has is dropped.
    host.send({999999, "click"});
    g_seen = nullptr;
}

Node Controlled(const std::monostate&) {
    auto name = use_signal(std::string("ab"));
    auto agree = use_signal(false);
    return el("form")(el("input").value(name.get()).on_input([name](const std::string& v) {
        // Upper-case only: the page must show what the program keeps.
        std::string upper = v;
        for (auto& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        name.set(upper);
    }),
                      el("input")
                          .attr("type", "checkbox")
                          .checked(agree.get())
                          .on_change([agree](const Event& e) { agree.set(e.checked); }),
                      el("p")(text(name.get() + (agree.get() ? " yes" : " no"))));
}

TEST(Events, ControlledInputsAreWrittenOnlyWhenTheyDifferFromThePage) {
    TestHost host([] { return component(Controlled, std::monostate{}); });
    auto* input =
        host.dom().find([](const auto& n) { return n.tag == "input" && !n.attr("type"); });
    EXPECT_EQ(input->value, "ab");
    const auto before = host.batch_log().size();
    host.input(input, "ABC");
    // The value the page already shows is not written back (the caret stays).
    ASSERT_EQ(host.batch_log().size(), before + 1);
    EXPECT_EQ(host.batch_log().back().find("\"pv\""), std::string::npos);
    host.input(input, "ABCd");
    EXPECT_EQ(input->value, "ABCD");
    EXPECT_NE(host.batch_log().back().find("[\"pv\"," + std::to_string(input->id) +
                                           ",\"value\",\"ABCD\"]"),
              std::string::npos);
    auto* box = host.dom().find(
        [](const auto& n) { return n.attr("type") == std::optional<std::string>("checkbox"); });
    host.change(box, "on", true);
    EXPECT_EQ(host.dom().find([](const auto& n) { return n.tag == "p"; })->text_content(),
              "ABCD yes");
}

// A name holding a right-to-left override: what the page shows marks the control, what the
// program keeps and the page hands back (an input's value, an option's) does not.
Node Named(const std::monostate&) {
    auto name = use_signal(std::string("\u202Egnp.exe-process"));
    return el("div")(
        el("span").attr("title", name.get())(text(name.get())),
        el("input").value(name.get()).on_input([name](const std::string& v) { name.set(v); }),
        el("select")(el("option").attr("value", name.get())(text(name.get()))),
        el("b").attr("data-name", name.get())());
}

TEST(Events, DirectionControlsShowAsMarksButValuesKeepThem) {
    TestHost host([] { return component(Named, std::monostate{}); });
    auto& dom = host.dom();
    const std::string stored = "\u202Egnp.exe-process";
    const std::string shown = "⟨U+202E⟩gnp.exe-process";
    auto* span = dom.find([](const auto& n) { return n.tag == "span"; });
    EXPECT_EQ(span->text_content(), shown);
    EXPECT_EQ(span->attr("title"), shown);
    auto* input = dom.find([](const auto& n) { return n.tag == "input"; });
    EXPECT_EQ(input->value, stored);
    auto* option = dom.find([](const auto& n) { return n.tag == "option"; });
    EXPECT_EQ(option->attr("value"), stored);
    EXPECT_EQ(option->text_content(), shown);
    EXPECT_EQ(dom.find([](const auto& n) { return n.tag == "b"; })->attr("data-name"), stored);

    host.input(input, "\u2067x\u2069");
    EXPECT_EQ(input->value, "\u2067x\u2069");
    EXPECT_EQ(span->text_content(), "⟨U+2067⟩x⟨U+2069⟩");
    EXPECT_EQ(host.batch_log().back().find("\"pv\""), std::string::npos)
        << "the typed value is not written back";
}

struct GraphProps {
    int nodes;
    bool operator==(const GraphProps&) const = default;
};

Node Graph(const GraphProps& props) {
    return el("div")(
        el("span")(text(std::to_string(props.nodes))),
        svg_el("svg").id("graph").attr("viewBox", "0 0 10 10").unmanaged()(svg_el("circle")()));
}

TEST(Events, UnmanagedNodesKeepWhatScriptsDrew) {
    static Signal<int>* count = nullptr;
    TestHost host([] {
        return component(
            +[](const std::monostate&) {
                auto n = use_signal(1);
                static Signal<int> keep;
                keep = n;
                count = &keep;
                return component(Graph, GraphProps{n.get()});
            },
            std::monostate{});
    });
    auto* svg = host.dom().by_id("graph");
    ASSERT_NE(svg, nullptr);
    EXPECT_EQ(svg->ns, "svg");
    EXPECT_EQ(svg->attr("viewBox"), std::optional<std::string>("0 0 10 10"));
    EXPECT_TRUE(svg->children.empty());
    // A page script draws into it; the next render leaves that alone.
    host.dom().apply(R"([["el",9000,"g","svg"],["in",)" + std::to_string(svg->id) + R"(,9000,0]])");
    count->set(2);
    host.run_ready();
    EXPECT_EQ(host.dom().by_id("graph")->children.size(), 1u);
    EXPECT_EQ(host.dom().find([](const auto& n) { return n.tag == "span"; })->text_content(), "2");
}

}  // namespace
}  // namespace zolm::ui
