#pragma once
// A signal holding a map that also tells its readers which keys its writes changed, so that a
// reader keeping something per key (a list's rows) touches those keys alone instead of the whole
// map. It reads and writes like a Signal of the map; in addition:
//
//   health.assign(label, value);                     // one entry: readers learn `label` changed
//   auto changed = health.changes_since(seen);       // in an effect, after health.get()
//   seen = health.mark();
//   if (!changed) { /* anything may have changed: walk the whole map */ }
//
// set() of a whole map learns the keys it changes by comparing it with the map held (the
// comparison an equal value needs anyway); update() cannot tell, so its readers walk everything.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ui/hooks.hpp"
#include "ui/reactive.hpp"

namespace zolm::ui {

// Where a reader of a KeyedSignal stands: the changes it has seen.
using KeyedMark = std::uint64_t;

namespace detail {

// The keys written lately, each with the mark of its write. Older entries are let go once they
// are many; a reader behind them learns that anything may have changed.
template <class K>
struct KeyLog {
    static constexpr std::size_t kKept = 4096;

    KeyedMark mark = 0;
    KeyedMark unknown_until = 0;  // readers before this mark cannot know which keys changed
    std::vector<std::pair<KeyedMark, K>> entries;

    void add(const K& key) {
        if (entries.size() == kKept) {
            unknown_until = entries[kKept / 2 - 1].first;
            entries.erase(entries.begin(), entries.begin() + kKept / 2);
        }
        entries.emplace_back(++mark, key);
    }
    void everything() {
        entries.clear();
        unknown_until = ++mark;
    }
};

}  // namespace detail

template <class K, class V>
class KeyedSignal {
  public:
    using Map = std::map<K, V>;

    KeyedSignal() = default;
    KeyedSignal(Signal<Map> values, std::shared_ptr<detail::KeyLog<K>> log)
        : values_(std::move(values)), log_(std::move(log)) {}

    const Map& get() const { return values_.get(); }
    const Map& peek() const { return values_.peek(); }
    bool alive() const { return values_.alive(); }

    // Stores the map; readers learn the keys whose entries differ (added, removed or changed).
    // An equal map notifies no one.
    void set(Map next) const {
        const auto log = log_.lock();
        if (!log) return values_.set(std::move(next));
        std::vector<K> changed = keys_changed(values_.peek(), next);
        if (changed.empty()) return;
        for (const K& key : changed)
            log->add(key);
        values_.set(std::move(next));
    }
    // Changes the map in place; readers learn that anything may have changed.
    template <class F>
    void update(F&& change) const {
        if (const auto log = log_.lock()) log->everything();
        values_.update(std::forward<F>(change));
    }
    // Stores one entry; an equal entry notifies no one.
    void assign(const K& key, V value) const {
        const auto log = log_.lock();
        const Map& held = values_.peek();
        const auto found = held.find(key);
        if (found != held.end() && found->second == value) return;
        if (log) log->add(key);
        values_.update([&](Map& all) { all.insert_or_assign(key, std::move(value)); });
    }

    // The mark of the newest write, for the next changes_since().
    KeyedMark mark() const {
        const auto log = log_.lock();
        return log ? log->mark : 0;
    }
    // The keys written after `seen` (once each, in key order), or nothing when the writes since
    // cannot be told key by key.
    std::optional<std::vector<K>> changes_since(KeyedMark seen) const {
        const auto log = log_.lock();
        if (!log || seen < log->unknown_until) return std::nullopt;
        std::vector<K> keys;
        for (auto it = log->entries.rbegin(); it != log->entries.rend() && it->first > seen; ++it)
            keys.push_back(it->second);
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        return keys;
    }

    friend bool operator==(const KeyedSignal& a, const KeyedSignal& b) {
        return a.values_ == b.values_;
    }

  private:
    static std::vector<K> keys_changed(const Map& before, const Map& after) {
        std::vector<K> changed;
        auto a = before.begin();
        auto b = after.begin();
        while (a != before.end() || b != after.end()) {
            if (b == after.end() || (a != before.end() && a->first < b->first)) {
                changed.push_back((a++)->first);
            } else if (a == before.end() || b->first < a->first) {
                changed.push_back((b++)->first);
            } else {
                if (!(a->second == b->second)) changed.push_back(a->first);
                ++a;
                ++b;
            }
        }
        return changed;
    }

    Signal<Map> values_;
    std::weak_ptr<detail::KeyLog<K>> log_;
};

// A keyed signal owned by the component; `initial` is used on the first render only.
template <class K, class V>
KeyedSignal<K, V> use_keyed_signal(std::map<K, V> initial) {
    auto values = use_signal(std::move(initial));
    auto& log = use_hook([] { return std::make_shared<detail::KeyLog<K>>(); });
    return KeyedSignal<K, V>(values, log);
}

}  // namespace zolm::ui
