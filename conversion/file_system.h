// The file system calls of the conversion, behind one interface with one
// implementation per platform (file_system_posix.cpp, file_system_windows.cpp;
// CMake builds the one that fits) on top of the code both share
// (file_system_common.cpp). It knows nothing of the rules for trace paths
// (path_rules.h): it takes paths and names as it is given them. Errors come
// back as values: an error number (errno) where a call can fail, 0 for
// success. Nothing here throws except std::bad_alloc from building a string.
//
// On POSIX systems folders are worked with through open handles and the
// "at" calls (openat, fstatat, linkat, renameat), so that a folder found
// once is the folder used afterwards and only each name, not a whole path,
// must fit the system's limits. On Windows a Folder holds the folder's path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// The text file names on this platform are compared by: the name itself
// where letter case counts (POSIX), its upper case where it does not.
std::string NameKey(std::string name);

// path made absolute against the current folder, without resolving links;
// path itself when that fails. On POSIX systems not yet tidy (TidyPath).
std::string AbsolutePath(std::string_view path);

// The same against a current folder the caller asked for once
// (AbsolutePath("")), for a caller that makes many paths absolute and never
// changes its folder meanwhile. An empty current folder: path itself.
// (On Windows, where no system call is saved, current is not used.)
std::string AbsolutePathFrom(std::string_view current, std::string_view path);

// The path of what path names, made absolute with every link and "." or
// ".." resolved (realpath; on Windows as AbsolutePath), for a link to it
// from elsewhere; AbsolutePath(path) when that fails.
std::string ResolvedPath(std::string_view path);

// An open folder, or the reason it could not be opened. Move-only; closed
// with the object.
class Folder {
public:
    Folder() = default;
    static Folder Failed(int error);
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder();

    bool IsOpen() const;
    int error() const { return error_; }  // why it is not open

    // The platform's own: a descriptor (POSIX), the folder's path (Windows).
    int descriptor() const { return descriptor_; }
    const std::string& path() const { return path_; }

private:
    friend struct FolderAccess;  // the file system's own, which opens folders

    int descriptor_ = -1;
    std::string path_;
    bool open_ = false;
    int error_ = 0;
};

// Opens a folder by its path, following links. An empty path is the
// current folder.
Folder OpenFolder(std::string_view path);

// Opens the folder name inside parent. With followLinks false a link there
// is not followed: the call fails with ELOOP instead (ENOTDIR: something
// else than a folder stands there).
Folder OpenSubFolder(const Folder& parent, std::string_view name, bool followLinks);

// Makes the folder name inside parent; 0 also when it exists already (as
// anything: opening it tells what it is).
int MakeSubFolder(const Folder& parent, std::string_view name);

// Makes the folder at path and every missing folder above it, as
// "mkdir -p" does: 0 when each is there now (as anything: opening it tells
// what it is), else the reason the first call that failed gave.
int MakeFolders(std::string_view path);

// Which folder a path names, links followed: its device and inode (on
// Windows the volume's serial number and the file index), so that two
// spellings of one folder, through links or "..", compare equal.
struct FolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    bool operator==(const FolderIdentity&) const = default;
};

// The identity of the folder at path (empty: the current folder); ENOTDIR
// when something else stands there.
int IdentifyFolder(std::string_view path, FolderIdentity* identity);

enum class EntryKind { Missing, Regular, Folder, Link, Other };

// A modification time, to the nanosecond where the file system keeps it
// (POSIX: since 1970; Windows: 100 ns steps since 1601).
struct FileTime {
    std::int64_t seconds = 0;
    std::int32_t nanoseconds = 0;
};

// Whether a is the same time as b or later.
inline bool NotOlder(const FileTime& a, const FileTime& b) {
    return a.seconds != b.seconds ? a.seconds > b.seconds : a.nanoseconds >= b.nanoseconds;
}

struct FileStatus {
    EntryKind kind = EntryKind::Missing;
    std::int64_t size = 0;
    unsigned permissions = 0;  // the mode's permission bits (POSIX)
    std::uint64_t device = 0;  // with inode: which file it is
    std::uint64_t inode = 0;
    FileTime modified;
    // The last change of the content or the status (POSIX: ctime; Windows:
    // the change time, given by InputFile::Status only).
    FileTime changed;
};

// Status of name in folder; with followLinks, of what a link leads to.
int StatAt(const Folder& folder, std::string_view name, bool followLinks, FileStatus* status);

// Status of an open folder itself.
int StatFolder(const Folder& folder, FileStatus* status);

