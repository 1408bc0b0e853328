// What the file system's own files share, and nothing else includes (it is
// not installed): the platform calls that file_system_common.cpp, the code
// both platforms have alike, is written on top of. Each platform file
// (file_system_posix.cpp, file_system_windows.cpp) gives them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "file_system.h"

namespace files {

// Makes the Folders that the file system opens.
struct FolderAccess {
    // An open descriptor; a negative one is a folder that failed by errno.
    static Folder FromDescriptor(int descriptor);
    // A folder held by its path (Windows).
    static Folder FromPath(std::string path);
};

// How many whole seconds an output's time is moved on, at most, where its
// file system keeps coarser times than its trace's (FAT: two).
inline constexpr std::int64_t kCoarseTimeSteps = 3;

// How many names a temporary file tries before it gives up.
inline constexpr int kTempAttempts = 100;

// The longest file name the system takes.
extern const std::size_t kMaxNameLength;

// A number of this process, which the names of its temporary files hold.
unsigned long long ProcessNumber();

// Closes a descriptor the file system opened; the system's error or 0.
int CloseDescriptor(int descriptor);

// Removes the file name in folder, as far as it can.
void RemoveFile(const Folder& folder, const std::string& name);

// Creates the new file name in folder for writing, with the permission bits
// given (less the umask): its descriptor, or -1 (errno says why; EEXIST
// when the name is taken).
int CreateNewFile(const Folder& folder, const std::string& name, unsigned permissions);

// The same for a file with no name, where the platform offers one
// (O_TMPFILE): -1 where it does not or the file system refuses.
int CreateUnnamedFile(const Folder& folder, unsigned permissions);

// Sets the modification time of the file open as descriptor; 0 or the
// system's error. DescriptorTime: the time its file system keeps for it.
int SetDescriptorTime(int descriptor, const FileTime& time);
int DescriptorTime(int descriptor, FileTime* time);

// A name for a temporary file beside target, within the longest name the
// system takes: ".<target, shortened>.<random>.tmp".
std::string TempNameFor(std::string_view target);

}  // namespace files
