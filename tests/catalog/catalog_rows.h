// Catalog rows of traces read with the library's LoadTrace, for the catalog
// tests and the write-catalog program: the header values under the Python
// module's attribute names, reals as their shortest single-precision text.
#pragma once

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "catalog_page.h"
#include "conversion_job.h"
#include "messages.h"
#include "trace_header.h"

namespace fixture {

inline std::string RealText(float value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The row of a loaded trace; path as shown, the links to the trace file and
// to its .ASC when one is there.
inline CatalogRow RowOf(const LoadedTrace& trace, std::string_view path) {
    const TRACEINFO& info = trace.info;
    const bool words = info.bWordSamples != 0;
    CatalogRow row;
    row.path = path;
    row.traceFile = std::filesystem::absolute(std::filesystem::path(path)).lexically_normal().string();
    const auto ascii = std::filesystem::absolute(std::filesystem::path(trace.outputPath)).lexically_normal();
    if (std::filesystem::exists(ascii)) row.asciiFile = ascii.string();
    const auto number = [](long long value) { return std::to_string(value); };
    const bool known = info.nModel >= 0 && info.nModel < kModelCount;
    row.header = {
        {"channel", number(info.nChannel)},
        {"trace_letter", number(info.nTraceLetter)},
        {"sample_rate", RealText(info.fSampleRate)},
        {"timebase", RealText(info.fTimebase)},
        {"trigger_delay", RealText(info.fTriggerDelay)},
        {"volts_per_div", RealText(info.fVoltsPerDiv)},
        {"full_screen_volts", RealText(2.0f * info.fHalfScreenVolts)},
        {"offset_volts", RealText(info.fOffsetVolts)},
        {"offset_divs", RealText(info.fOffsetDivs)},
        {"offset_levels", number(info.nOffsetLevels)},
        {"wave_length", number(info.lWaveLength)},
        {"model", number(info.nModel)},
        {"model_name", known ? std::string(kModelTable[info.nModel]) : std::string()},
        {"word_samples", words ? "1" : "0"},
        {"data_offset", number(trace.dataOffset)},
    };
    row.sampleWidth = words ? 2 : 1;
    row.sampleCount = trace.sampleCount;
    row.endsEarly = trace.endsEarly();
    const unsigned char* data = trace.image.get() + trace.dataOffset;
    row.samples.reserve(trace.sampleCount);
    for (std::size_t i = 0; i < trace.sampleCount; ++i)
        row.samples.push_back(words ? static_cast<std::uint16_t>(data[2 * i] << 8 | data[2 * i + 1]) : data[i]);
    return row;
}

// The error line of a trace that failed: caption, text and the system's reason.
inline std::string ErrorLineOf(const ConversionFailure& failure) {
    const Message message = DetailedMessageOf(failure.failure);
    std::string line = message.caption.empty() ? std::string() : std::string(message.caption) + ": ";
    line += message.text;
    if (failure.systemError != 0) line += std::string(" (") + std::strerror(failure.systemError) + ")";
    return line;
}

}  // namespace fixture
