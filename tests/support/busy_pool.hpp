#pragma once
// Every thread of the blocking pool kept busy until released, as by a burst of az calls that take
// minutes: a job given meanwhile is queued behind them and does not start.

#include <condition_variable>
#include <memory>
#include <mutex>

#include "ui/job_pool.hpp"

namespace zolm::testing {

class BusyPool {
  public:
    // As many jobs as the pool has threads: each thread takes one and waits in it.
    BusyPool() {
        for (std::size_t i = 0; i < ui::kPoolThreads; ++i) {
            ui::run_on_pool([gate = gate_] {
                std::unique_lock lock(gate->mutex);
                gate->opened.wait(lock, [&] { return gate->open; });
            });
        }
    }
    ~BusyPool() { release(); }
    BusyPool(const BusyPool&) = delete;
    BusyPool& operator=(const BusyPool&) = delete;

    void release() {
        std::lock_guard lock(gate_->mutex);
        gate_->open = true;
        gate_->opened.notify_all();
    }

  private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

}  // namespace zolm::testing
