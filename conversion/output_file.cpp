/*
 * Carries out the steps of replacing a file, with the temporary path as the link between them. A
 * caller can ask TargetWritable first, then writes to the stream of CreateTempBeside and closes
 * it, and ends with ReplaceTarget on success or RemoveTemp on failure. The system differences sit
 * in small wrappers at the top and in a few branches below.
 */
#include "output_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
constexpr const char* kFolderEnds = "\\/:";
// Binary mode keeps the C library from turning each "\n" written into "\r\n".
constexpr int kCreateFlags = _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY;
constexpr int kCreateMode = _S_IREAD | _S_IWRITE;
int OpenFile(const char* path, int flags, int mode) { return _open(path, flags, mode); }
int CloseFile(int fd) { return _close(fd); }
std::FILE* StreamOf(int fd) { return _fdopen(fd, "wb"); }
unsigned long ProcessId() { return static_cast<unsigned long>(_getpid()); }
#else
constexpr const char* kFolderEnds = "\\/";
// O_EXCL makes an existing name fail with EEXIST instead of opening that file; CreateTempBeside
// relies on this to try another.
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
constexpr int kCreateMode = 0666;  // less the umask, as for any new file
int OpenFile(const char* path, int flags, int mode) { return open(path, flags, mode); }
int CloseFile(int fd) { return close(fd); }
std::FILE* StreamOf(int fd) { return fdopen(fd, "wb"); }
unsigned long ProcessId() { return static_cast<unsigned long>(getpid()); }
#endif

constexpr int kTempAttempts = 100;

// Longest file name the usual file systems take, in bytes.
constexpr std::size_t kMaxNameLength = 255;

std::string TempPathFor(const std::string& target, unsigned long long unique) {
    const std::size_t nameBegin = FileNameStart(target);
    const std::string suffix = "." + std::to_string(ProcessId()) + "-" + std::to_string(unique) + ".tmp";
    // Wherever the target's name fits, the temporary one must fit too.
    std::string name = target.substr(nameBegin);
    // Only the target's name is cut, never the suffix that makes the result unique. With process
    // 4321 and number 77 the suffix ".4321-77.tmp" has 12 characters, so up to 255 - 1 - 12 = 242
    // of the name stay.
    name.resize(std::min(name.size(), kMaxNameLength - 1 - suffix.size()));
    return target.substr(0, nameBegin) + "." + name + suffix;
}

}  // namespace

std::size_t FileNameStart(const std::string& path) {
    const std::size_t separator = path.find_last_of(kFolderEnds);
    return separator == std::string::npos ? 0 : separator + 1;
}

bool TargetWritable(const std::string& target) {
#ifdef _WIN32
    // Checked by itself: Wine maps the attribute to permission bits, which
    // root passes, while Windows refuses every user.
    const DWORD attributes = GetFileAttributesA(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return false;
    const int fd = _open(target.c_str(), _O_WRONLY | _O_BINARY);
#else
    // Opened without O_CREAT or O_TRUNC, so the check neither makes nor empties a file. O_NONBLOCK
    // keeps it from waiting on a pipe that has no reader.
    const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
#endif
    if (fd >= 0) {
        CloseFile(fd);
        return true;
    }
    // A target that does not exist yet is no obstacle; any other error is.
    return errno == ENOENT;
}

std::FILE* CreateTempBeside(const std::string& target, std::string* tempPath) {
    std::random_device device;
    std::mt19937_64 generator(
        (static_cast<unsigned long long>(device()) << 32) ^
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        const std::string candidate = TempPathFor(target, generator());
        const int fd = OpenFile(candidate.c_str(), kCreateFlags, kCreateMode);
        if (fd < 0) {
            // Only a name already taken is worth another number; other errors, such as a missing
            // folder, would come back each time.
            if (errno == EEXIST) continue;
            return nullptr;
        }
        std::FILE* file = StreamOf(fd);
        if (file == nullptr) {
            CloseFile(fd);
            // Without a stream the caller gets no path to clean up, so the new file is removed
            // here.
            std::remove(candidate.c_str());
            return nullptr;
        }
        *tempPath = candidate;
        return file;
    }
    return nullptr;
}

bool ReplaceTarget(const std::string& tempPath, const std::string& target) {
#ifdef _WIN32
    // Without this flag the move fails when the target exists.
    return MoveFileExA(tempPath.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    // Both names lie in one folder, so the rename stays within one file system and replaces the
    // target in one step.
    return std::rename(tempPath.c_str(), target.c_str()) == 0;
#endif
}

void RemoveTemp(const std::string& tempPath) { std::remove(tempPath.c_str()); }
