// The file system on POSIX systems (Linux first): folders by descriptor,
// everything relative to them.
#include "file_system.h"
#include "file_system_internal.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

std::string NameKey(std::string name) { return name; }

const std::size_t kMaxNameLength = NAME_MAX;

unsigned long long ProcessNumber() { return static_cast<unsigned long long>(getpid()); }

int CloseDescriptor(int descriptor) { return close(descriptor) == 0 ? 0 : errno; }

void RemoveFile(const Folder& folder, const std::string& name) { unlinkat(folder.descriptor(), name.c_str(), 0); }

int CreateNewFile(const Folder& folder, const std::string& name, unsigned permissions) {
    int fd;
    do {
        fd = openat(folder.descriptor(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    static_cast<mode_t>(permissions & 0777));
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int CreateUnnamedFile(const Folder& folder, unsigned permissions) {
#ifdef O_TMPFILE
    int fd;
    do {
        fd = openat(folder.descriptor(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC,
                    static_cast<mode_t>(permissions & 0777));
    } while (fd < 0 && errno == EINTR);
    return fd;
#else
    static_cast<void>(folder);
    static_cast<void>(permissions);
    return -1;
#endif
}

namespace {

#ifdef O_PATH
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// A name as a NUL-terminated string for the system's calls.
std::string Name(std::string_view name) { return name.empty() ? std::string(".") : std::string(name); }

int OpenFolderAt(int at, const std::string& path, int extraFlags = 0) {
    int fd;
    do {
        fd = openat(at, path.c_str(), kFolderFlags | extraFlags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

EntryKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return EntryKind::Regular;
    if (S_ISDIR(mode)) return EntryKind::Folder;
    if (S_ISLNK(mode)) return EntryKind::Link;
    return EntryKind::Other;
}

void Fill(const struct stat& st, FileStatus* status) {
    status->kind = KindOf(st.st_mode);
    status->size = static_cast<std::int64_t>(st.st_size);
    status->permissions = static_cast<unsigned>(st.st_mode & 07777);
    status->device = static_cast<std::uint64_t>(st.st_dev);
    status->inode = static_cast<std::uint64_t>(st.st_ino);
    status->modified.seconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    status->modified.nanoseconds = static_cast<std::int32_t>(st.st_mtim.tv_nsec);
    status->changed.seconds = static_cast<std::int64_t>(st.st_ctim.tv_sec);
    status->changed.nanoseconds = static_cast<std::int32_t>(st.st_ctim.tv_nsec);
}

int WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

// Links an unnamed file under name in folder; EEXIST when the name is taken.
int LinkUnnamed(int fd, int folder, const std::string& name) {
#ifdef AT_EMPTY_PATH
    // By the descriptor itself, with no path to walk. Older kernels take
    // this only from a privileged caller (ENOENT otherwise): /proc then.
    if (linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno == EEXIST) return EEXIST;
#endif
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    if (linkat(AT_FDCWD, procPath, folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    const int viaProc = errno;
    if (viaProc == EEXIST) return EEXIST;
    // Linking an unnamed file is refused here for reasons of its own
    // (no /proc, a file system that does not link these).
    return viaProc == ENOENT || viaProc == EPERM || viaProc == EOPNOTSUPP ? EXDEV : viaProc;
}

// The entry a rename is about to replace, held by a handle that neither
// reads nor writes it and follows no link (O_PATH | O_NOFOLLOW), until the
// rename is done. The rename then drops only a name: the replaced file is
// freed when the handle closes, after the rename, not inside it while it
// holds the folder's lock. On ext4 that freeing can wait for the device
// (online discard, block frees), and every other rename in the folder, as
// other workers commit, would wait with it.
class HeldEntry {
public:
    HeldEntry() = default;
    HeldEntry(int folder, const std::string& name) {
#ifdef O_PATH
        descriptor_ = openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
#else
        static_cast<void>(folder);
        static_cast<void>(name);
#endif
    }
    HeldEntry(const HeldEntry&) = delete;
    HeldEntry& operator=(const HeldEntry&) = delete;
    ~HeldEntry() {
        if (descriptor_ >= 0) close(descriptor_);
    }

private:
    int descriptor_ = -1;
};

}  // namespace

std::string AbsolutePath(std::string_view path) {
    if (!path.empty() && path.front() == '/') return std::string(path);
    std::string folder(256, '\0');
    while (getcwd(folder.data(), folder.size()) == nullptr) {
        if (errno != ERANGE) return std::string(path);
        folder.resize(folder.size() * 2);
    }
    folder.resize(folder.find('\0'));
    return AbsolutePathFrom(folder, path);
}

std::string AbsolutePathFrom(std::string_view current, std::string_view path) {
    if ((!path.empty() && path.front() == '/') || current.empty()) return std::string(path);
    std::string folder(current);
    if (path.empty()) return folder;
    if (folder.back() != '/') folder.push_back('/');
    folder.append(path);
    return folder;
}

std::string ResolvedPath(std::string_view path) {
    const std::string given(path);
    char* resolved = given.find('\0') == std::string::npos ? realpath(given.c_str(), nullptr) : nullptr;
    if (resolved == nullptr) return AbsolutePath(path);
    std::string result(resolved);
    std::free(resolved);
    return result;
}

Folder OpenFolder(std::string_view path) {
    if (path.size() < PATH_MAX) return FolderAccess::FromDescriptor(OpenFolderAt(AT_FDCWD, Name(path)));
    // Longer than the system takes in one call: open it a part at a time,
    // each part ending at a separator and short enough.
    int at = AT_FDCWD;
    std::size_t begin = 0;
    if (path.front() == '/') {
        at = OpenFolderAt(AT_FDCWD, "/");
        if (at < 0) return Folder::Failed(errno);
        begin = 1;
    }
    while (begin < path.size()) {
        std::size_t end = path.size();
        if (end - begin >= PATH_MAX) {
            end = path.rfind('/', begin + PATH_MAX - 1);
            if (end == std::string_view::npos || end <= begin) {
                if (at != AT_FDCWD) close(at);
                return Folder::Failed(ENAMETOOLONG);
            }
        }
        const int next = OpenFolderAt(at, std::string(path.substr(begin, end - begin)));
        const int error = errno;
        if (at != AT_FDCWD) close(at);
        if (next < 0) return Folder::Failed(error);
        at = next;
        begin = end + 1;
    }
    return FolderAccess::FromDescriptor(at == AT_FDCWD ? OpenFolderAt(AT_FDCWD, ".") : at);
}

Folder OpenSubFolder(const Folder& parent, std::string_view name, bool followLinks) {
    if (!parent.IsOpen()) return Folder::Failed(parent.error());
    const std::string entry = Name(name);
    const int fd = OpenFolderAt(parent.descriptor(), entry, followLinks ? 0 : O_NOFOLLOW);
    if (fd >= 0 || followLinks || errno != ENOTDIR) return FolderAccess::FromDescriptor(fd);
    // A link refused by O_NOFOLLOW shows as "not a folder" here: say it is a link.
    struct stat st {};
    const bool link = fstatat(parent.descriptor(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
    return Folder::Failed(link ? ELOOP : ENOTDIR);
}

int MakeSubFolder(const Folder& parent, std::string_view name) {
    if (!parent.IsOpen()) return parent.error();
    if (mkdirat(parent.descriptor(), Name(name).c_str(), 0777) == 0 || errno == EEXIST) return 0;
    return errno;
}

int MakeFolders(std::string_view path) {
    // Each folder from the top down, as mkdir -p does: one that is there
    // already (EEXIST) is passed, any other refusal is the answer.
    for (std::size_t end = 0; end < path.size();) {
        end = path.find('/', end + 1);
        if (end == std::string_view::npos) end = path.size();
        if (path[end - 1] == '/') continue;  // the root, or a doubled separator
        if (mkdir(std::string(path.substr(0, end)).c_str(), 0777) != 0 && errno != EEXIST) return errno;
    }
    return 0;
}

int IdentifyFolder(std::string_view path, FolderIdentity* identity) {
    struct stat st {};
    if (stat(Name(path).c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    identity->device = static_cast<std::uint64_t>(st.st_dev);
    identity->index = static_cast<std::uint64_t>(st.st_ino);
    return 0;
}

int StatAt(const Folder& folder, std::string_view name, bool followLinks, FileStatus* status) {
    if (!folder.IsOpen()) return folder.error();
    struct stat st {};
    if (fstatat(folder.descriptor(), Name(name).c_str(), &st, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    Fill(st, status);
    return 0;
}

int StatFolder(const Folder& folder, FileStatus* status) {
    if (!folder.IsOpen()) return folder.error();
    struct stat st {};
    if (fstat(folder.descriptor(), &st) != 0) return errno;
    Fill(st, status);
    return 0;
}

int InputFile::Open(const Folder& folder, std::string_view name) {
    if (descriptor_ >= 0) close(descriptor_);
    descriptor_ = -1;
    if (!folder.IsOpen()) return folder.error();
    // Non-blocking, so that a FIFO put in the file's place after the length
    // query gives a short read instead of waiting for a writer forever.
    do {
        descriptor_ = openat(folder.descriptor(), Name(name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (descriptor_ < 0 && errno == EINTR);
    return descriptor_ < 0 ? errno : 0;
}

int InputFile::Status(FileStatus* status) const {
    if (descriptor_ < 0) return EBADF;
    struct stat st {};
    if (fstat(descriptor_, &st) != 0) return errno;
    Fill(st, status);
    return 0;
}

int InputFile::Read(unsigned char* buffer, std::int32_t length, std::int32_t* got) {
    *got = 0;
    if (descriptor_ < 0) return EBADF;
    while (*got < length) {
        const ssize_t n = read(descriptor_, buffer + *got, static_cast<std::size_t>(length - *got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        *got += static_cast<std::int32_t>(n);
    }
    return 0;
}

int CheckReplaceable(const Folder& folder, std::string_view name, bool* exists) {
    *exists = false;
    if (!folder.IsOpen()) return folder.error();
    const std::string target = Name(name);
    struct stat st {};
    if (fstatat(folder.descriptor(), target.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    *exists = true;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return 0;  // replaced by the rename, never opened
    if (faccessat(folder.descriptor(), target.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0) return 0;
    if (errno != EINVAL && errno != ENOTSUP && errno != ENOSYS) return errno;
    // A C library without the no-follow form: the entry was a regular file
    // just now, so following changes nothing that matters here.
    return faccessat(folder.descriptor(), target.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

std::string OutputFile::DescriptorPath() const {
    if (descriptor_ < 0) return {};
    return "/proc/self/fd/" + std::to_string(descriptor_);
}

int OutputFile::Write(const char* data, std::size_t size) {
    if (descriptor_ < 0) return EBADF;
    return WriteAll(descriptor_, data, size);
}

int SetDescriptorTime(int descriptor, const FileTime& time) {
    // Only the modification time, the one -u compares; the access time
    // stays that of the writing.
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(time.seconds), time.nanoseconds}};
    return futimens(descriptor, times) == 0 ? 0 : errno;
}

int DescriptorTime(int descriptor, FileTime* time) {
    struct stat st {};
    if (fstat(descriptor, &st) != 0) return errno;
    FileStatus status;
    Fill(st, &status);
    *time = status.modified;
    return 0;
}

int OutputFile::Commit(bool targetExists, bool onlyNew) {
    if (descriptor_ < 0 || folder_ == nullptr) return EBADF;
    const int dir = folder_->descriptor();
    if (!unnamed_) {
        if (close(descriptor_) != 0) {
            descriptor_ = -1;
            return errno;
        }
        descriptor_ = -1;
        const HeldEntry replaced = targetExists ? HeldEntry(dir, target_) : HeldEntry();
        if (renameat(dir, tempName_.c_str(), dir, target_.c_str()) != 0) return errno;
        tempName_.clear();
        return 0;
    }

    // A new output goes straight to its name; linkat never replaces, so an
    // entry that appeared meanwhile makes it go the replacing way.
    int error = targetExists ? EEXIST : LinkUnnamed(descriptor_, dir, target_);
    if (error == EEXIST && !targetExists && onlyNew) return EEXIST;
    if (error == EEXIST) {
        const HeldEntry replaced(dir, target_);
        for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
            std::string name = TempNameFor(target_);
            error = LinkUnnamed(descriptor_, dir, name);
            if (error == EEXIST) continue;
            if (error == 0) tempName_ = std::move(name);
            break;
        }
        if (error == 0 && renameat(dir, tempName_.c_str(), dir, target_.c_str()) != 0) error = errno;
        if (error == 0) tempName_.clear();
    }
    if (error != 0) return error;
    const int closed = close(descriptor_);
    descriptor_ = -1;
    unnamed_ = false;
    return closed == 0 ? 0 : errno;
}

int ListFolder(const Folder& folder, std::vector<FolderEntry>* entries) {
    if (!folder.IsOpen()) return folder.error();
    const int fd = openat(folder.descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        const int error = errno;
        close(fd);
        return error;
    }
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (entry == nullptr) {
            error = errno;
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry found;
        found.name.assign(name);
        switch (entry->d_type) {
            case DT_REG: found.kind = EntryKind::Regular; break;
            case DT_DIR: found.kind = EntryKind::Folder; break;
            case DT_LNK: found.kind = EntryKind::Link; break;
            case DT_UNKNOWN: {
                struct stat st {};
                found.kind = fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? KindOf(st.st_mode)
                                                                                       : EntryKind::Missing;
                break;
            }
            default: found.kind = EntryKind::Other; break;
        }
        if (found.kind == EntryKind::Link) {
            struct stat st {};
            found.target = fstatat(fd, entry->d_name, &st, 0) == 0 ? KindOf(st.st_mode) : EntryKind::Missing;
        }
        entries->push_back(std::move(found));
    }
    closedir(dir);
    return error;
}

StandardDescriptors OpenClosedStandardDescriptors() {
    StandardDescriptors result;
    for (int fd = 0; fd < 3; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        result.closed[fd] = true;
        // The lowest free number, which is fd: those below it are open by now.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened > fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
    return result;
}

int StatPath(std::string_view path, FileStatus* status) {
    if (path.find('\0') != std::string_view::npos) return EINVAL;
    struct stat st {};
    if (stat(std::string(path).c_str(), &st) != 0) return errno;
    Fill(st, status);
    return 0;
}

std::FILE* OpenStream(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return errno = EINVAL, nullptr;
    return std::fopen(std::string(path).c_str(), "rb");
}

std::FILE* StandardInputStream() { return stdin; }

}  // namespace files
