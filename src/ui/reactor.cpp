// Reactivity: which render or effect read which signal, what a write makes dirty, and the flush
// that brings everything dirty up to date.

#include <algorithm>
#include <utility>

#include "ui/runtime_state.hpp"

namespace zolm::ui {

using detail::EffectRecord;
using detail::Enter;
using detail::ObserverEntry;
using detail::ObserverId;
using detail::ObserverKind;
using detail::Scope;
using detail::t_state;
using detail::Tracking;

detail::Reactor* detail::current_reactor() {
    return t_state;
}

// Subscribes an observer once and records the link on both sides: the cell lists the observer, and
// the observer's deps list the cell, which clear_deps needs to undo it.
void detail::CellBase::track() {
    if (!reactor_) return;
    const ObserverId observer = reactor_->tracking();
    if (observer == 0) return;
    if (std::find(subscribers_.begin(), subscribers_.end(), observer) != subscribers_.end()) return;
    subscribers_.push_back(observer);
    reactor_->depend(observer, weak_from_this());
}

void detail::CellBase::notify() {
    if (!reactor_) return;
    // A notification uses up the subscriptions: the list is taken out whole, and an observer
    // subscribes again when its next run reads the cell. With subscribers 3 and 5 and effect 5
    // running, 3 is marked dirty and 5 goes back on the list.
    auto subscribers = std::move(subscribers_);
    subscribers_.clear();
    const ObserverId running = reactor_->running_effect_id();
    for (const ObserverId id : subscribers) {
        // An effect that writes a signal it reads is not re-run for its own write.
        if (id == running) {
            subscribers_.push_back(id);
            continue;
        }
        reactor_->mark_dirty(id);
    }
}

void detail::CellBase::unsubscribe(ObserverId observer) {
    subscribers_.erase(std::remove(subscribers_.begin(), subscribers_.end(), observer),
                       subscribers_.end());
}

void Runtime::State::mark_dirty(ObserverId id) {
    auto it = observers.find(id);
    if (it == observers.end()) return;
    switch (it->second.kind) {
        case ObserverKind::Scope: {
            Scope* scope = it->second.scope;
            scope->dirty = true;
            // Ordered by depth, then id: (1, 9) renders before (2, 4). The set keeps one entry
            // however many signals mark the scope.
            dirty_scopes.emplace(scope->depth, id);
            break;
        }
        case ObserverKind::Effect:
            pending_effects.insert(id);
            break;
    }
    request_flush();
}

void Runtime::State::clear_deps(ObserverId id) {
    auto it = observers.find(id);
    if (it == observers.end()) return;
    for (auto& weak : it->second.deps) {
        if (auto cell = weak.lock()) cell->unsubscribe(id);
    }
    it->second.deps.clear();
}

// Leaves any entry in dirty_scopes behind; flush skips it because the id is no longer found, and
// ids are not reused.
void Runtime::State::remove_observer(ObserverId id) {
    clear_deps(id);
    observers.erase(id);
    pending_effects.erase(id);
}

void Runtime::State::run_effect(ObserverId id) {
    auto it = observers.find(id);
    if (it == observers.end()) return;
    EffectRecord& effect = *it->second.effect;
    // Dropped before the run so that the dependencies are rebuilt from what this run reads; a
    // signal read only last time no longer triggers the effect.
    clear_deps(id);
    Enter enter(this, effect.scope, 0);
    const ObserverId previous = running_effect;
    running_effect = id;
    clean_up_effect(effect);
    {
        Tracking tracking(*this, id);
        effect.cleanup = effect.fn();
    }
    running_effect = previous;
}

void Runtime::State::clean_up_effect(EffectRecord& effect) {
    // Taken out first: a cleanup runs once, even when it writes a signal that runs the effect.
    if (auto cleanup = std::exchange(effect.cleanup, nullptr)) {
        Tracking untracked(*this, 0);
        cleanup();
    }
}

void Runtime::State::request_flush() {
    // Writes during a flush need no post, since its loop picks them up; flush_posted folds several
    // writes into one post.
    if (flushing || flush_posted || closing) return;
    flush_posted = true;
    std::weak_ptr<State> weak = weak_from_this();
    host.loop().post([weak] {
        if (auto state = weak.lock()) {
            state->flush_posted = false;
            state->flush();
        }
    });
}

void Runtime::State::flush() {
    if (flushing || closing) return;
    flushing = true;
    // One round does one render or one effect, and dirty scopes go first, so an effect starts only
    // when no render is waiting. The bound stops writes that keep dirtying each other from looping
    // forever.
    for (int round = 0; round < 100000; ++round) {
        if (!dirty_scopes.empty()) {
            const auto [depth, id] = *dirty_scopes.begin();
            dirty_scopes.erase(dirty_scopes.begin());
            auto it = observers.find(id);
            if (it != observers.end() && it->second.scope->dirty) render_scope(*it->second.scope);
            continue;
        }
        if (!pending_effects.empty()) {
            const ObserverId id = *pending_effects.begin();
            pending_effects.erase(pending_effects.begin());
            run_effect(id);
            continue;
        }
        break;
    }
    flushing = false;
    // Handed over once, after the loop, so the page gets the result of all the rounds in one
    // batch.
    if (!edits.empty()) host.apply_edits(edits.take());
}

void Runtime::State::depend(ObserverId observer, std::weak_ptr<detail::CellBase> cell) {
    if (auto it = observers.find(observer); it != observers.end()) {
        it->second.deps.push_back(std::move(cell));
    }
}

ObserverId Runtime::State::add_observer(ObserverEntry entry) {
    const ObserverId id = next_observer++;
    observers.emplace(id, std::move(entry));
    return id;
}

}  // namespace zolm::ui
