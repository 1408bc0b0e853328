// Reading the paths of --files-from: one per line, or, with -0, each ended
// by a NUL byte as `find -print0` writes them.
#pragma once

#include <cstdio>
#include <string>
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
FileListResult ReadFileList(const std::string& listPath, bool nulSeparated, std::vector<std::string>* paths);
