#include "resource_limits.h"

#include <algorithm>
#include <csignal>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Descriptors one conversion holds at most at once: the folders of input
// and output, the trace, the new output file.
constexpr unsigned kDescriptorsPerTrace = 4;
// Left free for the rest of the program.
constexpr unsigned kSpareDescriptors = 4;
// Descriptors assumed open at most when the limit is too high to matter.
constexpr unsigned kAssumedOpen = 4096;
// Left to a scan for the folders it has open on its way down, and to the
// conversions, before any folder handle is kept.
constexpr unsigned kScanDescriptors = 32;

#ifndef _WIN32
// The descriptors open now; only those below the limit can be.
rlim_t OpenDescriptors(rlim_t limit) {
    rlim_t open = 0;
    for (rlim_t fd = 0; fd < limit; ++fd) {
        if (fcntl(static_cast<int>(fd), F_GETFD) != -1) ++open;
    }
    return open;
}
#endif

}  // namespace

void IgnoreFileSizeSignal() {
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void ShareOneAllocationArena() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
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

    const rlim_t used = OpenDescriptors(limit.rlim_cur) + kSpareDescriptors;
    const rlim_t fit = limit.rlim_cur > used ? (limit.rlim_cur - used) / kDescriptorsPerTrace : 0;
    return static_cast<unsigned>(std::clamp<rlim_t>(fit, 1, jobs));
#endif
}

std::size_t FolderHandlesToKeep(std::size_t wanted) {
#ifdef _WIN32
    return wanted;
#else
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return wanted;
    if (limit.rlim_cur >= 2 * wanted + kScanDescriptors + kAssumedOpen) return wanted;
    const rlim_t used = OpenDescriptors(limit.rlim_cur) + kScanDescriptors;
    // Half of what is free: the other half stays for the conversions.
    const rlim_t keep = limit.rlim_cur > used ? (limit.rlim_cur - used) / 2 : 0;
    return static_cast<std::size_t>(std::min<rlim_t>(keep, wanted));
#endif
}
