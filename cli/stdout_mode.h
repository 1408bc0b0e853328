// -c: one trace converted to the standard output instead of a file, for
// pipes. Nothing is written to disk, so the checks of the target file do
// not apply; all the others do.
#pragma once

#include <string>

#include "conversion_job.h"
#include "messages.h"
#include "output_formats.h"
#include "standard_output.h"
#include "trace_inputs.h"

struct StdoutResult {
    // PipeClosed: the reader went away. Where SIGPIPE acts by default the
    // process has already ended by it, as other tools do; otherwise (the
    // signal ignored, or Windows) this ends the run quietly with status 1.
    enum class Status { Written, Failed, PipeClosed };
    Status status = Status::Written;
    ConversionFailure failure;
    std::string warning;  // the line of a trace that ends early, else empty
};

// A failed write, a closed standard output included, is a failed
// conversion. format: the .ASC or the CSV text.
StdoutResult ConvertToStdout(const TraceInput& input, const TraceChecks& checks, OutputFormat format,
                             StandardOutput& output);
