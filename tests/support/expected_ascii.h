// The ASCII trace text the conversion library makes of a trace image read
// from a path, for the tests that check how files are read and put in place
// rather than the text itself (the writer's own tests spell theirs out).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ascii_writer.h"
#include "trace_fixture.h"
#include "trace_header.h"

namespace fixture {

// What a successful conversion of image, read from path, writes; a marker
// text when the library refuses the header.
inline std::string ExpectedAscii(const Bytes& image, std::string_view path) {
    const auto length = static_cast<std::int32_t>(image.size());
    TRACEINFO info;
    if (!ParseTraceHeader(image.data(), length, path, &info)) return "(not a trace)";
    std::string text = FormatAsciiHeader(info);
    AppendTraceSamples(text, image.data(), length, FindTraceData(image.data(), length), info);
    return text;
}

}  // namespace fixture
