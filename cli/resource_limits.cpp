#include "resource_limits.h"

#include <algorithm>
#include <csignal>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#endif

namespace {

// Descriptors one conversion holds at most at once: the folders of input
// and output, the trace, the new output file.
constexpr unsigned kDescriptorsPerTrace = 4;
// Left free for the rest of the program.
constexpr unsigned kSpareDescriptors = 4;
// Descriptors assumed open at most when the limit is too high to matter.
constexpr unsigned kAssumedOpen = 4096;

}  // namespace

void IgnoreFileSizeSignal() {
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

unsigned JobsWithinDescriptorLimit(unsigned jobs) {
#ifdef _WIN32
    return std::max(jobs, 1u);
#else
    jobs = std::max(jobs, 1u);
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return jobs;
    const rlim_t wanted = rlim_t{jobs} * kDescriptorsPerTrace + kSpareDescriptors;
    if (limit.rlim_cur >= wanted + kAssumedOpen) return jobs;

    // Close to the limit: count what is open (only descriptors below it can be).
    rlim_t open = 0;
    for (rlim_t fd = 0; fd < limit.rlim_cur; ++fd) {
        if (fcntl(static_cast<int>(fd), F_GETFD) != -1) ++open;
    }
    const rlim_t used = open + kSpareDescriptors;
    const rlim_t fit = limit.rlim_cur > used ? (limit.rlim_cur - used) / kDescriptorsPerTrace : 0;
    return static_cast<unsigned>(std::clamp<rlim_t>(fit, 1, jobs));
#endif
}
