// Writing the ASCII trace file (.ASC): twelve labelled header lines, then
// one decimal sample per line, every line ended by CR LF.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "trace_header.h"

// A real as "%.4E" with a three-digit exponent: 1.0500E+000. Five
// significant digits of the exact value, rounded half up at the sixth.
// Infinities and NaN print as INF, -INF and NAN.
std::string FormatReal(double value);

// Header lines 1 to 12 of the ASCII trace file.
std::string FormatAsciiHeader(const TRACEINFO& info);

// Rewrites the input path into the output path: the first ".DAT" of the file
// name (any letter case) and all after it become ".ASC" in the same case.
// Returns false, leaving path unchanged, when the file name has no ".DAT".
bool MakeAsciiName(std::string& path);

// Appends the sample lines: lWaveLength of them, or as many whole samples as
// the image holds from dataOffset on, whichever is fewer.
void AppendTraceSamples(std::string& out, const unsigned char* image,
                        std::int32_t length, std::uint16_t dataOffset,
                        const TRACEINFO& info);

// Writes the sample lines to an open file. Returns false when a write fails.
bool WriteTraceSamples(std::FILE* file, const unsigned char* image,
                       std::int32_t length, std::uint16_t dataOffset,
                       const TRACEINFO& info);
