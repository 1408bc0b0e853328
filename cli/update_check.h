// The test of -u: whether a trace's .ASC is already at least as new as the
// trace, so that converting it again would change nothing.
#pragma once

#include <string>

// True when output is a regular file (links followed) whose modification
// time is not older than that of input, compared to the nanosecond where
// the file system keeps them. Any failed query gives false, so that the
// conversion runs and reports what is wrong.
bool OutputUpToDate(const std::string& input, const std::string& output);
