#pragma once
// "⚡ Check all": the main screen's health check of every chain, one chain at a time. Each chain's
// Azure reads run as one blocking job; the task writes the results into the session's signals,
// the profile's history and the activity log, and stops early when Azure throttles or refuses.
//
// A chain whose check was not complete (a read failed, was skipped, or the job itself failed)
// keeps the health, last-checked time and history it had: partial reads would show figures that
// look fresh but are not. What was read is still merged into its runs and queue counts, and the
// failure is reported in the end entry of the activity log. A profile that has no Service Bus
// namespace at all (the look-up answered none) has no queues to read: its chains get their health
// from their runs, and the end entry says once that queues were not read.
//
// Each chain's history sample is written, on the blocking pool, before the next chain starts; its
// last-checked time moves when the sample is in the file.

#include "session/profile_session.hpp"

namespace zolm::screens {

// The click handler of "⚡ Check all": copies what the check needs, marks it running and starts
// the task. Returns at once; it does nothing while a check of this session is running.
void start_check_all(const session::ProfileSession& session);

}  // namespace zolm::screens
