#include "platform/glib_loop.hpp"

#include <algorithm>
#include <deque>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/gobject_ptr.hpp"

namespace zolm::platform {

struct GlibLoop::Impl {
    GMainContextPtr context{g_main_context_ref(g_main_context_default())};
    GMainLoopPtr main_loop{g_main_loop_new(context.get(), FALSE)};

    // One idle source drains the whole queue: GLib does not promise that separate idle sources
    // of one priority run in the order they were attached, and the page's edits must.
    std::mutex mutex;
    std::deque<std::function<void()>> posted;
    GSourcePtr drain_source;  // set while a drain is scheduled; guarded by mutex
    bool closed = false;

    struct Timer {
        Impl* impl;
        TimerId id;
        std::function<void()> fn;
    };
    TimerId next_timer = 1;
    std::unordered_map<TimerId, GSourcePtr> timers;

    static gboolean drain(gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        std::deque<std::function<void()>> batch;
        {
            const std::lock_guard lock(impl->mutex);
            batch.swap(impl->posted);
            impl->drain_source.reset();
        }
        // Callbacks posted while these run wait for the next round, so a callback that posts
        // itself again cannot starve GTK's own events.
        for (auto& fn : batch)
            fn();
        return G_SOURCE_REMOVE;
    }

    static gboolean fire(gpointer data) {
        auto* timer = static_cast<Timer*>(data);
        // The callback lives as long as the source; take it first, since the erase below drops
        // the source and the callback may start or cancel timers.
        auto fn = std::move(timer->fn);
        timer->impl->timers.erase(timer->id);
        fn();
        return G_SOURCE_REMOVE;
    }
};

GlibLoop::GlibLoop() : impl_(std::make_unique<Impl>()) {}

GlibLoop::~GlibLoop() {
    {
        const std::lock_guard lock(impl_->mutex);
        impl_->closed = true;
        impl_->posted.clear();
        if (impl_->drain_source) g_source_destroy(impl_->drain_source.get());
        impl_->drain_source.reset();
    }
    for (auto& [id, source] : impl_->timers)
        g_source_destroy(source.get());
    impl_->timers.clear();
}

void GlibLoop::post(std::function<void()> fn) {
    const std::lock_guard lock(impl_->mutex);
    if (impl_->closed) return;
    impl_->posted.push_back(std::move(fn));
    if (impl_->drain_source) return;
    impl_->drain_source.reset(g_idle_source_new());
    g_source_set_priority(impl_->drain_source.get(), G_PRIORITY_DEFAULT);
    g_source_set_callback(impl_->drain_source.get(), &Impl::drain, impl_.get(), nullptr);
    g_source_attach(impl_->drain_source.get(), impl_->context.get());
}

ui::Loop::TimerId GlibLoop::start_timer(std::chrono::milliseconds delay, std::function<void()> fn) {
    const auto ms = std::clamp<std::chrono::milliseconds::rep>(delay.count(), 0,
                                                               std::numeric_limits<guint>::max());
    const TimerId id = impl_->next_timer++;
    GSourcePtr source(g_timeout_source_new(static_cast<guint>(ms)));
    auto timer = std::make_unique<Impl::Timer>(Impl::Timer{impl_.get(), id, std::move(fn)});
    g_source_set_callback(source.get(), &Impl::fire, timer.release(), &destroy_boxed<Impl::Timer>);
    g_source_attach(source.get(), impl_->context.get());
    impl_->timers.emplace(id, std::move(source));
    return id;
}

void GlibLoop::cancel_timer(TimerId id) {
    const auto it = impl_->timers.find(id);
    if (it == impl_->timers.end()) return;
    g_source_destroy(it->second.get());
    impl_->timers.erase(it);
}

void GlibLoop::run() {
    g_main_loop_run(impl_->main_loop.get());
}

void GlibLoop::quit() {
    g_main_loop_quit(impl_->main_loop.get());
}

}  // namespace zolm::platform
