/*
 * Loads one trace, formats it whole in memory as CSV or .ASC text, and hands it to the output in a
 * single write. A trace that cannot be loaded or formatted therefore puts nothing on standard
 * output.
 */
#include "stdout_mode.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "ascii_writer.h"
#include "conversion_job.h"
#include "diagnostics.h"
#include "platform.h"

StdoutResult ConvertToStdout(const TraceInput& input, const TraceChecks& checks, OutputFormat format,
                             StandardOutput& output) {
    StdoutResult result;
    const std::string path = AbsolutePath(input.given);
    const LoadedTrace trace = LoadTrace({.path = path, .checks = checks});
    if (!trace.ok()) {
        result.status = StdoutResult::Status::Failed;
        result.failure = trace.failure;
        return result;
    }
    if (trace.endsEarly()) result.warning = EndsEarlyLine(input.given, trace.sampleCount, trace.info.lWaveLength);
    std::string buffer;
    std::string_view text = buffer;
    if (format == OutputFormat::Csv) {
        if (!CsvText(trace, &buffer)) {
            result.status = StdoutResult::Status::Failed;
            result.failure = {Failure::NoMemory, 0};
            return result;
        }
        // Taken again because CsvText has filled the buffer since text was set; the earlier view
        // has length 0.
        text = buffer;
    } else {
        text = FormatAsciiTrace(trace.info, TraceSamples(trace.image.get(), trace.length, trace.dataOffset, trace.info),
                                buffer);
    }

    // Must come before the write: a text-mode stream on Windows would turn each \n into \r\n.
    platform::UseBinaryStdout();
    if (output.Write(text)) return result;
    result.failure = {Failure::NotWritten, output.error()};
    result.status = output.error() == EPIPE ? StdoutResult::Status::PipeClosed : StdoutResult::Status::Failed;
    return result;
}
