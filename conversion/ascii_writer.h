// Writing the ASCII trace file (.ASC): twelve labelled header lines, then
// one decimal sample per line, every line ended by CR LF.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "trace_header.h"

// Header lines 1 to 11 are "<label>\t<value>"; line 12 is "Data" alone.
enum AsciiHeaderLine : std::size_t {
    kTitleLine,
    kWaveLengthLine,
    kChannelLine,
    kSampleRateLine,
    kTimebaseLine,
    kTriggerDelayLine,
    kVoltsPerDivLine,
    kFullScreenLine,
    kOffsetVoltsLine,
    kOffsetDivsLine,
    kOffsetLevelsLine,
    kAsciiLabelCount
};
inline constexpr std::array<std::string_view, kAsciiLabelCount> kAsciiHeaderLabels = {
    "Title",
    "WaveLength",
    "Channel Number",
    "Sample Rate",
    "Timebase",
    "Trigger Delay",
    "Volts per division",
    "Volts Full Screen",
    "Trace Offset in Volts",
    "Trace Offset in Divs",
    "Trace Offset in Levels",
};
inline constexpr std::string_view kAsciiDataLine = "Data";

// A real as "%.4E" with a three-digit exponent: 1.0500E+000. Five
// significant digits of the exact value, rounded half up at the sixth.
// Infinities and NaN print as INF, -INF and NAN.
std::string FormatReal(double value);

// Header lines 1 to 12 of the ASCII trace file.
std::string FormatAsciiHeader(const TRACEINFO& info);

// The samples of a trace: lWaveLength of them, or as many whole samples as
// the image holds from dataOffset on, whichever is fewer.
struct SampleSpan {
    const unsigned char* data = nullptr;
    std::size_t count = 0;
    bool words = false;  // two bytes per sample, the first more significant
};
SampleSpan TraceSamples(const unsigned char* image, std::int32_t length, std::uint16_t dataOffset,
                        const TRACEINFO& info);

// The value of word sample i of the data, as its line prints it.
inline unsigned WordSampleValue(const unsigned char* data, std::size_t i) {
    return data[2 * i] * 256u + data[2 * i + 1];
}

// Room FormatTraceSamples needs for these samples: their longest text and a
// few bytes of slack for its wide stores.
std::size_t SampleTextCapacity(const SampleSpan& samples);

// Writes the sample lines at dest, which holds SampleTextCapacity bytes;
// returns the end of the text.
char* FormatTraceSamples(char* dest, const SampleSpan& samples);

// The whole text of the ASCII trace file, header and sample lines, made in
// buffer, which is grown to the room it needs and never shrunk (so that one
// buffer serves a batch); the text is its start. The one place that text is
// put together: the file writer and the standard output both take it.
std::string_view FormatAsciiTrace(const TRACEINFO& info, const SampleSpan& samples, std::string& buffer);

// Appends the sample lines: lWaveLength of them, or as many whole samples as
// the image holds from dataOffset on, whichever is fewer.
void AppendTraceSamples(std::string& out, const unsigned char* image,
                        std::int32_t length, std::uint16_t dataOffset,
                        const TRACEINFO& info);

// Writes the sample lines to an open file. Returns false when a write fails.
bool WriteTraceSamples(std::FILE* file, const unsigned char* image,
                       std::int32_t length, std::uint16_t dataOffset,
                       const TRACEINFO& info);
