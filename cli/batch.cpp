/*
 * Runs indexed tasks on the calling thread and helper threads, all drawing from one shared
 * counter.
 */
#include "batch.h"

#include <algorithm>
#include <functional>
#include <atomic>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

unsigned RunInParallel(std::size_t count, unsigned workers, const std::function<void(std::size_t)>& task,
                       const std::function<bool()>& stopped) {
    // Relaxed order is enough: the atomic add alone gives each index to one worker.
    std::atomic<std::size_t> nextIndex{0};
    auto work = [&] {
        for (std::size_t i; !stopped() && (i = nextIndex.fetch_add(1, std::memory_order_relaxed)) < count;) task(i);
    };
    // 8 workers for 3 tasks give 3; 0 workers count as 1.
    const std::size_t threadCount = std::min<std::size_t>(std::max(workers, 1u), count);
    std::vector<std::jthread> threads;
    try {
        threads.reserve(threadCount);
        for (std::size_t t = 1; t < threadCount; ++t) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads (a process limit): the ones started do the work.
    } catch (const std::bad_alloc&) {
    }
    // Helpers are joined when `threads` is destroyed on return, before the counter and lambda they
    // refer to.
    work();
    return static_cast<unsigned>(threads.size() + 1);
}
