#pragma once
// Signals: values that components and effects read and tasks and handlers write.
// Reading with get() inside a render or an effect subscribes it; set() of a different value
// marks every subscriber dirty, and the runtime renders or re-runs them in its next flush; set()
// of a value equal to the one held (for a type with ==) changes nothing and notifies no one.
// A Signal is a handle: copies refer to the same value and compare equal. A write after the
// component that owns the value is gone changes nothing; a debug build reports it through
// render_faults.hpp, since it means a task or handler outlived what it writes to.

#include <concepts>
#include <cstdint>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "ui/render_faults.hpp"

namespace zolm::ui {

namespace detail {

using ObserverId = std::uint64_t;

class CellBase;

// The runtime side of reactivity (one per window).
class Reactor {
  public:
    virtual ~Reactor() = default;
    // The render or effect running now (0 when none).
    virtual ObserverId tracking() const = 0;
    virtual void depend(ObserverId observer, std::weak_ptr<CellBase> cell) = 0;
    virtual void mark_dirty(ObserverId observer) = 0;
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
};

template <class T>
const T& empty_value() {
    static const T value{};
    return value;
}

// A write to a signal whose owner is gone: reported in a debug build, nothing otherwise.
void report_write_after_owner(const std::type_info& value_type);

}  // namespace detail

template <class T>
class Signal {
  public:
    Signal() = default;
    explicit Signal(std::shared_ptr<detail::Cell<T>> cell) : cell_(cell) {}

    // The value, subscribing the running render or effect.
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
    // Stores the value and notifies the subscribers, unless it equals the value held.
    void set(T value) const {
        auto cell = cell_.lock();
        if (!cell) return dropped_write();
        if constexpr (std::equality_comparable<T>) {
            if (cell->value == value) return;
        }
        cell->value = std::move(value);
        cell->notify();
    }
    // Changes the value in place, then notifies (whether or not `change` changed it).
    template <class F>
    void update(F&& change) const {
        auto cell = cell_.lock();
        if (!cell) return dropped_write();
        change(cell->value);
        cell->notify();
    }
    bool alive() const { return !cell_.expired(); }

    friend bool operator==(const Signal& a, const Signal& b) {
        return !a.cell_.owner_before(b.cell_) && !b.cell_.owner_before(a.cell_);
    }

  private:
    // A handle never bound to a value (default-constructed) has nothing to lose; one whose value
    // is gone does.
    void dropped_write() const {
        if (cell_.owner_before(std::weak_ptr<detail::Cell<T>>{}) ||
            std::weak_ptr<detail::Cell<T>>{}.owner_before(cell_)) {
            detail::report_write_after_owner(typeid(T));
        }
    }

    std::weak_ptr<detail::Cell<T>> cell_;
};

}  // namespace zolm::ui
