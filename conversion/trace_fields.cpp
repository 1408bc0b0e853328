/*
 * Turns a scanned header and the facts of a loaded trace into one fixed array of named values, and
 * a real into text. An entry fills just the member its kind selects, so readers look at the kind
 * first.
 */
#include "trace_fields.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

TraceField Integer(std::string_view name, std::int64_t value) { return {name, FieldKind::kInteger, value, 0.0, {}}; }

TraceField Real(std::string_view name, double value) { return {name, FieldKind::kReal, 0, value, {}}; }

}  // namespace

TraceFieldList TraceFields(const TRACEINFO& info, const TraceFacts& facts) {
    const bool words = info.bWordSamples != 0;
    // The braces also accept fewer entries than kTraceFieldCount and leave nameless ones at the
    // end, so the count must change with the list. The doubling is done in double, where a large
    // float cannot overflow.
    return {{
        Integer("channel", info.nChannel),
        Integer("trace_letter", info.nTraceLetter),
        Real("sample_rate", info.fSampleRate),
        Real("timebase", info.fTimebase),
        Real("trigger_delay", info.fTriggerDelay),
        Real("volts_per_div", info.fVoltsPerDiv),
        Real("full_screen_volts", 2.0 * static_cast<double>(info.fHalfScreenVolts)),
        Real("offset_volts", info.fOffsetVolts),
        Real("offset_divs", info.fOffsetDivs),
        Integer("offset_levels", info.nOffsetLevels),
        Integer("wave_length", info.lWaveLength),
        Integer("model", info.nModel),
        {"model_name", FieldKind::kText, 0, 0.0, ModelNameOf(info)},
        Integer("word_samples", words ? 1 : 0),
        Integer("data_offset", facts.dataOffset),
        Integer("sample_width", words ? 2 : 1),
        Integer("sample_count", static_cast<std::int64_t>(facts.sampleCount)),
    }};
}

std::string FormatShortestReal(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    // The shortest form of a double takes at most 24 characters.
    char buffer[32];
    // A double that no float holds (twice a large half-screen value)
    // prints as itself; the cast is made only in a float's range.
    const bool inRange = std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max());
    const float single = inRange ? static_cast<float>(value) : 0.0f;
    // The float 0.1 arrives as 0.10000000149011612, equals its cast and prints as 0.1; printed as
    // a double it would show all those digits.
    const auto printed = inRange && static_cast<double>(single) == value
                             ? std::to_chars(buffer, buffer + sizeof buffer, single)
                             : std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, printed.ptr);
}
