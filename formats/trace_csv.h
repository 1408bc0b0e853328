// The CSV text of a trace: "# name: value" comment lines with the header
// values, the column line, one "time,level" (or "index,level") row a
// sample; UTF-8, every line ended by CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ascii_writer.h"  // SampleSpan
#include "trace_fields.h"

// The time between two samples as the time column steps by it: the
// shortest decimal of the single-precision interval, read as a double
// (2e-07, not 2.0000000233721948e-07). False when the interval is not a
// positive finite number (an external clock gives -1): there is no time.
bool SampleInterval(double sampleRate, double* interval);

// Room FormatSampleTime needs at its place, beyond what it writes.
constexpr std::size_t kSampleTimeRoom = 32;

// What the time column carries from row to row: the digits of the row
// before and a step between two rows, so that a row that is the one before
// plus that step has its digits by one addition.
struct TimeColumn {
    int scale = -1;                // the power of ten of the row before; -1 for none
    std::uint64_t rounded = 0;     // its 9 digits, as a number
    std::uint64_t digits = 0;      // the last 8 of them, one a byte, the last in the low byte
    std::uint64_t step = 0;        // below 10^9
    std::uint64_t stepDigits = 0;  // its last 8 digits, as digits is
};

// Writes time (a sample's time, i x interval) at at, exactly as
// std::to_chars(general, precision 9) writes it, and returns the end of the
// text; at has kSampleTimeRoom bytes of room. times is that of the row
// before (any time, in any order, is written right; one row after the
// other is fast).
char* FormatSampleTime(char* at, TimeColumn& times, double time);

// Appends the whole text to out, which keeps what it held before; false
// when memory runs out (out then holds part of the text).
bool AppendCsvTrace(std::string& out, const TraceFieldList& fields, const SampleSpan& samples);
