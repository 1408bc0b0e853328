// The header values of a trace under the one set of names every front end
// uses (the Python attributes, the CSV comments, the MAT-file struct's
// fields, the HDF5 attributes), in their one order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "trace_header.h"

enum class FieldKind { kInteger, kReal, kText };

// One named value. A real holds the single-precision value the trace has,
// unrounded (full_screen_volts is twice one, which a float need not hold).
struct TraceField {
    std::string_view name;
    FieldKind kind = FieldKind::kInteger;
    std::int64_t integer = 0;
    double real = 0.0;
    std::string_view text;  // into kModelTable
};

// What a loaded trace knows beyond its TRACEINFO.
struct TraceFacts {
    std::uint16_t dataOffset = 0;  // first sample byte in the file
    std::size_t sampleCount = 0;   // samples the file holds
};

inline constexpr std::size_t kTraceFieldCount = 17;
using TraceFieldList = std::array<TraceField, kTraceFieldCount>;

// channel, trace_letter, sample_rate (the time between two samples, in
// seconds), timebase, trigger_delay, volts_per_div, full_screen_volts,
// offset_volts, offset_divs, offset_levels, wave_length, model, model_name,
// word_samples (0 or 1), data_offset, sample_width (bytes a sample),
// sample_count.
TraceFieldList TraceFields(const TRACEINFO& info, const TraceFacts& facts);

// The shortest decimal that reads back to the value as a float, or as a
// double when no float holds it; INF, -INF and NAN when not finite.
std::string FormatShortestReal(double value);
