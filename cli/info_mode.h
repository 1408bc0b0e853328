// --info: what a conversion would know of each trace, as JSON Lines on the
// standard output, with no .ASC written.
#pragma once

#include <string>

#include "conversion_job.h"
#include "messages.h"
#include "trace_inputs.h"

struct TraceInfoResult {
    std::string line;           // the JSON object and its newline
    ConversionFailure failure;  // Failure::None when every check passed
};

// Runs every check of a conversion up to and including the name check, and
// the checks asked for.
TraceInfoResult DescribeTrace(const TraceInput& input, const TraceChecks& checks);
