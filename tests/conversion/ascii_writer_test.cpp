/*
 * Checks the text of an .ASC in its three pieces: a real number, the header block and the sample
 * lines. The functions are called directly on values and images built in memory, and whole strings
 * are compared, so tabs and CR LF line ends count as much as the digits. The reals in the header
 * have the form that the FormatReal table fixes, so a change in rounding or exponent width shows
 * up in both tests. The sample tests vary the image size, the offset, the wave length and the
 * sample width against one another.
 */
#include "ascii_writer.h"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "trace_fixture.h"

namespace {

using fixture::Bytes;

TEST(FormatReal, PrintsFiveDigitsRoundedHalfUpWithAThreeDigitExponent) {
    struct Case {
        double value;
        std::string_view text;
    } const cases[] = {
        {1.05f, "1.0500E+000"},
        {-1.0, "-1.0000E+000"},
        {8.0e-4f, "8.0000E-004"},
        {4.48f, "4.4800E+000"},
        {2.0 * static_cast<double>(4.48f), "8.9600E+000"},
        {0.0, "0.0000E+000"},
        {-0.0, "-0.0000E+000"},
        {123465.0, "1.2347E+005"},
        {12346.5, "1.2347E+004"},     // an exact tie rounds up
        {12346.49, "1.2346E+004"},
        {1.23455f, "1.2345E+000"},    // the single is just below the tie
        {99999.5, "1.0000E+005"},     // carry into a new exponent
        {9.99995f, "1.0000E+001"},   // the single is 9.9999504...
        {2.0e-7f, "2.0000E-007"},
        {1e-40f, "9.9999E-041"},      // subnormal single
        {std::numeric_limits<float>::max(), "3.4028E+038"},
        {1e100, "1.0000E+100"},
        {-1.5e-300, "-1.5000E-300"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {-std::numeric_limits<double>::quiet_NaN(), "NAN"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatReal(c.value), c.text) << c.value;
}

TEST(FormatAsciiHeader, PrintsTheTwelveLabelledLines) {
    // Fields not set here print the defaults of TRACEINFO, so changing a default there changes
    // this expected text.
    TRACEINFO info;
    info.nChannel = 1;
    info.fVoltsPerDiv = 1.05f;
    EXPECT_EQ(FormatAsciiHeader(info),
              "Title\tVKT310\r\n"
              "WaveLength\t0\r\n"
              "Channel Number\t2M\t\r\n"
              "Sample Rate\t0.0000E+000\r\n"
              "Timebase\t0.0000E+000\r\n"
              "Trigger Delay\t0.0000E+000\r\n"
              "Volts per division\t1.0500E+000\r\n"
              "Volts Full Screen\t8.9600E+000\r\n"
              "Trace Offset in Volts\t0.0000E+000\r\n"
              "Trace Offset in Divs\t0.0000E+000\r\n"
              "Trace Offset in Levels\t0\r\n"
              "Data\r\n");

    // Designated initialisers must follow the order in which TRACEINFO declares its fields. That
    // order has divs before volts, while the header prints volts first; the different values, -2
    // and -INF, would expose a swap. The wave length is written as a subtraction because
    // 2147483648 does not fit an int.
    info = TRACEINFO{.nChannel = 16, .fSampleRate = -1.0f, .fTimebase = -400.0f,
                     .fTriggerDelay = 8e-4f, .fVoltsPerDiv = 0.0f, .fHalfScreenVolts = 0.0f,
                     .fOffsetDivs = -std::numeric_limits<float>::infinity(), .fOffsetVolts = -2.0f,
                     .nOffsetLevels = -9, .lWaveLength = -2147483647 - 1, .nModel = 4,
                     .bWordSamples = 1};
    EXPECT_EQ(FormatAsciiHeader(info),
              "Title\tCorvane 455\r\n"
              "WaveLength\t-2147483648\r\n"
              "Channel Number\tAM\t\r\n"
              "Sample Rate\t-1.0000E+000\r\n"
              "Timebase\t-4.0000E+002\r\n"
              "Trigger Delay\t8.0000E-004\r\n"
              "Volts per division\t0.0000E+000\r\n"
              "Volts Full Screen\t0.0000E+000\r\n"
              "Trace Offset in Volts\t-2.0000E+000\r\n"
              "Trace Offset in Divs\t-INF\r\n"
              "Trace Offset in Levels\t-9\r\n"
              "Data\r\n");
}

// The number of lines is the smaller of the wave length and the whole samples left after the
// offset. In "image ends early", 3 bytes less an offset of 1 leave 2, so a wave length of 10 gives
// two lines. In "half a word at the end", 5 bytes hold two whole words and the last byte is
// dropped. An offset of 9 in 3 bytes would leave -6, which must count as none and not wrap to a
// huge unsigned number.
TEST(AppendTraceSamples, WritesOneLinePerWholeSampleTheImageHolds) {
    struct Case {
        const char* what;
        Bytes image;
        std::uint16_t offset;
        std::int32_t waveLength;
        std::uint16_t words;
        std::string_view lines;
    } const cases[] = {
        {"bytes", {0x00, 0x7F, 0x80, 0xFF}, 0, 4, 0, "0\r\n127\r\n128\r\n255\r\n"},
        {"words, high byte first", {0x12, 0x34, 0xFF, 0xFE}, 0, 2, 1, "4660\r\n65534\r\n"},
        {"bytes of every width", {9, 10, 99, 100, 0}, 0, 5, 0, "9\r\n10\r\n99\r\n100\r\n0\r\n"},
        {"words of every width",
         {0x00, 0x00, 0x00, 0x09, 0x00, 0x0A, 0x00, 0x63, 0x00, 0x64, 0x03, 0xE7, 0x03, 0xE8, 0x27, 0x0F,
          0x27, 0x10, 0xFF, 0xFF, 0x00, 0x07},
         0, 11, 1, "0\r\n9\r\n10\r\n99\r\n100\r\n999\r\n1000\r\n9999\r\n10000\r\n65535\r\n7\r\n"},
        {"after the header", {'h', 'd', 9, 10}, 2, 2, 0, "9\r\n10\r\n"},
        {"fewer samples than bytes", {1, 2, 3}, 0, 2, 0, "1\r\n2\r\n"},
        {"no samples", {1, 2, 3}, 0, 0, 0, ""},
        {"negative wave length", {1, 2, 3}, 0, -5, 0, ""},
        {"image ends early", {1, 2, 3}, 1, 10, 0, "2\r\n3\r\n"},
        {"half a word at the end", {0, 1, 0, 2, 7}, 0, 3, 1, "1\r\n2\r\n"},
        {"offset past the end", {1, 2, 3}, 9, 3, 0, ""},
        {"offset past the end, words", {1, 2, 3}, 3, 3, 1, ""},
    };
    for (const auto& c : cases) {
        TRACEINFO info;
        info.lWaveLength = c.waveLength;
        info.bWordSamples = c.words;
        // The text already present must survive, which shows that the function appends and does
        // not overwrite.
        std::string out = "x";
        AppendTraceSamples(out, c.image.data(), static_cast<std::int32_t>(c.image.size()), c.offset,
                           info);
        EXPECT_EQ(out, "x" + std::string(c.lines)) << c.what;
    }
}

// Every byte value, then a few more, so that runs of lines and a short end
// are both formatted: against the plain decimal text of each value.
TEST(AppendTraceSamples, WritesEveryByteValueInDecimal) {
    // These counts leave remainders of 0, 1, 2 and 3 when divided by four.
    for (const std::size_t count : {256u, 257u, 258u, 259u}) {
        Bytes image;
        std::string expected = "x";
        for (std::size_t i = 0; i < count; ++i) {
            // 7 and 256 share no factor, so the first 256 steps reach each byte value once. The
            // order also mixes line widths: 252 at i = 36 is followed by 3 at i = 37.
            image.push_back(static_cast<unsigned char>((i * 7) % 256));
            expected += std::to_string(image.back()) + "\r\n";
        }
        TRACEINFO info;
        info.lWaveLength = static_cast<std::int32_t>(count);
        info.bWordSamples = 0;
        std::string out = "x";
        AppendTraceSamples(out, image.data(), static_cast<std::int32_t>(image.size()), 0, info);
        EXPECT_EQ(out, expected) << count;
    }
}

}  // namespace
