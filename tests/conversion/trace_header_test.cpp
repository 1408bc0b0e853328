/*
 * Checks how the text at the start of a trace file becomes a TRACEINFO, where the samples begin,
 * and how the model row leads to a title in the ASCII output. Most cases turn a header string into
 * bytes and run ParseTraceHeader or FindTraceData on them. The parser needs the accept text
 * "|CF,1;|CT" near the start, takes the channel from the path, and leaves fields without a record
 * at their defaults, from which the expected structures are built.
 */
#include "trace_header.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ascii_writer.h"
#include "trace_fixture.h"

namespace {

using fixture::Bytes;
using fixture::ToBytes;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr std::string_view kPath = "/TRACES/TR2A.DAT";  // a folder part on every platform

// Every field, floats with their bit patterns, so that one comparison shows
// all that differs.
std::string Describe(const TRACEINFO& t) {
    // The text carries the raw bits because two different floats can print alike. It also lets a
    // NaN match a NaN of the same bits, which == on the floats would not.
    std::ostringstream out;
    auto real = [&](const char* name, float v) {
        out << name << '=' << v << " [" << std::hex << std::bit_cast<std::uint32_t>(v) << std::dec
            << "] ";
    };
    out << "nChannel=" << t.nChannel << " nTraceLetter=" << t.nTraceLetter << ' ';
    real("fSampleRate", t.fSampleRate);
    real("fTimebase", t.fTimebase);
    real("fTriggerDelay", t.fTriggerDelay);
    real("fVoltsPerDiv", t.fVoltsPerDiv);
    real("fHalfScreenVolts", t.fHalfScreenVolts);
    real("fOffsetDivs", t.fOffsetDivs);
    real("fOffsetVolts", t.fOffsetVolts);
    out << "nOffsetLevels=" << t.nOffsetLevels << " lWaveLength=" << t.lWaveLength
        << " nModel=" << t.nModel << " bWordSamples=" << t.bWordSamples;
    return out.str();
}

// What a header holding only "|CF,1;|CT" gives for kPath.
constexpr TRACEINFO kDefaults{.nChannel = 1, .fVoltsPerDiv = 1.05f};

struct HeaderCase {
    const char* what;
    std::string header;
    TRACEINFO expected;
};

// base is a copy, so kDefaults and typical stay as they are and a row names just the fields its
// records change.
TRACEINFO With(TRACEINFO base, auto change) {
    change(base);
    return base;
}

// Volts per division are the half-screen volts times 0.234375, offset divisions are offset volts
// over that, and a division has 30 levels. For the typical header, 5.0 gives 1.171875, 0.5 /
// 1.171875 gives 0.42666667, and 12.8 levels are cut to 12.
TEST(ParseTraceHeader, FillsFieldsFromRecordsAndDerivesTheRest) {
    // What fixture::TraceHeader("VKT320", 4) gives.
    const TRACEINFO typical = With(kDefaults, [](TRACEINFO& t) {
        t.fSampleRate = 2.0e-7f;
        t.fTriggerDelay = 8.0e-4f;
        t.fHalfScreenVolts = 5.0f;
        t.fVoltsPerDiv = 1.171875f;
        t.fOffsetVolts = 0.5f;
        t.fOffsetDivs = 0.42666667f;
        t.nOffsetLevels = 12;
        t.lWaveLength = 4;
        t.nModel = 1;
    });
    // The model is looked for inside the token only, and the table row decides, not the place in
    // the text: "VKT340+VKT320" gives row 1, while "X;VKT410 VKT330" gives row 5 because the token
    // ends at the blank. In the last row 502 blanks and 9 characters of accept text fill all 511
    // characters, so the CS record behind them has no effect.
    const HeaderCase cases[] = {
        {"accept text only", "|CF,1;|CT", kDefaults},
        {"typical header", fixture::TraceHeader("VKT320", 4), typical},
        {"word samples", fixture::TraceHeader("VKT8000", 2, true),
         With(typical, [](TRACEINFO& t) {
             t.lWaveLength = 2;
             t.nModel = 6;
             t.bWordSamples = 1;
         })},
        {"E clock", "|CF,1;|CT|CD,0,2.0,0,0.25,0,0,E|CS,1,4096,",
         With(kDefaults, [](TRACEINFO& t) {
             t.fSampleRate = -1.0f;
             t.fTriggerDelay = 0.25f;
             t.lWaveLength = 4096;
             // The E turned the rate into -1, and 4096 is cut to 4000: -1 * 4000 / 10 = -400.
             t.fTimebase = -400.0f;
         })},
        {"E only counts as a seventh item read", "|CF,1;|CT|CD,0,2.0,0,0.25,0,x,E",
         With(kDefaults, [](TRACEINFO& t) {
             // The x stops the scan at the sixth item, so the E is not reached and the rate of 2.0
             // stands.
             t.fSampleRate = 2.0f;
             t.fTriggerDelay = 0.25f;
         })},
        {"CD scan stopping early keeps defaults", "|CF,1;|CT|CD,0,x",
         kDefaults},
        {"CR without its offset", "|CF,1;|CT|CR,0,0,0,0,1,1,1,1,4.0",
         With(kDefaults, [](TRACEINFO& t) {
             t.fHalfScreenVolts = 4.0f;
             t.fVoltsPerDiv = 0.9375f;
         })},
        {"an integer beyond its 16 bits is read past", "|CF,1;|CT|CR,40000,0,0,-99999,0,0,0,0,5.0,0.5,",
         With(kDefaults, [](TRACEINFO& t) {
             t.fHalfScreenVolts = 5.0f;
             t.fVoltsPerDiv = 1.171875f;
             t.fOffsetVolts = 0.5f;
             t.fOffsetDivs = 0.42666667f;
             t.nOffsetLevels = 12;
         })},
        {"a wave length past a first item beyond 16 bits", "|CF,1;|CT|CS,40000,4,",
         With(kDefaults, [](TRACEINFO& t) { t.lWaveLength = 4; })},
        {"a wave length beyond 32 bits is the largest one", "|CF,1;|CT|CS,1,99999999999,",
         With(kDefaults, [](TRACEINFO& t) { t.lWaveLength = 2147483647; })},
        {"CR stopping before the voltage", "|CF,1;|CT|CR,0,0,0,0,1,1,x,1,4.0,1.0,",
         kDefaults},
        {"levels keep their low 16 bits", "|CF,1;|CT|CR,0,0,0,0,0,0,0,0,4.0,2250.0,",
         With(kDefaults, [](TRACEINFO& t) {
             t.fHalfScreenVolts = 4.0f;
             t.fVoltsPerDiv = 0.9375f;
             t.fOffsetVolts = 2250.0f;
             t.fOffsetDivs = 2400.0f;
             // 2250 / 0.9375 is 2400 divisions, or 72000 levels, of which 6464 is left in 16 bits.
             t.nOffsetLevels = 72000 - 65536;
         })},
        {"levels truncate toward zero", "|CF,1;|CT|CR,0,0,0,0,0,0,0,0,4.0,-0.3,",
         With(kDefaults, [](TRACEINFO& t) {
             t.fHalfScreenVolts = 4.0f;
             t.fVoltsPerDiv = 0.9375f;
             t.fOffsetVolts = -0.3f;
             t.fOffsetDivs = -0.32000002f;
             // -0.32 divisions are -9.6 levels; rounding down would give -10.
             t.nOffsetLevels = -9;
         })},
        {"levels beyond 32 bits are 0", "|CF,1;|CT|CR,0,0,0,0,0,0,0,0,4.0,1e30,",
         With(kDefaults, [](TRACEINFO& t) {
             t.fHalfScreenVolts = 4.0f;
             t.fVoltsPerDiv = 0.9375f;
             t.fOffsetVolts = 1e30f;
             t.fOffsetDivs = 1.0666667e30f;
         })},
        {"zero volts per division", "|CF,1;|CT|CR,0,0,0,0,0,0,0,0,0,1.5,",
         With(kDefaults, [](TRACEINFO& t) {
             t.fHalfScreenVolts = 0.0f;
             t.fVoltsPerDiv = 0.0f;
             t.fOffsetVolts = 1.5f;
             t.fOffsetDivs = kInf;
         })},
        {"zero over zero", "|CF,1;|CT|CR,0,0,0,0,0,0,0,0,0,0,",
         With(kDefaults, [](TRACEINFO& t) {
             t.fHalfScreenVolts = 0.0f;
             t.fVoltsPerDiv = 0.0f;
             t.fOffsetDivs = kNaN;
         })},
        {"negative over zero", "|CF,1;|CT|CR,0,0,0,0,0,0,0,0,0,-2,",
         With(kDefaults, [](TRACEINFO& t) {
             t.fHalfScreenVolts = 0.0f;
             t.fVoltsPerDiv = 0.0f;
             t.fOffsetVolts = -2.0f;
             t.fOffsetDivs = -kInf;
         })},
        {"timebase overflowing single precision", "|CF,1;|CT|CD,0,3e38,0,0,0,0,I|CS,1,20000,",
         With(kDefaults, [](TRACEINFO& t) {
             t.fSampleRate = 3e38f;
             t.lWaveLength = 20000;
             // 3e38 * 20000 / 10 is 6e41, far past the largest single of about 3.4e38.
             t.fTimebase = kInf;
         })},
        {"lower model row wins", "|CF,1;|CT|NL,1,VKT340+VKT320;", With(kDefaults, [](TRACEINFO& t) { t.nModel = 1; })},
        {"model name with a blank", "|CF,1;|CT|NL,1,Corvane 455;|CS,1,0,",
         With(kDefaults, [](TRACEINFO& t) { t.nModel = 4; })},
        {"long token", "|CF,1;|CT|NL,1,ABCDEFGHIJKLMNOPQRSTUVWXYZVKT8000;",
         With(kDefaults, [](TRACEINFO& t) { t.nModel = 6; })},
        {"token runs past the semicolon", "|CF,1;|CT|NL,1,X;VKT410 VKT330",
         With(kDefaults, [](TRACEINFO& t) { t.nModel = 5; })},
        {"unknown model", "|CF,1;|CT|NL,1,VKT999;", kDefaults},
        {"a name after the token does not count", "|CF,1;|CT|NL,1,X VKT340;", kDefaults},
        {"name record without its number", "|CF,1;|CT|NL,x,VKT320;", kDefaults},
        {"word marker anywhere", "|CF,1;|CT|NL,1,|CP,1,3,16",
         With(kDefaults, [](TRACEINFO& t) { t.bWordSamples = 1; })},
        {"marker after a NUL is not seen", std::string("|CF,1;|CT\0|CS,1,5000,", 21), kDefaults},
        {"accept text in the last of 511 characters",
         std::string(502, ' ') + "|CF,1;|CT" + "|CS,1,9,", kDefaults},
    };
    for (const auto& c : cases) {
        // A trailing byte, since a short file's last byte is never read.
        const Bytes image = ToBytes(c.header + " ");
        TRACEINFO info;
        ASSERT_TRUE(ParseTraceHeader(image.data(), static_cast<std::int32_t>(image.size()), kPath, &info))
            << c.what;
        EXPECT_EQ(Describe(info), Describe(c.expected)) << c.what;
    }
}

// The length is cut toward zero to a multiple of 100, or of 1000 for long ones: 4096 becomes 4000,
// 25999 becomes 25000 and -150 becomes -100. Only the timebase uses the cut length; lWaveLength
// keeps the number as read.
TEST(ParseTraceHeader, RoundsTheWaveLengthForTheTimebase) {
    struct Case {
        std::int32_t waveLength;
        float timebase;  // sample rate 1: rounded length / 10
    } const cases[] = {
        {4096, 400.0f}, {1024, 100.0f}, {512, 50.0f}, {10000, 1000.0f}, {10001, 1000.0f},
        {25999, 2500.0f}, {50, 0.0f}, {-150, -10.0f},
    };
    for (const auto& c : cases) {
        // The seventh item is an I, since an E would replace the rate of 1.0 with -1.
        const Bytes image =
            ToBytes("|CF,1;|CT|CD,0,1.0,0,0,0,0,I|CS,1," + std::to_string(c.waveLength) + ",");
        TRACEINFO info;
        ASSERT_TRUE(ParseTraceHeader(image.data(), static_cast<std::int32_t>(image.size()), kPath, &info));
        EXPECT_EQ(info.lWaveLength, c.waveLength);
        EXPECT_EQ(info.fTimebase, c.timebase) << c.waveLength;
    }
}

// Matching is case-sensitive and stops at a NUL. With 503 blanks the accept text would end at
// character 512, one past the limit.
TEST(ParseTraceHeader, RejectsHeadersWithoutTheAcceptTextAndLeavesInfoAlone) {
    const std::string cases[] = {
        "|CF,2;|CT|CS,1,4,",
        "|cf,1;|ct",
        std::string(503, ' ') + "|CF,1;|CT" + std::string(100, ' '),  // past character 511
        std::string("\0|CF,1;|CT ", 11),
        "|CF,1;|CT",  // as the file's last bytes: the last one never counts
        "",
    };
    for (const auto& header : cases) {
        const Bytes image = ToBytes(header);
        TRACEINFO info;
        // 99 is no row of the model table, so a parser that filled in defaults before rejecting
        // the header would be noticed.
        info.nModel = 99;
        EXPECT_FALSE(ParseTraceHeader(image.data(), static_cast<std::int32_t>(image.size()), kPath, &info))
            << header.size();
        EXPECT_EQ(info.nModel, 99);
    }
}

// Both calls share one buffer, so the size passed in decides. With 10 the 9 characters of accept
// text are followed by one byte; with 9 the final T is itself the last byte and does not count.
TEST(ParseTraceHeader, AcceptsTheTextWhenOneByteFollowsIt) {
    const Bytes image = ToBytes("|CF,1;|CT ");
    TRACEINFO info;
    EXPECT_TRUE(ParseTraceHeader(image.data(), 10, kPath, &info));
    EXPECT_FALSE(ParseTraceHeader(image.data(), 9, kPath, &info));
}

// The third character of the file name, if it is 1 to 5, gives the channel counted from 0.
// Otherwise the fourth is used with no range check: TRXA gives 'A' - '1' = 65 - 49 = 16.
TEST(ParseTraceHeader, TakesTheChannelFromTheFileName) {
    struct Case {
        // Without a separator the path's first character is counted as if it were one, which
        // shifts the reading by one: TR2A.DAT offers the A, then the dot, and gives 46 - 49 = -3.
        std::string_view path;
        std::int16_t channel;
    } const cases[] = {
        {"/TRACES/TR2A.DAT", 1},
        {"/TRACES/TR1A.DAT", 0},
        {"/home/lab/traces/TR5B.DAT", 4},
        {"/TRACES/TRXA.DAT", 16},       // not a digit: character 4 instead
        {"/TRACES/TR6A.DAT", 16},       // 6 is past channel 5
#ifdef _WIN32
        {"C:\\TRACES\\TR2A.DAT", 1},
        {"D:/mixed\\dir/TR3A.DAT", 2},  // either separator
        {"D:TR3A.DAT", 2},              // the drive's colon stands where a separator would
#else
        {"/lab/a\\TR3A.DAT", 'R' - '1'},  // "\\" is a name character: character 3 is T
#endif
        {"TR2A.DAT", '.' - '1'},        // no separator: counted from the path's start
        {"ab2", -1},                    // characters past the name's end count as '0'
        {"/TR\xE9" "A.DAT", 'A' - '1'}, // high characters are signed
    };
    const Bytes image = ToBytes("|CF,1;|CT ");
    for (const auto& c : cases) {
        TRACEINFO info;
        ASSERT_TRUE(ParseTraceHeader(image.data(), 10, c.path, &info));
        EXPECT_EQ(info.nChannel, c.channel) << c.path;
    }
}

// The offset is one past the second comma after "|CS,": 9 characters of accept text and 11 of
// record give 20. The number itself is not checked, as "|CS,1,," shows, nor is the accept text
// needed. The result is 0 when the record or its closing comma is not found within the limit, a
// value no real offset can have because the record comes first.
TEST(FindTraceData, StartsAfterTheCommaEndingTheWaveLength) {
    struct Case {
        std::string header;
        std::uint16_t offset;
    } const cases[] = {
        {"|CF,1;|CT|CS,1,4096,\x01\x02", 20},
        {"|CF,1;|CT|CS,12,4096,\x01\x02", 21},
        {"|CF,1;|CT|CS, 1,4096,\x01\x02", 21},
        {"|CS,1,,\x01\x02", 7},
        {"|CF,1;|CT|CS,1,4096 ", 0},
        {"|CF,1;|CT ", 0},
        {"|CF,1;|CT|CS ", 0},
        {"|CF,1;|CT|CS, ", 0},
        {std::string(500, ' ') + "|CS,1,4096," + std::string(100, '\x01'), 511},  // comma at 510
        {std::string(502, ' ') + "|CS,1,4096," + std::string(100, '\x01'), 0},  // comma beyond 511
        {std::string("|CS,1\0,4096,\x01", 13), 0},
    };
    for (const auto& c : cases) {
        const Bytes image = ToBytes(c.header);
        EXPECT_EQ(FindTraceData(image.data(), static_cast<std::int32_t>(image.size())), c.offset)
            << c.header.substr(0, 40);
    }
}

// Each model a header names selects its row of the model table, whose name
// then titles the ASCII file.
TEST(ModelTable, EachNamedModelTitlesTheAsciiFile) {
    // The position in this list is the expected nModel, so it has to follow the rows of the model
    // table, and the loop bound has to match its length.
    const std::string_view names[] = {"VKT310", "VKT320", "VKT330", "VKT340",
                                      "Corvane 455", "VKT410", "VKT8000"};
    for (int row = 0; row < 7; ++row) {
        SCOPED_TRACE(names[row]);
        const Bytes image = ToBytes(fixture::TraceHeader(std::string(names[row]), 4));
        TRACEINFO info{};
        ASSERT_TRUE(ParseTraceHeader(image.data(), static_cast<std::int32_t>(image.size()), kPath, &info));
        EXPECT_EQ(info.nModel, row);
        EXPECT_NE(FormatAsciiHeader(info).find("Title\t" + std::string(names[row]) + "\r\n"), std::string::npos);
    }
    // The default is the single nearest 4.48. Times 0.234375 it gives the 1.05 volts per division
    // in kDefaults.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(TRACEINFO{}.fHalfScreenVolts), 0x408F5C29u);
}

// A row outside the table (a TRACEINFO a caller filled in) has no name: the
// title is empty, never a read beyond the table.
TEST(ModelTable, ARowOutsideTheTableHasNoName) {
    // -1 and 7 lie just outside rows 0 to 6, and 32767 is the largest 16-bit row.
    for (const std::int16_t row : {std::int16_t{-1}, std::int16_t{7}, std::int16_t{32767}}) {
        SCOPED_TRACE(row);
        TRACEINFO info{};
        info.nModel = row;
        EXPECT_EQ(ModelNameOf(info), "");
        EXPECT_NE(FormatAsciiHeader(info).find("Title\t\r\n"), std::string::npos);
    }
}

}  // namespace
