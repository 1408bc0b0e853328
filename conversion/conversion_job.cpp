#include "conversion_job.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <sys/types.h>

#include "ascii_writer.h"
#include "output_file.h"
#include "trace_header.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

struct Message {
    std::string_view text;
    std::string_view caption;
};

constexpr Message kLengthQueryFailed{"Error reading file length", "File Read Error"};
constexpr Message kBadLength{"File length too short or too long", "File Error"};
constexpr Message kNoMemory{"Unable to allocate enough memory to read file", "Memory Error"};
constexpr Message kNotReadWhole{"Error whilst reading file into memory", "File Read Error"};
constexpr Message kBadHeader{"The header of the selected file is incompatible with this program",
                             "File Header Error"};
constexpr Message kBadName{"Corvane trace files should use the .dat extension", "File Name Error"};
constexpr Message kNotCreated{"Unable to open a new file", "File Error"};
constexpr Message kNotWritten{"Error whilst writing the output file", "File Write Error"};

#ifdef _WIN32
constexpr char kPathSeparator = '\\';
using FileStat = struct _stat64;
int StatPath(const char* path, FileStat* st) { return _stat64(path, st); }
int OpenForReading(const char* path) { return _open(path, _O_RDONLY | _O_BINARY); }
long long ReadSome(int fd, unsigned char* buffer, std::int32_t size) {
    return _read(fd, buffer, static_cast<unsigned>(size));
}
void CloseFile(int fd) { _close(fd); }
#else
constexpr char kPathSeparator = '/';
using FileStat = struct stat;
int StatPath(const char* path, FileStat* st) { return stat(path, st); }
// Non-blocking, so that a FIFO put in the file's place after the length
// query gives a short read instead of waiting for a writer forever.
int OpenForReading(const char* path) { return open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK); }
long long ReadSome(int fd, unsigned char* buffer, std::int32_t size) {
    return read(fd, buffer, static_cast<std::size_t>(size));
}
void CloseFile(int fd) { close(fd); }
#endif

bool Fail(const ConversionObserver& observer, const Message& message) {
    if (observer.ReportError) observer.ReportError(message.text, message.caption);
    return false;
}

// The output path moved into another folder, under the same file name.
std::string InFolder(std::string_view folder, const std::string& path) {
    std::string moved(folder);
    if (!moved.empty() && moved.back() != '/' && moved.back() != '\\') moved.push_back(kPathSeparator);
    moved.append(path, FileNameStart(path));
    return moved;
}

// Writes the header and the samples to a temporary file, then puts it in
// place of the target. The target is untouched unless all went well.
bool WriteAsciiFile(const std::string& target, const std::string& header,
                    const unsigned char* image, std::int32_t length, std::uint16_t dataOffset,
                    const TRACEINFO& info, const ConversionObserver& observer) {
    std::string tempPath;
    std::FILE* file = TargetWritable(target) ? CreateTempBeside(target, &tempPath) : nullptr;
    if (file == nullptr) return Fail(observer, kNotCreated);

    bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    written = WriteTraceSamples(file, image, length, dataOffset, info) && written;
    written = std::fclose(file) == 0 && written;
    if (!written || !ReplaceTarget(tempPath, target)) {
        RemoveTemp(tempPath);
        return Fail(observer, kNotWritten);
    }
    return true;
}

}  // namespace

std::int32_t GetTraceFileLength(const std::string& path, const ConversionObserver& observer) {
    FileStat st{};
    if (StatPath(path.c_str(), &st) != 0) {
        Fail(observer, kLengthQueryFailed);
        return -1;
    }
    constexpr auto kLargest = std::numeric_limits<std::int32_t>::max();
    if (st.st_size < 0) return 0;
    return st.st_size > kLargest ? kLargest : static_cast<std::int32_t>(st.st_size);
}

bool ReadTraceFile(unsigned char* image, const std::string& path, std::int32_t length) {
    const int fd = OpenForReading(path.c_str());
    if (fd < 0) return false;
    std::int32_t got = 0;
    while (got < length) {
        const long long n = ReadSome(fd, image + got, length - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::int32_t>(n);
    }
    CloseFile(fd);
    return got == length;
}

bool ConvertTraceFile(std::string& path, const ConversionObserver& observer,
                      std::string_view outputDir) {
    if (observer.ShowSource) observer.ShowSource(path);

    const std::int32_t length = GetTraceFileLength(path, observer);
    if (length < 0) return false;
    if (length == 0 || length > kMaxTraceFileLength) return Fail(observer, kBadLength);

    const std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[length]);
    if (!block) return Fail(observer, kNoMemory);
    const unsigned char* image = block.get();

    if (!ReadTraceFile(block.get(), path, length)) return Fail(observer, kNotReadWhole);

    TRACEINFO info;
    if (!ParseTraceHeader(image, length, path, &info)) return Fail(observer, kBadHeader);
    const std::uint16_t dataOffset = FindTraceData(image, length);
    const std::string header = FormatAsciiHeader(info);

    if (!MakeAsciiName(path)) return Fail(observer, kBadName);
    if (!outputDir.empty()) path = InFolder(outputDir, path);
    if (observer.ShowTarget) observer.ShowTarget(path);

    return WriteAsciiFile(path, header, image, length, dataOffset, info, observer);
}
