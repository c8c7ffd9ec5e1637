#pragma once
// Writes that must land: files that keep what the user typed, written off the UI thread. Each
// write names its target (the file it writes); the writes of one target run one at a time, in the
// order given, on the blocking pool. A read of a target waits for its pending writes first, so it
// never sees an older content than the last one given, and the program waits for every pending
// write before it ends. A write not started yet when someone waits for it is run by the waiting
// side itself: the wait never queues behind the pool's long jobs (an az call may take minutes).

#include <chrono>
#include <functional>
#include <string>

namespace zolm::ui {

// `write` must not throw.
void queue_write(std::string target, std::function<void()> write);

// Returns once every write given for `target` so far has run (none pending: at once).
void wait_for_writes_to(const std::string& target);

// Runs or waits for every pending write, for at most `bound`; false when some had still not
// finished then (a disk that hangs must not hold the program's exit forever).
bool finish_pending_writes(std::chrono::milliseconds bound);

}  // namespace zolm::ui
