#include "update_check.h"

#include <filesystem>
#include <system_error>

#include "trace_inputs.h"

namespace fs = std::filesystem;

bool OutputUpToDate(const std::string& input, const std::string& output) {
    if (input.empty() || output.empty()) return false;
    std::error_code error;
    if (!fs::is_regular_file(PathOf(output), error) || error) return false;
    // file_time_type keeps the file system's full resolution (st_mtim on Linux).
    const fs::file_time_type outputTime = fs::last_write_time(PathOf(output), error);
    if (error) return false;
    const fs::file_time_type inputTime = fs::last_write_time(PathOf(input), error);
    if (error) return false;
    return outputTime >= inputTime;
}
