// Running within the process's resource limits.
#pragma once

#include <cstddef>

// A file-size limit (SIGXFSZ) then fails the one write that passes it,
// which the conversion reports, instead of ending the batch.
void IgnoreFileSizeSignal();

// One allocation arena for all threads (glibc). The workers keep their
// buffers from one trace to the next and allocate little else, whereas an
// arena of its own costs each new thread the mapping of 64 MB of address
// space, which waits behind the other threads starting at the same time.
// Not for --catalog, whose threads allocate for every trace (main.cpp).
void ShareOneAllocationArena();

// The number of traces that may be converted at once, at most jobs and at
// least 1, so that each finds the descriptors it needs within the
// descriptor limit, besides those already open.
unsigned JobsWithinDescriptorLimit(unsigned jobs);

// How many of `wanted` folder handles a scan may keep open for the traces
// it found, so that the scan and the conversions still find descriptors
// under a low descriptor limit (none are kept under `ulimit -n 16`).
std::size_t FolderHandlesToKeep(std::size_t wanted);
