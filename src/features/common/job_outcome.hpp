#pragma once
// The outcome of a blocking job that runs an operation with an error text: the operation's value,
// or one error text whether the operation failed or the job itself did (it threw).

#include <utility>

#include "base/result.hpp"
#include "ui/task.hpp"

namespace zolm::features {

template <class T>
Result<T> job_outcome(ui::JobResult<Result<T>> job) {
    if (!job.ok()) return Error{job.failure()};
    return std::move(job).value();
}

// The inline style of the small grey texts of a panel's header and bars.
inline constexpr const char* kPanelMetaStyle = "font-size:11px; color:var(--text2);";

}  // namespace zolm::features
