// Reading the paths of --files-from: one per line, or, with -0, each ended
// by a NUL byte as `find -print0` writes them.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct FileListResult {
    bool ok = true;
    int systemError = 0;  // errno when the list cannot be read
};

// Appends the list's paths to paths, in the list's order. Empty entries are
// skipped; in line mode a CR before the line's end is dropped, so that lists
// written on Windows work (names that end in CR need -0). The last entry
// needs no terminator.
void SplitFileList(const std::string& text, bool nulSeparated, std::vector<std::string>* paths);

// Reads the list at listPath ("-": the standard input) whole and splits it.
// A list read from a terminal ends at the first end-of-file (one Ctrl-D).
FileListResult ReadFileList(const std::string& listPath, bool nulSeparated, std::vector<std::string>* paths);

// Why an entry of a list is no path; empty when it is one. A line may hold
// a NUL byte (with -0 none can), at which the system's calls would end the
// path and so act on another file: such an entry is kept in the list, to
// fail at its place before any file-system call, shown as *shown, the part
// before that byte.
std::string_view ListEntryProblem(std::string_view entry, std::string_view* shown);