// A file open for reading, following links and never waiting for a writer.
// Its status is asked of the open file, not of its name, so that it is the
// status of what is read. Closed with the object.
class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    int Open(const Folder& folder, std::string_view name);
    int Status(FileStatus* status) const;
    // Reads up to length bytes into buffer, going on where the last read
    // ended; *got says how many came.
    int Read(unsigned char* buffer, std::int32_t length, std::int32_t* got);

private:
    int descriptor_ = -1;
};

// Opens name in folder for reading and reads up to length bytes into
// buffer; *got says how many came.
inline int ReadFileAt(const Folder& folder, std::string_view name, unsigned char* buffer, std::int32_t length,
                      std::int32_t* got) {
    *got = 0;
    InputFile file;
    if (const int error = file.Open(folder, name); error != 0) return error;
    return file.Read(buffer, length, got);
}

// Whether an old file name in folder may be replaced, decided without
// opening it: 0 when there is none (*exists false) or when it may be
// (*exists true): a regular file the caller may write (faccessat with the
// effective ids; on Windows, not read-only), or a link, FIFO or any other
// entry, which the replacement removes without following. Otherwise the
// reason: EISDIR for a folder, EACCES, EROFS, ... for a regular file.
int CheckReplaceable(const Folder& folder, std::string_view name, bool* exists);

// A file being written that appears under its name only when complete.
// Where the platform offers it, an unnamed file (O_TMPFILE) linked into
// place at the end, so that nothing is left if the process dies; otherwise
// a temporary file beside the target, removed unless put in place.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();  // discards what was not put in place

    // Creates the file for target in folder with the permission bits given
    // (less the umask). With allowUnnamed false, a named temporary is used.
    int Create(const Folder& folder, std::string_view target, unsigned permissions, bool allowUnnamed = true);

    int Write(const char* data, std::size_t size);

    // Gives the file this modification time; called after the last Write.
    int SetModified(const FileTime& time);

    // Puts the written file in place of target: a new name, or the old
    // entry replaced (targetExists). EXDEV comes back when an unnamed
    // file cannot be linked here: Create again without it. With onlyNew
    // (and targetExists false) an unnamed file is only linked to a new
    // name: EEXIST when the name is taken, the file then still unplaced,
    // so that the caller can judge the old entry before Commit(true).
    int Commit(bool targetExists, bool onlyNew = false);

    // Closes and removes what is not yet in place.
    void Discard();

    bool unnamed() const { return unnamed_; }

    // A path that opens the file being written, for a library that opens
    // files only by name (libmatio, HDF5): /proc/self/fd/N of its
    // descriptor on Linux, which walks no folder and so follows no link
    // there and fits any length limit; empty where there is none (Windows).
    std::string DescriptorPath() const;

private:
    const Folder* folder_ = nullptr;
    std::string target_;
    std::string tempName_;  // named temporary; empty for an unnamed file
    int descriptor_ = -1;
    bool unnamed_ = false;
};

// The permission bits of a new output made from a trace of these bits: the
// trace's read and write bits and owner-write, so that it never grants more
// than the trace and the next run can replace it (the umask then applies).
constexpr unsigned OutputPermissions(unsigned tracePermissions) { return (tracePermissions & 0666u) | 0200u; }

// The entries of a folder (not "." and ".."), in no particular order, each
// with the kind of the entry itself and, for a link, of what it leads to.
struct FolderEntry {
    std::string name;
    EntryKind kind = EntryKind::Missing;
    EntryKind target = EntryKind::Missing;  // for links: Missing when dangling
};
int ListFolder(const Folder& folder, std::vector<FolderEntry>* entries);

// Which of the standard descriptors 0, 1 and 2 were closed at the start.
struct StandardDescriptors {
    bool closed[3] = {false, false, false};
};

// Opens each of the descriptors 0, 1 and 2 that is closed on the null
// device (0 for reading, 1 and 2 for writing), so that no file opened
// later gets one of those numbers, and with it the program's own lines.
// To be called first in main, before anything is opened. On Windows the
// C runtime never hands those numbers out, so they are only looked at.
StandardDescriptors OpenClosedStandardDescriptors();

// The status of the file at path, links followed: for a front end that
// asks about a path it was given whole (a folder argument, an output to
// compare). A path ending in a separator names a folder.
int StatPath(std::string_view path, FileStatus* status);

// Opens the file at path for reading bytes to its end through the C
// library's streams, waiting for a writer as a pipe's reader does (a FIFO
// or process substitution included); names are UTF-8 on Windows too. Null,
// with errno set, when it cannot be opened.
std::FILE* OpenStream(std::string_view path);

// The standard input, set to give bytes as they are (on Windows not text).
std::FILE* StandardInputStream();

}  // namespace files
