// Running within the process's resource limits.
#pragma once

// A file-size limit (SIGXFSZ) then fails the one write that passes it,
// which the conversion reports, instead of ending the batch.
void IgnoreFileSizeSignal();

// The number of traces that may be converted at once, at most jobs and at
// least 1, so that each finds the descriptors it needs within the
// descriptor limit, besides those already open.
unsigned JobsWithinDescriptorLimit(unsigned jobs);
