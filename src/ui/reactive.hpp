#pragma once
// Signals: values that components, effects and memos read and tasks and handlers write.
// Reading with get() inside a render, an effect or a memo subscribes it; set() marks every
// subscriber dirty, and the runtime renders, re-runs or recomputes them in its next flush.
// A Signal is a handle: copies refer to the same value and compare equal. Writes after the
// component that owns the value is gone are harmless no-ops.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zolm::ui {

namespace detail {

using ObserverId = std::uint64_t;

class CellBase;

// The runtime side of reactivity (one per window).
class Reactor {
  public:
    virtual ~Reactor() = default;
    // The render, effect or memo running now (0 when none).
    virtual ObserverId tracking() const = 0;
    virtual void depend(ObserverId observer, std::weak_ptr<CellBase> cell) = 0;
    virtual void mark_dirty(ObserverId observer) = 0;
    // Recomputes the memo now when it is dirty.
    virtual void refresh_memo(ObserverId memo) = 0;
    // The effect running now: its own writes do not re-run it.
    virtual ObserverId running_effect_id() const = 0;
};

// The runtime whose work runs on this thread now; null outside of it.
Reactor* current_reactor();

class CellBase : public std::enable_shared_from_this<CellBase> {
  public:
    explicit CellBase(Reactor* reactor) : reactor_(reactor) {}
    virtual ~CellBase() = default;

    void track();
    void notify();
    void unsubscribe(ObserverId observer);
    Reactor* reactor() const { return reactor_; }

  private:
    Reactor* reactor_;
    std::vector<ObserverId> subscribers_;
};

template <class T>
class Cell final : public CellBase {
  public:
    Cell(Reactor* reactor, T initial) : CellBase(reactor), value(std::move(initial)) {}
    T value;
    ObserverId memo = 0;  // set for the value of a memo
};

template <class T>
const T& empty_value() {
    static const T value{};
    return value;
}

}  // namespace detail

template <class T>
class Signal {
  public:
    Signal() = default;
    explicit Signal(std::shared_ptr<detail::Cell<T>> cell) : cell_(cell) {}

    // The value, subscribing the running render, effect or memo.
    const T& get() const {
        auto cell = cell_.lock();
        if (!cell) return detail::empty_value<T>();
        cell->track();
        return cell->value;
    }
    // The value without subscribing.
    const T& peek() const {
        auto cell = cell_.lock();
        return cell ? cell->value : detail::empty_value<T>();
    }
    void set(T value) const {
        if (auto cell = cell_.lock()) {
            cell->value = std::move(value);
            cell->notify();
        }
    }
    // Changes the value in place, then notifies.
    template <class F>
    void update(F&& change) const {
        if (auto cell = cell_.lock()) {
            change(cell->value);
            cell->notify();
        }
    }
    bool alive() const { return !cell_.expired(); }

    friend bool operator==(const Signal& a, const Signal& b) {
        return !a.cell_.owner_before(b.cell_) && !b.cell_.owner_before(a.cell_);
    }

  private:
    std::weak_ptr<detail::Cell<T>> cell_;
};

// A derived value: recomputed when a signal it read changes; its readers are notified only when
// the new value differs (operator==).
template <class T>
class Memo {
  public:
    Memo() = default;
    explicit Memo(std::shared_ptr<detail::Cell<T>> cell) : cell_(cell) {}

    const T& get() const {
        auto cell = cell_.lock();
        if (!cell) return detail::empty_value<T>();
        cell->reactor()->refresh_memo(cell->memo);
        cell->track();
        return cell->value;
    }
    const T& peek() const {
        auto cell = cell_.lock();
        if (!cell) return detail::empty_value<T>();
        cell->reactor()->refresh_memo(cell->memo);
        return cell->value;
    }
    friend bool operator==(const Memo& a, const Memo& b) {
        return !a.cell_.owner_before(b.cell_) && !b.cell_.owner_before(a.cell_);
    }

  private:
    std::weak_ptr<detail::Cell<T>> cell_;
};

}  // namespace zolm::ui
