#pragma once
// The result of a blocking job that returns a Result: the job's own failure (it threw) becomes an
// error text like any other, so a view has one failure path to show.

#include <string>
#include <utility>

#include "base/result.hpp"
#include "ui/task.hpp"

namespace zolm::features {

template <class T>
Result<T> job_outcome(ui::JobResult<Result<T>>&& job) {
    if (!job.ok()) return Error{"The job stopped unexpectedly: " + job.failure()};
    return std::move(job).value();
}

}  // namespace zolm::features
