// Running a batch of conversions on several threads. No two inputs of a
// batch write one file (CollectTraceInputs fails the later of a pair), so
// the order they run in changes nothing on disk.
#pragma once

#include <cstddef>
#include <functional>

// Calls task(0) .. task(count - 1), each once, on up to `workers` threads
// that take the next index as they become free, until stopped() is true.
// One worker runs on the calling thread; where the system refuses more
// threads, the run goes on with those it has. Returns the number of workers.
unsigned RunInParallel(std::size_t count, unsigned workers, const std::function<void(std::size_t)>& task,
                       const std::function<bool()>& stopped);
