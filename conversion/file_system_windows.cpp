// The file system on Windows: the C runtime's file calls and a few of
// Win32's, on 8-bit paths (UTF-8 through the program's manifest). Windows
// has no calls relative to an open folder, so a Folder holds its path and
// names are joined to it.
#include "file_system.h"
#include "file_system_internal.h"

#include <windows.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <io.h>
#include <sys/stat.h>
#include <system_error>
#include <utility>

namespace files {

namespace {

std::wstring Wide(std::string_view text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

std::string Narrow(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string text(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n, nullptr, nullptr);
    return text;
}

// Whether c ends a folder part in a path the system takes ("\", "/", a
// drive's ":").
bool EndsFolderPart(char c) { return c == '\\' || c == '/' || c == ':'; }

// The path of name inside a folder held by its path.
std::string Join(const Folder& folder, std::string_view name) {
    std::string path = folder.path();
    if (!path.empty() && !EndsFolderPart(path.back())) path.push_back('\\');
    path.append(name);
    return path;
}

int ErrnoOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION: return EACCES;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS: return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        case ERROR_WRITE_PROTECT: return EROFS;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        default: return EIO;
    }
}

EntryKind KindOf(std::filesystem::file_type type) {
    switch (type) {
        case std::filesystem::file_type::regular: return EntryKind::Regular;
        case std::filesystem::file_type::directory: return EntryKind::Folder;
        case std::filesystem::file_type::symlink: return EntryKind::Link;
        case std::filesystem::file_type::not_found:
        case std::filesystem::file_type::none: return EntryKind::Missing;
        default: return EntryKind::Other;
    }
}

// FileTime from Windows's 100 ns steps since 1601, and back.
FileTime TimeOf(std::int64_t ticks) {
    const auto steps = static_cast<std::uint64_t>(ticks);
    return {static_cast<std::int64_t>(steps / 10000000u), static_cast<std::int32_t>(steps % 10000000u * 100u)};
}

FileTime TimeOf(const FILETIME& time) {
    return TimeOf(static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                            time.dwLowDateTime));
}

FILETIME FileTimeOf(const FileTime& time) {
    const std::uint64_t ticks = static_cast<std::uint64_t>(time.seconds) * 10000000u +
                                static_cast<std::uint64_t>(time.nanoseconds) / 100u;
    FILETIME result;
    result.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    result.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return result;
}

