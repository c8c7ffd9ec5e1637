#pragma once
// Hooks: a component's state, identified by the order of the calls in its render (so they are
// never called conditionally).

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "ui/reactive.hpp"
#include "ui/task.hpp"

namespace zolm::ui {

namespace detail {

struct HookBase {
    virtual ~HookBase() = default;
};

template <class T>
struct ValueHook final : HookBase {
    explicit ValueHook(T v) : value(std::move(v)) {}
    T value;
};

// The hook at the render's cursor; `make` builds it on the first render.
HookBase& hook_slot(const std::type_info& type,
                    const std::function<std::unique_ptr<HookBase>()>& make);
bool first_render();

struct EffectHook;
// An effect's run, which returns its cleanup (or an empty function).
using EffectRun = std::function<std::function<void()>()>;
void use_effect_slot(EffectRun run);

}  // namespace detail

// Something kept for the component's lifetime, built on the first render.
template <class F>
auto& use_hook(F init) {
    using T = std::decay_t<decltype(init())>;
    auto& slot = detail::hook_slot(typeid(detail::ValueHook<T>),
                                   [&] { return std::make_unique<detail::ValueHook<T>>(init()); });
    return static_cast<detail::ValueHook<T>&>(slot).value;
}

template <class T>
Signal<T> use_signal_with(std::function<T()> init) {
    auto& cell = use_hook(
        [&] { return std::make_shared<detail::Cell<T>>(detail::current_reactor(), init()); });
    return Signal<T>(cell);
}

// A signal owned by the component; `initial` is used on the first render only.
template <class T>
Signal<T> use_signal(T initial) {
    return use_signal_with<T>([&] { return std::move(initial); });
}

// Signals made on demand, one per key, living as long as the component: a list gives each item
// its own, so that a change to one item re-renders only the component that reads that item.
//
//   auto& rates = use_signal_map<std::string, double>();
//   rows.push_back(component(Row, RowProps{rates.at(id, [&] { return rate_of(id); })}).key(id));
template <class K, class V>
class SignalMap {
  public:
    explicit SignalMap(detail::Reactor* reactor) : reactor_(reactor) {}

    // The key's signal; a new key's holds what `init` gives.
    template <class F>
    Signal<V> at(const K& key, F init) {
        auto found = cells_.find(key);
        if (found == cells_.end())
            found = cells_.emplace(key, std::make_shared<detail::Cell<V>>(reactor_, init())).first;
        return Signal<V>(found->second);
    }
    // Calls `change(key, value)` for every key, in key order, on the values in place: those for
    // which it returns true notify their readers.
    template <class F>
    void update_each(F change) {
        for (auto& [key, cell] : cells_)
            if (change(key, cell->value)) cell->notify();
    }
    // Calls `change(value)` on the key's value, if the key has a signal: true from it notifies
    // the key's readers.
    template <class F>
    void update_key(const K& key, F change) {
        const auto found = cells_.find(key);
        if (found != cells_.end() && change(found->second->value)) found->second->notify();
    }
    // Drops the signals of the keys `drop` names.
    template <class F>
    void drop_if(F drop) {
        std::erase_if(cells_, [&](const auto& entry) { return drop(entry.first); });
    }
    std::size_t size() const { return cells_.size(); }

  private:
    detail::Reactor* reactor_;
    std::map<K, std::shared_ptr<detail::Cell<V>>> cells_;
};

template <class K, class V>
SignalMap<K, V>& use_signal_map() {
    return use_hook([] { return SignalMap<K, V>(detail::current_reactor()); });
}

// Runs after the render that created it, and again whenever a signal it read (in its last run)
// changes; a render alone never runs it again. Each render replaces the effect's closure, so a run
// sees what the newest render captured (its props and values), not those of the first:
//
//   use_effect([id = props.id, rows] { if (rows.get().empty()) load(id); });  // the current id
//
// Only signals read inside the effect make it run; a captured prop that changes does not.
// An effect may return a cleanup, a function run before its next run and when its component
// unmounts (or the window closes), to undo what the run set up:
//
//   use_effect([lines] { auto tail = start_tail(lines); return [tail] { tail->stop(); }; });
template <class F>
void use_effect(F fn) {
    if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
        detail::use_effect_slot([fn = std::move(fn)]() mutable -> std::function<void()> {
            fn();
            return {};
        });
    } else {
        detail::use_effect_slot(
            [fn = std::move(fn)]() mutable -> std::function<void()> { return fn(); });
    }
}

// A handler whose identity is stable across renders (so props holding it stay equal) while it
// always calls the function of the latest render.
template <class... A>
class Callback {
  public:
    Callback() = default;
    explicit Callback(std::shared_ptr<std::function<void(A...)>> fn) : fn_(std::move(fn)) {}
    void operator()(A... args) const {
        if (fn_ && *fn_) (*fn_)(args...);
    }
    explicit operator bool() const { return fn_ && *fn_; }
    friend bool operator==(const Callback& a, const Callback& b) { return a.fn_ == b.fn_; }

  private:
    std::shared_ptr<std::function<void(A...)>> fn_;
};

// use_callback<records::AzConfig>([](records::AzConfig p) { ... })
template <class... A, class F>
Callback<A...> use_callback(F fn) {
    auto& holder = use_hook([] { return std::make_shared<std::function<void(A...)>>(); });
    *holder = std::function<void(A...)>(std::move(fn));
    return Callback<A...>(holder);
}

// A task started once, on the first render, living as long as the component.
template <class F>
void use_coroutine(F start) {
    if (detail::first_render()) spawn(std::move(start));
}

}  // namespace zolm::ui
