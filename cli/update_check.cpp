#include "update_check.h"

namespace {

// One status query per file, links followed, to the nanosecond where the
// file system keeps it (NTFS: 100 ns steps; a time in whole seconds would
// call a trace written again within the second its .ASC's time was taken
// from up to date).
bool ModificationTime(const std::string& path, bool mustBeRegular, files::FileTime* time) {
    files::FileStatus status;
    if (files::StatPath(path, &status) != 0) return false;
    if (mustBeRegular && status.kind != files::EntryKind::Regular) return false;
    *time = status.modified;
    return true;
}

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
