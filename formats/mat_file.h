// The MAT-file of a trace: MATLAB Level 5, uncompressed, with the variables
// "samples" (a uint8 or uint16 column) and "header" (a struct of the named
// values: numbers as double, texts as char).
#pragma once

#include <string>
#include <string_view>

#include "ascii_writer.h"  // SampleSpan
#include "trace_fields.h"

// The bytes of the file into *bytes, for the caller to write where it will.
// libmatio writes only to files it opens by name, so it writes into an
// in-memory file of the calling thread's own (a memfd, kept open for the
// thread's next trace), which is then read back and checked with
// IsMatFileOf. False when a call fails or the check does (libmatio reports
// no failed write).
bool MatFileBytes(const TraceFieldList& fields, const SampleSpan& samples, std::string* bytes);

// Whether bytes are whole the MAT-file of these values as MatFileBytes
// makes it: every element in place with its exact size, the samples and
// every header field and value those given, padding zero; of the
// descriptive text at the start only its first words are looked at.
bool IsMatFileOf(std::string_view bytes, const TraceFieldList& fields, const SampleSpan& samples);
