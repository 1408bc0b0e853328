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

// Appends the whole text to out, which keeps what it held before; false
// when memory runs out (out then holds part of the text).
bool AppendCsvTrace(std::string& out, const TraceFieldList& fields, const SampleSpan& samples);
