#pragma once
// One outcome for a blocking job that returns a Result: the job's value, its error text, or the
// text of the job's own failure (it threw), so a task handles all three in one place.

#include <utility>

#include "base/result.hpp"
#include "ui/task.hpp"

namespace zolm::features {

template <class T>
Result<T> job_outcome(ui::JobResult<Result<T>>&& job) {
    if (!job.ok()) return Error{job.failure()};
    return std::move(job).value();
}

}  // namespace zolm::features
