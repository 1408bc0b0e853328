// The test of -u: whether a trace's .ASC is already at least as new as the
// trace, so that converting it again would change nothing.
#pragma once

#include <string>
#include <string_view>

#include "file_system.h"

// True when output is a regular file (links followed) whose modification
// time is not older than that of input, compared to the nanosecond where
// the file system keeps them. Any failed query gives false, so that the
// conversion runs and reports what is wrong.
bool OutputUpToDate(const std::string& input, const std::string& output);

// The same test for a trace named name in an open folder and its .ASC named
// output in outputFolder: one status query each, relative to the folders.
bool OutputUpToDateAt(const files::Folder& folder, std::string_view name, const files::Folder& outputFolder,
                      std::string_view output);
