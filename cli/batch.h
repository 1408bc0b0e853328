// Running a batch of conversions on several threads so that it leaves the
// same files on disk as a serial run.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "trace_inputs.h"

// Inputs grouped by the .ASC they write: the inputs of group g are
// order[begin[g]] .. order[begin[g + 1] - 1], in input order; groups are in
// the order of their first input. An input whose name yields no .ASC forms
// a group of its own.
struct OutputGroups {
    std::vector<std::size_t> order;
    std::vector<std::size_t> begin;  // one more than there are groups
    std::size_t size() const { return begin.empty() ? 0 : begin.size() - 1; }
};

OutputGroups GroupByOutput(const std::vector<TraceInput>& inputs);

// Calls task(0) .. task(count - 1), each once, on up to `workers` threads
// that take the next index as they become free, until stopped() is true.
// One worker runs on the calling thread; where the system refuses more
// threads, the run goes on with those it has. Returns the number of workers.
unsigned RunInParallel(std::size_t count, unsigned workers, const std::function<void(std::size_t)>& task,
                       const std::function<bool()>& stopped);
