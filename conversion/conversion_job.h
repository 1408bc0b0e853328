// Converting one trace file into its ASCII trace file, with progress and
// failures told to the caller through a ConversionObserver.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// How the job talks to its front end. Any callback may be left empty.
struct ConversionObserver {
    std::function<void(std::string_view path)> ShowSource;
    std::function<void(std::string_view path)> ShowTarget;
    std::function<void(std::string_view text, std::string_view caption)> ReportError;
};

// Largest trace file accepted, in bytes.
inline constexpr std::int32_t kMaxTraceFileLength = 60000;

// Length of the file as the file system reports it, at most INT32_MAX;
// -1 (after "Error reading file length") when the query fails.
std::int32_t GetTraceFileLength(const std::string& path, const ConversionObserver& observer);

// Reads exactly length bytes of the file into image.
bool ReadTraceFile(unsigned char* image, const std::string& path, std::int32_t length);

// Converts the trace file at path. On return path holds the output path once
// it was derived. outputDir, when not empty, is the folder the output goes
// to instead of the input's own. Returns true when the .ASC was written;
// every failure has then been reported once through observer.ReportError.
bool ConvertTraceFile(std::string& path, const ConversionObserver& observer,
                      std::string_view outputDir = {});
