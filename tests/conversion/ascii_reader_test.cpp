#include "ascii_reader.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "expected_ascii.h"
#include "trace_fixture.h"

namespace {

// An .ASC as the writer makes it, word samples up to 65535.
std::string WrittenAscii() {
    const fixture::Bytes image = fixture::Trace(fixture::TraceHeader("VKT320", 3, true),
                                                {0x00, 0x00, 0x12, 0x34, 0xFF, 0xFF});
    return fixture::ExpectedAscii(image, "/TR2A.DAT");
}

TEST(ParseAsciiTrace, ReadsBackWhatTheWriterWrites) {
    AsciiTrace trace;
    std::string error;
    ASSERT_EQ(ParseAsciiTrace(WrittenAscii(), &trace, &error), AsciiParse::kParsed) << error;
    EXPECT_EQ(trace.header[kTitleLine].text, "VKT320");
    EXPECT_EQ(trace.header[kWaveLengthLine].integer, 3);
    EXPECT_EQ(trace.header[kChannelLine].text, "2M");
    EXPECT_EQ(trace.header[kSampleRateLine].real, 2.0e-7);
    EXPECT_EQ(trace.header[kOffsetLevelsLine].integer, 12);
    EXPECT_EQ(trace.samples, (std::vector<std::uint16_t>{0, 0x1234, 0xFFFF}));
}

// Every cut of a valid file either parses or names a line within it; the
// sanitizer builds check that no cut reads outside the text.
TEST(ParseAsciiTrace, EveryCutOfTheTextParsesOrNamesALine) {
    const std::string text = WrittenAscii();
    for (std::size_t size = 0; size <= text.size(); ++size) {
        const std::string cut = text.substr(0, size);  // its own allocation, so overruns show
        AsciiTrace trace;
        std::string error;
        const AsciiParse result = ParseAsciiTrace(cut, &trace, &error);
        if (result == AsciiParse::kParsed) {
            EXPECT_GE(size, text.find("Data\r\n") + 4) << size;
        } else {
            EXPECT_EQ(result, AsciiParse::kMalformed) << size;
            EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
        }
    }
}

}  // namespace