std::filesystem::path PathOf(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace

const std::size_t kMaxNameLength = 255;

unsigned long long ProcessNumber() { return GetCurrentProcessId(); }

int CloseDescriptor(int descriptor) { return _close(descriptor) == 0 ? 0 : errno; }

void RemoveFile(const Folder& folder, const std::string& name) { DeleteFileA(Join(folder, name).c_str()); }

// Permission bits are not the system's here: every new file may be read and written.
int CreateNewFile(const Folder& folder, const std::string& name, unsigned) {
    return _open(Join(folder, name).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

// No unnamed files on Windows.
int CreateUnnamedFile(const Folder&, unsigned) { return -1; }

std::string NameKey(std::string name) {
    std::wstring wide = Wide(name);
    if (!wide.empty()) CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return Narrow(wide);
}

std::string AbsolutePath(std::string_view path) {
    // GetFullPathName also takes "." and ".." away, lexically.
    const std::wstring wide = Wide(path.empty() ? std::string_view(".") : path);
    const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return std::string(path);
    std::wstring full(n, L'\0');
    const DWORD written = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    if (written == 0 || written >= n) return std::string(path);
    full.resize(written);
    return Narrow(full);
}

std::string AbsolutePathFrom(std::string_view, std::string_view path) { return AbsolutePath(path); }

std::string ResolvedPath(std::string_view path) { return AbsolutePath(path); }

// Nothing is opened: a missing folder shows when a file in it is used.
Folder OpenFolder(std::string_view path) { return FolderAccess::FromPath(std::string(path)); }

Folder OpenSubFolder(const Folder& parent, std::string_view name, bool followLinks) {
    if (!parent.IsOpen()) return Folder::Failed(parent.error());
    const std::string path = Join(parent, name);
    std::error_code error;
    const auto status = followLinks ? std::filesystem::status(PathOf(path), error)
                                    : std::filesystem::symlink_status(PathOf(path), error);
    if (error) return Folder::Failed(ENOENT);
    if (status.type() == std::filesystem::file_type::symlink) return Folder::Failed(ELOOP);
    if (status.type() != std::filesystem::file_type::directory) return Folder::Failed(ENOTDIR);
    return FolderAccess::FromPath(path);
}

int MakeSubFolder(const Folder& parent, std::string_view name) {
    if (!parent.IsOpen()) return parent.error();
    const std::string path = Join(parent, name);
    if (CreateDirectoryA(path.c_str(), nullptr) != 0) return 0;
    const DWORD error = GetLastError();
    return error == ERROR_ALREADY_EXISTS ? 0 : ErrnoOf(error);
}

int MakeFolders(std::string_view path) {
    // Each folder from the top down, as mkdir -p does: one that is there
    // already is passed, any other refusal is the answer. A drive ("C:")
    // is never made.
    for (std::size_t end = 0; end < path.size();) {
        end = path.find_first_of("\\/", end + 1);
        if (end == std::string_view::npos) end = path.size();
        if (EndsFolderPart(path[end - 1])) continue;
        const std::wstring folder = Wide(path.substr(0, end));
        if (CreateDirectoryW(folder.c_str(), nullptr) != 0) continue;
        const DWORD error = GetLastError();
        // Refused, yet there already: passed (a drive's root refuses with
        // access denied, a share's name with its own error).
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (error != ERROR_ALREADY_EXISTS && attributes == INVALID_FILE_ATTRIBUTES) return ErrnoOf(error);
    }
    return 0;
}

int IdentifyFolder(std::string_view path, FolderIdentity* identity) {
    // A folder opens only with backup semantics; no access is asked for.
    const HANDLE handle = CreateFileW(Wide(path.empty() ? std::string_view(".") : path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return ErrnoOf(GetLastError());
    BY_HANDLE_FILE_INFORMATION information {};
    const bool known = GetFileInformationByHandle(handle, &information) != 0;
    const DWORD error = GetLastError();
    CloseHandle(handle);
    if (!known) return ErrnoOf(error);
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return ENOTDIR;
    identity->device = information.dwVolumeSerialNumber;
    identity->index = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    return 0;
}

int StatAt(const Folder& folder, std::string_view name, bool followLinks, FileStatus* status) {
    if (!folder.IsOpen()) return folder.error();
    const std::string path = Join(folder, name);
    if (!followLinks) {
        std::error_code error;
        const auto type = std::filesystem::symlink_status(PathOf(path), error).type();
        if (type == std::filesystem::file_type::symlink) {
            status->kind = EntryKind::Link;
            return 0;
        }
    }
    struct _stat64 st {};
    if (_stat64(path.c_str(), &st) != 0) return errno;
    status->kind = (st.st_mode & _S_IFDIR) != 0 ? EntryKind::Folder
                   : (st.st_mode & _S_IFREG) != 0 ? EntryKind::Regular
                                                  : EntryKind::Other;
    status->size = st.st_size;
    status->permissions = 0666;
    status->device = static_cast<std::uint64_t>(st.st_dev);
    status->inode = static_cast<std::uint64_t>(st.st_ino);
    // _stat64 keeps whole seconds only; the file's own record has 100 ns steps.
    WIN32_FILE_ATTRIBUTE_DATA data {};
    if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) != 0) {
        status->modified = TimeOf(data.ftLastWriteTime);
    }
    return 0;
}

int StatFolder(const Folder& folder, FileStatus* status) {
    if (!folder.IsOpen()) return folder.error();
    status->kind = EntryKind::Folder;
    return 0;
}

int InputFile::Open(const Folder& folder, std::string_view name) {
    if (descriptor_ >= 0) _close(descriptor_);
    descriptor_ = -1;
    if (!folder.IsOpen()) return folder.error();
    descriptor_ = _open(Join(folder, name).c_str(), _O_RDONLY | _O_BINARY);
    return descriptor_ < 0 ? errno : 0;
}

int InputFile::Status(FileStatus* status) const {
    if (descriptor_ < 0) return EBADF;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor_));
    BY_HANDLE_FILE_INFORMATION info {};
    if (GetFileInformationByHandle(handle, &info) == 0) return ErrnoOf(GetLastError());
    status->kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Folder : EntryKind::Regular;
    status->size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    status->permissions = 0666;
    status->device = info.dwVolumeSerialNumber;
    status->inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    status->modified = TimeOf(info.ftLastWriteTime);
    // The change time (of the content or the attributes) is only in the
    // basic information; where a file system has none, it stays 0.
    FILE_BASIC_INFO basic {};
    if (GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) != 0) {
        status->changed = TimeOf(basic.ChangeTime.QuadPart);
    }
    return 0;
}

