// Replacing an output file whole: the new content goes to a temporary file
// beside the target, which is then renamed over it, so that a failed
// conversion leaves no partial file and an existing one as it was.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Where the file name of a path begins: after its last separator (or, on
// Windows, a drive's colon, as in "C:TR2A.ASC"); 0 when it has none.
std::size_t FileNameStart(const std::string& path);

// False when an existing target could not be written (read-only, a folder).
bool TargetWritable(const std::string& target);

// Creates a new temporary file in the target's folder, with the permissions
// of a freshly created file. Returns nullptr when none can be created.
std::FILE* CreateTempBeside(const std::string& target, std::string* tempPath);

// Renames the temporary file over the target.
bool ReplaceTarget(const std::string& tempPath, const std::string& target);

void RemoveTemp(const std::string& tempPath);
