// The lines dat2asc prints about its inputs: one format for every failure,
// and paths that cannot forge a line or drive the terminal.
#pragma once

#include <string>
#include <string_view>

#include "conversion_job.h"

// The path as it prints: unchanged, unless it holds a control character
// (C0, DEL or C1), bytes that are not UTF-8, or (where it is no separator)
// a backslash. Those come out quoted for a POSIX shell, as
// `ls --quoting-style=shell-escape` shows them: 'TR1A'$'\n''x.DAT'.
std::string ShellEscaped(std::string_view path);

// The system's text for an errno value, as strerror gives it.
std::string SystemReason(int error);

// "dat2asc: PATH: DETAIL (REASON)\n", without " (REASON)" when systemError is 0.
std::string ErrorLine(std::string_view path, std::string_view detail, int systemError = 0);

// "dat2asc: PATH: Caption: Text (reason)\n" of a failed conversion, or
// without "Caption: " for a message that has none.
std::string FailureLine(std::string_view path, const ConversionFailure& failure);

// "dat2asc: PATH: 598 of 2000 samples: the file ends early\n", the warning
// for a trace converted with fewer samples than its header gives.
std::string EndsEarlyLine(std::string_view path, std::size_t sampleCount, std::int32_t waveLength);

// "dat2asc: PATH: Caption: Text (reason)\n" for a failed conversion, or
// without "Caption: " for a message that has none.
std::string FailureLine(std::string_view path, const ConversionFailure& failure);
