/*
 * Loads one trace with the checks asked for and turns the outcome into one line of JSON, which
 * either describes the trace or says why it failed.
 */
#include "info_mode.h"

#include "conversion_job.h"
#include "diagnostics.h"
#include "trace_info_json.h"

TraceInfoResult DescribeTrace(const TraceInput& input, const TraceChecks& checks) {
    TraceInfoResult result;
    // A trace found by a scan is read through the folder that was scanned.
    const std::string path = AbsolutePath(input.given);
    // The folder is acquired but not released here: the caller lets go of it once it is done with
    // the input.
    const LoadedTrace trace = LoadTrace({.path = path,
                                         .folder = input.folder ? &input.folder->Acquire() : nullptr,
                                         .output = {.path = input.outputPath},
                                         .checks = checks});
    if (!trace.ok()) {
        const Message message = DetailedMessageOf(trace.failure.failure);
        result.failure = trace.failure;
        // A system error of 0 means there is no system reason to add, so the text stays empty.
        const std::string reason = trace.failure.systemError != 0 ? SystemReason(trace.failure.systemError) : "";
        result.line = TraceFailureLine(input.given, message.text, message.caption, reason);
        return result;
    }
    const std::string output = OutputPathOf(input);
    TraceDescription description;
    description.input = input.given;
    description.output = output;
    // Points into trace, which must outlive the making of the line.
    description.info = &trace.info;
    description.facts = {.dataOffset = trace.dataOffset, .sampleCount = trace.sampleCount};
    result.line = TraceInfoLine(description);
    return result;
}
