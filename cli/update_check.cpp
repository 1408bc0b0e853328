#include "update_check.h"

#ifdef _WIN32
#include <filesystem>
#include <system_error>

#include "trace_inputs.h"
#else
#include <sys/stat.h>

#include <cstdint>
#endif

namespace {

#ifdef _WIN32
namespace fs = std::filesystem;

// file_time_type keeps NTFS's 100 ns steps.
bool ModificationTime(const std::string& path, bool mustBeRegular, fs::file_time_type* time) {
    std::error_code error;
    if (mustBeRegular && (!fs::is_regular_file(PathOf(path), error) || error)) return false;
    *time = fs::last_write_time(PathOf(path), error);
    return !error;
}
#else
// One stat per file, links followed: st_mtim to the nanosecond.
bool ModificationTime(const std::string& path, bool mustBeRegular, files::FileTime* time) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    if (mustBeRegular && !S_ISREG(st.st_mode)) return false;
    time->seconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    time->nanoseconds = static_cast<std::int32_t>(st.st_mtim.tv_nsec);
    return true;
}
#endif

}  // namespace

bool OutputUpToDate(const std::string& input, const std::string& output) {
    if (input.empty() || output.empty()) return false;
#ifdef _WIN32
    fs::file_time_type outputTime;
    fs::file_time_type inputTime;
    return ModificationTime(output, true, &outputTime) && ModificationTime(input, false, &inputTime) &&
           outputTime >= inputTime;
#else
    files::FileTime outputTime;
    files::FileTime inputTime;
    return ModificationTime(output, true, &outputTime) && ModificationTime(input, false, &inputTime) &&
           files::NotOlder(outputTime, inputTime);
#endif
}

bool OutputUpToDateAt(const files::Folder& folder, std::string_view name, const files::Folder& outputFolder,
                      std::string_view output) {
    files::FileStatus outputStatus;
    files::FileStatus inputStatus;
    return files::StatAt(outputFolder, output, true, &outputStatus) == 0 &&
           outputStatus.kind == files::EntryKind::Regular && files::StatAt(folder, name, true, &inputStatus) == 0 &&
           files::NotOlder(outputStatus.modified, inputStatus.modified);
}
