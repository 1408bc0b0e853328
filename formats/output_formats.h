// --format: what dat2asc writes for each trace, and the writers of the
// formats beside the .ASC (the formats library) as the conversion takes them.
#pragma once

#include <string>
#include <string_view>

#include "conversion_job.h"

enum class OutputFormat { Asc, Csv, Mat, H5 };

// The format a --format value names; false for any other.
bool ParseOutputFormat(std::string_view name, OutputFormat* format);

// The extension of a trace's output: empty for the .ASC (its own case
// rule), else in lower case (".csv", ".mat"; h5 has no output per trace).
std::string_view ExtensionOf(OutputFormat format);

// Why this build cannot write the format ("this build has no MAT-file
// support"); empty when it can.
std::string_view MissingSupport(OutputFormat format);

// The writer of a csv or mat output for ConversionRequest::write; empty for
// the .ASC.
TraceOutputWriter WriterFor(OutputFormat format);

// The CSV text of a loaded trace into buffer; false when memory runs out.
bool CsvText(const LoadedTrace& trace, std::string* buffer);
