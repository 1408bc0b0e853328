#include "resource_limits.h"

#include <algorithm>
#include <csignal>
#include <cstdint>

#include "platform.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Descriptors one conversion holds at most at once: the folders of input
// and output, the trace, the new output file; for a MAT-file also the
// worker's in-memory file and libmatio's handle on it.
constexpr unsigned kDescriptorsPerTrace = 5;
// Left free for the rest of the program.
constexpr unsigned kSpareDescriptors = 4;
// Descriptors assumed open at most when the limit is too high to matter.
constexpr unsigned kAssumedOpen = 4096;
// Left to a scan for the folders it has open on its way down, and to the
// conversions, before any folder handle is kept.
constexpr unsigned kScanDescriptors = 32;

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
    jobs = std::max(jobs, 1u);
    std::uint64_t limit = 0;
    if (!platform::DescriptorLimit(&limit)) return jobs;
    const std::uint64_t wanted = std::uint64_t{jobs} * kDescriptorsPerTrace + kSpareDescriptors;
    if (limit >= wanted + kAssumedOpen) return jobs;

    const std::uint64_t used = platform::OpenDescriptors(limit) + kSpareDescriptors;
    const std::uint64_t fit = limit > used ? (limit - used) / kDescriptorsPerTrace : 0;
    return static_cast<unsigned>(std::clamp<std::uint64_t>(fit, 1, jobs));
}

std::size_t FolderHandlesToKeep(std::size_t wanted) {
    std::uint64_t limit = 0;
    if (!platform::DescriptorLimit(&limit)) return wanted;
    if (limit >= 2 * std::uint64_t{wanted} + kScanDescriptors + kAssumedOpen) return wanted;
    const std::uint64_t used = platform::OpenDescriptors(limit) + kScanDescriptors;
    // Half of what is free: the other half stays for the conversions.
    const std::uint64_t keep = limit > used ? (limit - used) / 2 : 0;
    return static_cast<std::size_t>(std::min<std::uint64_t>(keep, wanted));
}
