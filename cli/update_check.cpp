#include "update_check.h"

#ifdef _WIN32
#include "trace_paths.h"
#else
#include <sys/stat.h>

#include <cstdint>
#endif

namespace {

#ifdef _WIN32
// The library's status query, which keeps NTFS's 100 ns steps:
// std::filesystem's last_write_time keeps whole seconds there, and a trace
// written again within the second its .ASC's time was taken from would
// count as up to date.
bool ModificationTime(const std::string& path, bool mustBeRegular, files::FileTime* time) {
    files::FileStatus status;
    if (files::StatAt(files::OpenFolderOf(path), FileNameOf(path), true, &status) != 0) return false;
    if (mustBeRegular && status.kind != files::EntryKind::Regular) return false;
    *time = status.modified;
    return true;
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
    files::FileTime outputTime;
    files::FileTime inputTime;
    return ModificationTime(output, true, &outputTime) && ModificationTime(input, false, &inputTime) &&
           files::NotOlder(outputTime, inputTime);
}

bool OutputUpToDateAt(const files::Folder& folder, std::string_view name, const files::Folder& outputFolder,
                      std::string_view output) {
    files::FileStatus outputStatus;
    files::FileStatus inputStatus;
    return files::StatAt(outputFolder, output, true, &outputStatus) == 0 &&
           outputStatus.kind == files::EntryKind::Regular && files::StatAt(folder, name, true, &inputStatus) == 0 &&
           files::NotOlder(outputStatus.modified, inputStatus.modified);
}
