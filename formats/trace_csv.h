// The CSV text of a trace: "# name: value" comment lines with the header
// values, the column line, one "time,level" (or "index,level") row a
// sample; UTF-8, every line ended by CR LF.
#pragma once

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

// Writes time (a sample's time, i x interval) at at, exactly as
// std::to_chars(general, precision 9) writes it, and returns the end of the
// text; at has kSampleTimeRoom bytes of room.
char* FormatSampleTime(char* at, double time);

// Appends the whole text to out, which keeps what it held before; false
// when memory runs out (out then holds part of the text).
bool AppendCsvTrace(std::string& out, const TraceFieldList& fields, const SampleSpan& samples);
