/*
 * Runs the Azure listings of one resource group as awaited blocking jobs and turns their outcomes
 * into changes of the environment signal. Custom topics come first, then system topics, each
 * through the same steps: list the topics, list the subscriptions of each, publish the whole list.
 * A failure does not stop the run; it clears complete and is kept as text, and complete alone
 * decides at the end whether the cache is saved.
 */
#include "features/event_grid/event_grid_tasks.hpp"

#include <utility>
#include <vector>

#include "features/common/job_outcome.hpp"
#include "records/event_grid.hpp"
#include "services/azure/eventgrid.hpp"

namespace zolm::features {

using records::SysTopicWithSubs;
using records::TopicWithSubs;

// The parameters are taken by value because the coroutine frame then owns them; references could
// dangle after the first co_await.
ui::Task load_eventgrid_task(std::string subscription, std::string resource_group,
                             ui::Signal<EgEnvironment> environment, ui::Signal<bool> loading,
                             std::function<bool()> current) {
    // Writes of this run, dropped once another run has taken the column over.
    auto write = [&](auto change) {
        // Asked anew at each write, since the column can change hands during a co_await.
        if (current()) environment.update(change);
    };
    loading.set(true);
    bool complete = true;
    // Both loops add to this map, where the sys: prefix keeps their keys apart; it is published
    // once, after both.
    std::map<std::string, std::string> subscription_errors;

    auto topics_job = ui::blocking([subscription, resource_group] {
        return azure::list_eventgrid_topics(subscription, resource_group);
    });
    auto topics_done = co_await topics_job;
    auto topics = job_outcome(std::move(topics_done));
    std::vector<TopicWithSubs> topic_entries;
    if (topics) {
        for (auto& topic : topics.value()) {
            // The id is copied into the job here, before the topic is moved into its entry below.
            auto job = ui::blocking([subscription, id = topic.id] {
                return azure::list_eventgrid_subscriptions(subscription, id);
            });
            auto listed_done = co_await job;
            auto listed = job_outcome(std::move(listed_done));
            TopicWithSubs entry{std::move(topic), {}};
            if (listed) {
                entry.subscriptions = std::move(listed).value();
            } else {
                complete = false;
                // The key comes from entry.topic, as topic has been moved from by now.
                subscription_errors[eg_topic_key(entry.topic)] = listed.error();
            }
            topic_entries.push_back(std::move(entry));
        }
        write([&](EgEnvironment& env) {
            // Copied, not moved: save_eg_cache still needs topic_entries at the end.
            env.topics = topic_entries;
            env.topics_error.reset();
        });
    } else {
        complete = false;
        // Only the error is set, so env.topics keeps its earlier entries.
        write([&](EgEnvironment& env) { env.topics_error = topics.error(); });
    }

    auto system_job = ui::blocking([subscription, resource_group] {
        return azure::list_eventgrid_system_topics(subscription, resource_group);
    });
    auto system_topics_done = co_await system_job;
    auto system_topics = job_outcome(std::move(system_topics_done));
    std::vector<SysTopicWithSubs> system_entries;
    if (system_topics) {
        for (auto& topic : system_topics.value()) {
            auto job = ui::blocking([subscription, resource_group, name = topic.name] {
                return azure::list_system_topic_subscriptions(subscription, resource_group, name);
            });
            auto listed_done = co_await job;
            auto listed = job_outcome(std::move(listed_done));
            SysTopicWithSubs entry{std::move(topic), {}};
            if (listed) {
                entry.subscriptions = std::move(listed).value();
            } else {
                complete = false;
                subscription_errors[eg_system_topic_key(entry.topic)] = listed.error();
            }
            system_entries.push_back(std::move(entry));
        }
        write([&](EgEnvironment& env) {
            env.sys_topics = system_entries;
            env.sys_topics_error.reset();
        });
    } else {
        complete = false;
        write([&](EgEnvironment& env) { env.sys_topics_error = system_topics.error(); });
    }
    // The failures of this run replace those of the last one; a topic that listed now is clear.
    write([&](EgEnvironment& env) { env.subscription_errors = std::move(subscription_errors); });

    // A run that lost the column leaves the flag to the run that took over, which may still be
    // loading.
    if (current()) loading.set(false);
    // A cache stands for a complete listing: a partial one would later show as if it were true.
    if (complete) {
        // Reached even when current says no, since the key is made of this run's own subscription
        // and resource group.
        records::save_eg_cache(records::eg_cache_key(subscription, resource_group), topic_entries,
                               system_entries);
    }
}

}  // namespace zolm::features
