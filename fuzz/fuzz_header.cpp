// Fuzzes the header reader. Input: one control byte, the file name bytes it
// announces, then the trace image.
//   control bits 0-3: length of the file name taken from the input
//   control bits 4-5: folder put before it (none, "C:\TRACES\", "/data/t/", "C:\A/B\")
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "trace_header.h"

namespace {

constexpr std::string_view kFolders[] = {"", "C:\\TRACES\\", "/data/t/", "C:\\A/B\\"};

bool SameFields(const TRACEINFO& a, const TRACEINFO& b) {
    auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    return a.nChannel == b.nChannel && a.nTraceLetter == b.nTraceLetter &&
           bits(a.fSampleRate) == bits(b.fSampleRate) && bits(a.fTimebase) == bits(b.fTimebase) &&
           bits(a.fTriggerDelay) == bits(b.fTriggerDelay) &&
           bits(a.fVoltsPerDiv) == bits(b.fVoltsPerDiv) &&
           bits(a.fHalfScreenVolts) == bits(b.fHalfScreenVolts) &&
           bits(a.fOffsetDivs) == bits(b.fOffsetDivs) &&
           bits(a.fOffsetVolts) == bits(b.fOffsetVolts) && a.nOffsetLevels == b.nOffsetLevels &&
           a.lWaveLength == b.lWaveLength && a.nModel == b.nModel &&
           a.bWordSamples == b.bWordSamples;
}

// A TRACEINFO no parse can produce, to see that a rejected header leaves it alone.
TRACEINFO Sentinel() {
    TRACEINFO info;
    info.nChannel = -77;
    info.nTraceLetter = -77;
    info.fSampleRate = 123.0f;
    info.lWaveLength = -77;
    info.nModel = -77;
    info.bWordSamples = 77;
    return info;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t nameLength = std::min<std::size_t>(data[0] & 0x0F, size - 1);
    std::string path(kFolders[(data[0] >> 4) & 3]);
    path.append(reinterpret_cast<const char*>(data + 1), nameLength);
    const unsigned char* image = data + 1 + nameLength;
    const std::size_t imageSize = size - 1 - nameLength;
    // The job passes 1 to kMaxTraceFileLength bytes.
    if (imageSize == 0 || imageSize > static_cast<std::size_t>(kMaxTraceFileLength)) return 0;
    const auto length = static_cast<std::int32_t>(imageSize);

    const std::string_view window = HeaderWindow(image, length);
    FUZZ_CHECK(window.size() < static_cast<std::size_t>(kHeaderWindowSize));
    FUZZ_CHECK(window.size() < imageSize);
    FUZZ_CHECK(window.data() == reinterpret_cast<const char*>(image));
    FUZZ_CHECK(window.find('\0') == std::string_view::npos);

    TRACEINFO first = Sentinel();
    TRACEINFO second = Sentinel();
    const bool accepted = ParseTraceHeader(image, length, path, &first);
    FUZZ_CHECK(accepted == ParseTraceHeader(image, length, path, &second));
    FUZZ_CHECK(SameFields(first, second));
    FUZZ_CHECK(accepted == (window.find("|CF,1;|CT") != std::string_view::npos));
    if (accepted) {
        FUZZ_CHECK(first.nModel >= 0 && first.nModel <= 6);
        FUZZ_CHECK(first.nTraceLetter == 12);
        FUZZ_CHECK(first.bWordSamples == (window.find("|CP,1,3,16") != std::string_view::npos));
        if (window.find("|CS") == std::string_view::npos) FUZZ_CHECK(first.lWaveLength == 0);
        if (window.find("|CR") == std::string_view::npos)
            FUZZ_CHECK(std::bit_cast<std::uint32_t>(first.fHalfScreenVolts) == 0x408F5C29u);
        if (window.find("|NL") == std::string_view::npos) FUZZ_CHECK(first.nModel == 0);
    } else {
        FUZZ_CHECK(SameFields(first, Sentinel()));
    }

    const std::uint16_t offset = FindTraceData(image, length);
    FUZZ_CHECK(offset == FindTraceData(image, length));
    FUZZ_CHECK(offset <= imageSize);
    // The samples start right after a comma of the header text, or at 0.
    if (offset != 0) {
        FUZZ_CHECK(offset <= window.size());
        FUZZ_CHECK(image[offset - 1] == ',');
        FUZZ_CHECK(window.find("|CS") < offset);
    }
    return 0;
}
