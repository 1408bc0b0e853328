#include "batch.h"

#include <algorithm>
#include <functional>
#include <atomic>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "trace_paths.h"

OutputGroups GroupByOutput(const std::vector<TraceInput>& inputs) {
    std::vector<std::size_t> groupOf(inputs.size());
    std::vector<std::size_t> groupSize;
    {
        // Keyed by a hash of the output path, to keep no path per input: two
        // outputs of equal hash only share a group and run one after another.
        std::unordered_map<std::size_t, std::size_t> groupOfOutput;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const std::string output = OutputPathKey(OutputPathOf(inputs[i]));
            std::size_t group = groupSize.size();
            if (!output.empty()) group = groupOfOutput.try_emplace(std::hash<std::string>{}(output), group).first->second;
            if (group == groupSize.size()) groupSize.push_back(0);
            groupOf[i] = group;
            ++groupSize[group];
        }
    }

    OutputGroups groups;
    groups.begin.resize(groupSize.size() + 1, 0);
    for (std::size_t g = 0; g < groupSize.size(); ++g) groups.begin[g + 1] = groups.begin[g] + groupSize[g];
    std::vector<std::size_t> next(groups.begin.begin(), groups.begin.end() - 1);
    groups.order.resize(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) groups.order[next[groupOf[i]]++] = i;
    return groups;
}

unsigned RunInParallel(std::size_t count, unsigned workers, const std::function<void(std::size_t)>& task,
                       const std::function<bool()>& stopped) {
    std::atomic<std::size_t> nextIndex{0};
    auto work = [&] {
        for (std::size_t i; !stopped() && (i = nextIndex.fetch_add(1, std::memory_order_relaxed)) < count;) task(i);
    };
    const std::size_t threadCount = std::min<std::size_t>(std::max(workers, 1u), count);
    std::vector<std::jthread> threads;
    try {
        threads.reserve(threadCount);
        for (std::size_t t = 1; t < threadCount; ++t) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads (a process limit): the ones started do the work.
    } catch (const std::bad_alloc&) {
    }
    work();
    return static_cast<unsigned>(threads.size() + 1);
}
