// The MAT-file of a trace: MATLAB Level 5, uncompressed, with the variables
// "samples" (a uint8 or uint16 column) and "header" (a struct of the named
// values: numbers as double, texts as char).
#pragma once

#include <string>

#include "ascii_writer.h"  // SampleSpan
#include "trace_fields.h"

// Writes the file at path, replacing what it holds (libmatio opens files
// only by name: a caller that must not follow links gives the
// /proc/self/fd/N path of a descriptor it opened). False when a call fails
// or the file does not read back whole (libmatio reports no failed write).
bool WriteMatFile(const char* path, const TraceFieldList& fields, const SampleSpan& samples);
