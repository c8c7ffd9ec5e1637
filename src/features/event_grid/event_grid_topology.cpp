/*
 * Builds the node tree of one environment: two labelled sections, each with its notes and one card
 * per topic. eg_topology_view makes a card's key, looks up the listing error under that key and
 * hands both to card, which compares the key with the shared open signal to decide whether the
 * subscriptions show. A click on a header changes only that signal. The arguments of when are
 * evaluated even if its condition is false, so a node passed to it must be buildable in both
 * cases.
 */
#include "features/event_grid/event_grid_topology.hpp"

#include <utility>
#include <vector>

#include <fmt/format.h>

namespace zolm::features {

using records::EventGridSubscription;
using ui::el;
using ui::Node;
using ui::text;
using ui::when;

namespace {

// The values a and b give "a, b"; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ", ";
        out += values[i];
    }
    return out;
}

Node subscription_list(const std::vector<EventGridSubscription>& subscriptions) {
    std::vector<Node> rows;
    for (const auto& sub : subscriptions) {
        const bool has_filters = !sub.filters.empty();
        // Stays empty for a subscription without filters, whose wrapper div is then left out
        // through has_filters.
        std::vector<Node> filters;
        for (const auto& filter : sub.filters) {
            filters.push_back(el("div").cls("eg-filter")(
                el("span").cls("eg-filter-key")(text(filter.key)),
                el("span").cls("eg-filter-op")(text(filter.operator_)),
                el("span").cls("eg-filter-val")(text(joined(filter.values)))));
        }
        rows.push_back(el("div").cls("eg-sub")(
            el("div").cls("eg-sub-header")(
                el("span").cls("eg-sub-icon")(
                    text(std::string(eg_destination_icon(sub.destination_type)))),
                el("span").cls("eg-sub-name")(text(sub.name)),
                el("span").cls("eg-sub-arrow")(text("→")),
                el("span").cls("eg-sub-dest")(text(sub.destination_queue)),
                when(!sub.delivery_identity.empty(),
                     el("span")
                         .cls("eg-sub-identity")
                         .attr("title",
                               "Event Grid delivers with the topic's " + sub.delivery_identity +
                                   " managed identity")(text("🔑 " + sub.delivery_identity)))),
            when(has_filters, el("div").cls("eg-filters")(std::move(filters)))));
    }
    return el("div").cls("eg-subs")(std::move(rows));
}

// What a card shows of its subscriptions: a count, or that they could not be listed.
struct CardSubs {
    // A reference and a pointer into the environment, so a CardSubs must not outlive it. card
    // reads both before it returns, and its click handler captures neither.
    const std::vector<EventGridSubscription>& list;
    const std::string* error;  // null when the listing succeeded
};

// Renders either kind of topic; the caller supplies what differs, the middle of the header and the
// detail line. The open signal holds at most one key, so opening a card closes the one open
// before.
Node card(std::string key, const OpenCard& open, Node header_middle, Node detail_line,
          CardSubs subs) {
    // An empty optional equals no key, so with nothing open each card is closed.
    const bool is_open = open.get() == key;
    // A failed listing gets its own badge, because a count of 0 would read as a topic without
    // subscriptions.
    Node badge =
        subs.error
            ? el("span").cls("eg-topic-badge eg-badge-failed")(text("subscriptions not listed"))
            : el("span").cls("eg-topic-badge")(text(eg_subscription_count(subs.list.size())));
    return el("div")
        .cls("eg-topic")
        .key(key)(el("div")
                      .cls("eg-topic-header")
                      .on_click([open, key](const ui::Event&) {
                          // Decides by the signal's value at the click, not by is_open, which
                          // holds only for this render.
                          if (open.peek() == key) {
                              open.set(std::nullopt);
                          } else {
                              open.set(key);
                          }
                      })(el("span").cls("eg-topic-arrow")(text(is_open ? "▼" : "▶")),
                         std::move(header_middle), std::move(badge)),
                  std::move(detail_line),
                  when(subs.error != nullptr,
                       el("div").cls("eg-error eg-sub-error")(
                           text(subs.error ? "Subscriptions could not be listed: " + *subs.error
                                           : std::string()))),
                  when(is_open && !subs.error, subscription_list(subs.list)));
}

// The result points into the map of env, so it is good only while that entry exists; null means no
// failure is recorded for the key.
const std::string* error_for(const EgEnvironment& env, const std::string& key) {
    const auto it = env.subscription_errors.find(key);
    return it == env.subscription_errors.end() ? nullptr : &it->second;
}

// The count is of the entries held now, so after a failed listing it still counts those kept from
// before.
Node section_label(const char* title, std::size_t count, const char* cls) {
    return el("div").cls(cls)(text(title),
                              el("span").cls("eg-count")(text(fmt::format(" ({})", count))));
}

}  // namespace

Node eg_topology_view(const EgEnvironment& env, const OpenCard& open, bool loading) {
    std::vector<Node> topic_cards;
    for (const auto& entry : env.topics) {
        const std::string key = eg_topic_key(entry.topic);
        topic_cards.push_back(card(
            key, open,
            ui::fragment(ui::nodes(el("span").cls("eg-topic-icon")(text("⚡")),
                                   el("span")
                                       .cls("eg-topic-name")
                                       .attr("title", entry.topic.name)(text(entry.topic.name)))),
            when(!entry.topic.endpoint.empty(),
                 el("div").cls("eg-topic-endpoint")(text(entry.topic.endpoint))),
            CardSubs{entry.subscriptions, error_for(env, key)}));
    }
    std::vector<Node> system_cards;
    for (const auto& entry : env.sys_topics) {
        const std::string key = eg_system_topic_key(entry.topic);
        // Unlike a custom topic's endpoint, the source line is shown even when the source is
        // empty.
        system_cards.push_back(
            card(key, open,
                 ui::fragment(ui::nodes(
                     el("span").cls("eg-topic-icon")(text("🔗")),
                     el("span")
                         .cls("eg-topic-name")
                         .attr("title", entry.topic.name)(text(entry.topic.name)),
                     el("span").cls("eg-topic-type-badge")(text(entry.topic.topic_type)))),
                 el("div").cls("eg-topic-source")(text("Source: " + entry.topic.source)),
                 CardSubs{entry.subscriptions, error_for(env, key)}));
    }
    // "None" is said only of a listing that succeeded and holds nothing.
    const bool no_topics = !loading && env.topics.empty() && !env.topics_error;
    // An empty list during loading is not yet an answer, so the note waits until loading ends.
    const bool no_system_topics = !loading && env.sys_topics.empty() && !env.sys_topics_error;
    // Cards are rendered whatever loading and the errors say, so after a failed system listing the
    // error stands above the cards kept from an earlier one.
    return el("div")(
        section_label("⚡ Topics", env.topics.size(), "eg-section-label"),
        when(no_topics, el("div").cls("eg-empty")(text("No custom topics"))),
        std::move(topic_cards),
        section_label("🔗 System Topics", env.sys_topics.size(),
                      "eg-section-label eg-section-system"),
        when(env.sys_topics_error.has_value(),
             el("div").cls("eg-error")(text("System topics could not be listed: " +
                                            env.sys_topics_error.value_or(std::string())))),
        when(no_system_topics, el("div").cls("eg-empty")(text("No system topics"))),
        std::move(system_cards));
}

}  // namespace zolm::features