int InputFile::Read(unsigned char* buffer, std::int32_t length, std::int32_t* got) {
    *got = 0;
    if (descriptor_ < 0) return EBADF;
    while (*got < length) {
        const int n = _read(descriptor_, buffer + *got, static_cast<unsigned>(length - *got));
        if (n < 0) return errno;
        if (n == 0) break;
        *got += n;
    }
    return 0;
}

int CheckReplaceable(const Folder& folder, std::string_view name, bool* exists) {
    *exists = false;
    if (!folder.IsOpen()) return folder.error();
    // The attributes alone: Wine maps the read-only one to permission bits,
    // which root passes, while Windows refuses every user.
    const DWORD attributes = GetFileAttributesA(Join(folder, name).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : ErrnoOf(error);
    }
    *exists = true;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return EACCES;
    return 0;
}

std::string OutputFile::DescriptorPath() const { return {}; }

int OutputFile::Write(const char* data, std::size_t size) {
    if (descriptor_ < 0) return EBADF;
    while (size > 0) {
        const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
        const int n = _write(descriptor_, data, chunk);
        if (n < 0) return errno;
        if (n == 0) return EIO;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

int SetDescriptorTime(int descriptor, const FileTime& time) {
    // Set on the handle after the last write, so that closing it keeps the time.
    const FILETIME written = FileTimeOf(time);
    if (SetFileTime(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)), nullptr, nullptr, &written) == 0)
        return ErrnoOf(GetLastError());
    return 0;
}

int DescriptorTime(int descriptor, FileTime* time) {
    FILETIME kept;
    if (GetFileTime(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)), nullptr, nullptr, &kept) == 0)
        return ErrnoOf(GetLastError());
    *time = TimeOf(kept);
    return 0;
}

int OutputFile::Commit(bool, bool) {
    if (descriptor_ < 0 || folder_ == nullptr) return EBADF;
    const int closed = _close(descriptor_);
    descriptor_ = -1;
    if (closed != 0) return errno;
    if (MoveFileExA(Join(*folder_, tempName_).c_str(), Join(*folder_, target_).c_str(),
                    MOVEFILE_REPLACE_EXISTING) == 0)
        return ErrnoOf(GetLastError());
    tempName_.clear();
    return 0;
}

int ListFolder(const Folder& folder, std::vector<FolderEntry>* entries) {
    if (!folder.IsOpen()) return folder.error();
    std::error_code error;
    const std::filesystem::path base = PathOf(folder.path().empty() ? std::string(".") : folder.path());
    for (std::filesystem::directory_iterator it(base, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        FolderEntry found;
        const std::u8string name = it->path().filename().u8string();
        found.name.assign(name.begin(), name.end());
        found.kind = KindOf(it->symlink_status(ignored).type());
        if (found.kind == EntryKind::Link) found.target = KindOf(it->status(ignored).type());
        entries->push_back(std::move(found));
    }
    if (!error) return 0;
    return error.value() == ERROR_ACCESS_DENIED ? EACCES : error.value() == ERROR_PATH_NOT_FOUND ? ENOENT : EIO;
}

StandardDescriptors OpenClosedStandardDescriptors() {
    StandardDescriptors result;
    for (int fd = 0; fd < 3; ++fd) {
        // The runtime keeps 0 to 2 taken even without a handle behind them:
        // -1, or -2 for a program started without standard handles.
        const intptr_t handle = _get_osfhandle(fd);
        result.closed[fd] = handle == -1 || handle == -2;
    }
    return result;
}

int StatPath(std::string_view path, FileStatus* status) {
    if (path.find('\0') != std::string_view::npos) return EINVAL;
    if (path.empty()) return ENOENT;
    // A path naming a file by its name: its status as StatAt gives it,
    // against the current folder (a Folder here holds a path).
    if (!EndsFolderPart(path.back())) return StatAt(OpenFolder(""), path, true, status);
    // A drive or a path ending in a separator: a folder, or nothing.
    std::error_code error;
    const auto type = std::filesystem::status(PathOf(path), error).type();
    if (error || type == std::filesystem::file_type::not_found) return ENOENT;
    status->kind = type == std::filesystem::file_type::directory ? EntryKind::Folder : EntryKind::Other;
    return 0;
}

std::FILE* OpenStream(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return errno = EINVAL, nullptr;
    return _wfopen(PathOf(path).c_str(), L"rb");
}

std::FILE* StandardInputStream() {
    _setmode(_fileno(stdin), _O_BINARY);
    return stdin;
}

}  // namespace files
