// The lines of --info: one JSON object (RFC 8259) per trace, each on a line
// of its own (JSON Lines), written with nlohmann-json.
#pragma once

#include <string>
#include <string_view>

#include "trace_fields.h"
#include "trace_header.h"

// What --info tells of a trace that passed every check of a conversion.
struct TraceDescription {
    std::string_view input;   // as given
    std::string_view output;  // where its .ASC would go
    const TRACEINFO* info = nullptr;
    TraceFacts facts;  // sampleCount: the samples the image actually holds
};

// {"input", "output", then the named values of TraceFields in their order}
// and a newline. Reals are the shortest decimals that read back to the
// value (FormatShortestReal, as the CSV comments print them); infinities
// and NaN, which JSON lacks, are the strings "INF", "-INF" and "NAN", as
// the .ASC spells them.
std::string TraceInfoLine(const TraceDescription& trace);

// {"input", "text", "caption"} of a trace that failed, with "reason", the
// system's text for the error behind it, when there is one; and a newline.
std::string TraceFailureLine(std::string_view input, std::string_view text, std::string_view caption,
                             std::string_view reason = {});
