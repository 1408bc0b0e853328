/*
 * Checks the CSV output for traces: the comment lines, the column line, the rows and the text of
 * each sample time. Whole traces go through the header parser, the search for the data and the
 * sample reader before they are appended as CSV, and the result is compared with text written out
 * by hand or built row by row. Sample times are compared with std::to_chars at nine significant
 * digits. A TimeColumn is handed from one time to the next, so the time tests depend on the order
 * of their rows: a fresh one stands for a new column, a shared one for the rows that follow.
 */
#include "trace_csv.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "trace_fixture.h"

namespace {

using fixture::Bytes;

// The CSV text of a trace file made of header and samples, named path.
std::string CsvOf(const fixture::HeaderFields& header, const Bytes& samples,
                  std::string_view path = "/TRACES/TR2A.DAT") {
    // The image is a complete trace file in memory, so the header values reach the CSV only by way
    // of the parser, as text turned into numbers.
    const Bytes image = fixture::Trace(fixture::TraceHeader(header), samples);
    const auto length = static_cast<std::int32_t>(image.size());
    // The checks in this helper are EXPECT, since ASSERT needs a function returning void. A
    // failure is recorded and the helper still returns a text.
    TRACEINFO info;
    EXPECT_TRUE(ParseTraceHeader(image.data(), length, path, &info));
    const std::uint16_t offset = FindTraceData(image.data(), length);
    const SampleSpan span = TraceSamples(image.data(), length, offset, info);
    // Text already in the string must survive, as the call appends. These four letters are checked
    // afterwards and cut off again by substr(4).
    std::string text = "kept";
    // The count given to the fields is that of the span, so sample_count tells what the file holds
    // and not what its header promises.
    EXPECT_TRUE(AppendCsvTrace(text, TraceFields(info, {offset, span.count}), span));
    EXPECT_TRUE(text.starts_with("kept"));
    return text.substr(4);
}

// The comment lines of the tests' typical header from the timebase to the offset in
// levels, between the lines before and those after.
std::string Comments(std::string_view before, std::string_view after, std::string_view timebase = "0") {
    // The timebase is a parameter because the external clock case prints it as -0; the other lines
    // are the same in each case that uses this helper.
    return std::string(before) + "# timebase: " + std::string(timebase) + "\r\n" +
           "# trigger_delay: 8e-04\r\n"
           "# volts_per_div: 1.171875\r\n"
           "# full_screen_volts: 10\r\n"
           "# offset_volts: 0.5\r\n"
           "# offset_divs: 0.42666668\r\n"
           "# offset_levels: 12\r\n" +
           std::string(after);
}

TEST(AppendCsvTrace, WritesTheCommentsTheColumnLineAndARowPerSample) {
    // In the word case the header promises 4 samples but only 7 bytes follow. They make 0x0102 =
    // 258, 0xFFFF = 65535 and 0x0007 = 7, and the odd byte 0x80 is dropped: wave_length stays 4
    // while sample_count is 3.
    struct Case {
        std::string_view what;
        fixture::HeaderFields header;
        Bytes samples;
        std::string text;
    } const cases[] = {
        {"byte samples: the time steps by the shortest decimal of the interval, 3 x 2e-07 is 6e-07",
         {.samples = 5},
         {0, 1, 128, 254, 255},
         Comments("# channel: 1\r\n# trace_letter: 12\r\n# sample_rate: 2e-07\r\n",
                  "# wave_length: 5\r\n# model: 1\r\n# model_name: VKT320\r\n# word_samples: 0\r\n"
                  "# data_offset: 100\r\n# sample_width: 1\r\n# sample_count: 5\r\n") +
             "time_s,level\r\n0,0\r\n2e-07,1\r\n4e-07,128\r\n6e-07,254\r\n8e-07,255\r\n"},
        {"word samples, high byte first; a file that ends early gives the samples it holds",
         {.samples = 4, .words = true, .sampleRate = "1.1E-07"},
         {0x01, 0x02, 0xFF, 0xFF, 0x00, 0x07, 0x80},
         Comments("# channel: 1\r\n# trace_letter: 12\r\n# sample_rate: 1.1e-07\r\n",
                  "# wave_length: 4\r\n# model: 1\r\n# model_name: VKT320\r\n# word_samples: 1\r\n"
                  "# data_offset: 111\r\n# sample_width: 2\r\n# sample_count: 3\r\n") +
             "time_s,level\r\n0,258\r\n1.1e-07,65535\r\n2.2e-07,7\r\n"},
        {"an external clock: the sample rate is -1, the timebase -0 and the first column the index",
         {.samples = 3, .clock = "E"},
         {9, 8, 7},
         Comments("# channel: 1\r\n# trace_letter: 12\r\n# sample_rate: -1\r\n",
                  "# wave_length: 3\r\n# model: 1\r\n# model_name: VKT320\r\n# word_samples: 0\r\n"
                  "# data_offset: 100\r\n# sample_width: 1\r\n# sample_count: 3\r\n",
                  "-0") +
             "index,level\r\n0,9\r\n1,8\r\n2,7\r\n"},
        {"no samples: the column line alone (and no data offset)",
         {.samples = 0},
         {},
         Comments("# channel: 1\r\n# trace_letter: 12\r\n# sample_rate: 2e-07\r\n",
                  "# wave_length: 0\r\n# model: 1\r\n# model_name: VKT320\r\n# word_samples: 0\r\n"
                  "# data_offset: 0\r\n# sample_width: 1\r\n# sample_count: 0\r\n") +
             "time_s,level\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(CsvOf(c.header, c.samples), c.text) << c.what;
}

TEST(AppendCsvTrace, PrintsNonFiniteValuesAndAModelNameWithABlank) {
    // The structure is filled by hand, without the parser. Members not set here keep their initial
    // values, and the expected text rests on those too.
    TRACEINFO info;
    info.nModel = 4;  // "Corvane 455"
    // A rate that is not a number gives no sample interval, so the first column becomes the index,
    // as with an external clock.
    info.fSampleRate = std::numeric_limits<float>::quiet_NaN();
    info.fOffsetDivs = std::numeric_limits<float>::infinity();
    info.fOffsetVolts = -std::numeric_limits<float>::infinity();
    const unsigned char data[] = {42};
    std::string text;
    ASSERT_TRUE(AppendCsvTrace(text, TraceFields(info, {7, 1}), {data, 1, false}));
    EXPECT_EQ(text,
              "# channel: 0\r\n# trace_letter: 12\r\n# sample_rate: NAN\r\n# timebase: 0\r\n"
              "# trigger_delay: 0\r\n# volts_per_div: 0\r\n# full_screen_volts: 8.96\r\n"
              "# offset_volts: -INF\r\n# offset_divs: INF\r\n# offset_levels: 0\r\n# wave_length: 0\r\n"
              "# model: 4\r\n# model_name: Corvane 455\r\n# word_samples: 0\r\n# data_offset: 7\r\n"
              "# sample_width: 1\r\n# sample_count: 1\r\n"
              "index,level\r\n0,42\r\n");
}

// The time as std::to_chars(general, 9) prints it, and as FormatSampleTime does.
std::string ToCharsTime(double time) {
    // to_chars writes no terminating zero, so the string is built from the start of the buffer to
    // the returned end.
    char text[kSampleTimeRoom];
    return {text, std::to_chars(text, text + sizeof text, time, std::chars_format::general, 9).ptr};
}

// The caller owns times and decides whether this is the first time of a column or a row after
// others.
std::string SampleTimeText(TimeColumn& times, double time) {
    char text[kSampleTimeRoom];
    return {text, FormatSampleTime(text, times, time)};
}

// With nine digits, the fixed form ends where the rounded value needs a tenth digit before the
// point: 999999999.4 stays 999999999, while 999999999.5 is a tie, rounds to the even 1000000000
// and prints as 1e+09.
TEST(FormatSampleTime, PrintsTheHardCasesAsToCharsDoes) {
    const struct {
        double time;
        std::string_view text;
    } cases[] = {
        {0.0, "0"},
        {3 * 2e-07, "6e-07"},  // 6.000000000000001e-07
        {0.30000000000000004, "0.3"},
        {1e-07, "1e-07"},
        {1e-05, "1e-05"},
        {1.23456789e-05, "1.23456789e-05"},
        // The switch between the exponent and the fixed form is decided by the rounded digits.
        {9.9999999949999e-05, "9.99999999e-05"},
        {9.99999999500001e-05, "0.0001"},
        {0.0001, "0.0001"},
        {0.000123456789, "0.000123456789"},
        {1.0, "1"},
        // Steps of one in the last digit, the last carrying through all eight after the first.
        {1.99999998, "1.99999998"},
        {1.99999999, "1.99999999"},
        {2.0, "2"},
        {10.0, "10"},
        {6000.0, "6000"},
        {98765432.1, "98765432.1"},
        {99999999.95, "100000000"},
        {100000000.0, "100000000"},
        {999999999.4, "999999999"},
        {999999999.5, "1e+09"},
        {123456789012.0, "1.23456789e+11"},
        // Exact ties at the tenth digit round to even; the doubles beside them do not tie.
        {100000000.5, "100000000"},
        {100000001.5, "100000002"},
        {12345678.25, "12345678.2"},
        {12345678.75, "12345678.8"},
        {1234567.125, "1234567.12"},
        {std::nextafter(12345678.25, 0.0), "12345678.2"},
        {std::nextafter(12345678.25, 1e9), "12345678.3"},
        // The ends of the scaling by a double power of ten, and beyond.
        {1e-14, "1e-14"},
        {9.87654321e-15, "9.87654321e-15"},
        {1e-19, "1e-19"},
        {std::numeric_limits<double>::denorm_min(), "4.94065646e-324"},
        {std::numeric_limits<double>::max(), "1.79769313e+308"},
        // A large index.
        {2147483647 * 2e-07, "429.496729"},
        {59999 * 1.0000001e-06, "0.059999006"},
    };
    // Each time alone, and all of them as rows one after the other.
    TimeColumn rows;
    for (const auto& c : cases) {
        TimeColumn alone;
        EXPECT_EQ(SampleTimeText(alone, c.time), c.text) << c.text;
        // The shared column has seen the times before this one, so a digit wrongly carried over
        // from an earlier row shows here though the check with a fresh column passes.
        EXPECT_EQ(SampleTimeText(rows, c.time), c.text) << c.text;
        // This checks the table itself against the library.
        EXPECT_EQ(ToCharsTime(c.time), c.text) << c.text;
    }
}

// The time of one row after those before it in times, against to_chars;
// the first five mismatches are reported.
void ExpectTimesAsToChars(TimeColumn& times, double time, int& wrong) {
    const std::string text = SampleTimeText(times, time);
    // The counter goes up only on a mismatch, because && stops at equal texts. The bit pattern is
    // printed as well, since the stream's default six digits don't identify a double.
    if (text != ToCharsTime(time) && ++wrong <= 5)
        ADD_FAILURE() << std::bit_cast<std::uint64_t>(time) << " (" << time << "): " << text << " for "
                      << ToCharsTime(time);
}

TEST(FormatSampleTime, PrintsEveryTimeOfTheseIntervalsAsToCharsDoes) {
    for (const double interval : {2e-07, 1e-06, 4e-08, 0.1, 3.3e-05, 1.0000001e-06, 1e-09, 2.5e-03, 1.0, 7e-19}) {
        // Both are new for each interval, so one bad interval can't use up the reports of the
        // next.
        int wrong = 0;
        TimeColumn times;
        for (std::uint64_t i = 0; i < 200'000; ++i)
            ExpectTimesAsToChars(times, static_cast<double>(i) * interval, wrong);
        // The step is 65536 + 1, so the low 16 bits of the index change on each step as well as
        // the high ones. The index has 64 bits, since a 32-bit one would never reach the bound.
        for (std::uint64_t i = 200'000; i < (std::uint64_t{1} << 32); i += 65'537)
            ExpectTimesAsToChars(times, static_cast<double>(i) * interval, wrong);
    }
}

TEST(FormatSampleTime, PrintsRandomDoublesAsToCharsDoes) {
    // Bit patterns from 1e-21 to 1e10, beyond the fast path's range at both
    // ends, each as a row after the one before and after steps repeated up and down.
    std::mt19937_64 random(27);
    // Positive doubles are ordered like their bit patterns, so drawing the pattern keeps the value
    // in range and spreads the draws over the powers of ten; drawing the value would put nearly
    // all of them near the upper end.
    std::uniform_int_distribution<std::uint64_t> bits(std::bit_cast<std::uint64_t>(1e-21),
                                                      std::bit_cast<std::uint64_t>(1e10));
    int wrong = 0;
    TimeColumn times;
    for (int n = 0; n < 300'000; ++n) {
        const double time = std::bit_cast<double>(bits(random));
        ExpectTimesAsToChars(times, time, wrong);
        // A relative step of 1e-9 moves the ninth digit by at most about one: from 5 it is
        // 0.000000005, half a unit of that digit. Neighbouring rows therefore often share their
        // text or differ by one in the last digit, going up and then down.
        for (const double next : {time * (1 + 1e-9), time * (1 + 2e-9), time * (1 + 3e-9), time * (1 + 2e-9),
                                  time * (1 + 1e-9), time})
            ExpectTimesAsToChars(times, next, wrong);
    }
}

TEST(AppendCsvTrace, WritesEveryRowOfALongTraceAsToCharsPrintsIt) {
    // Nine-digit times, five-digit levels and rows beyond 65535, for both sample widths.
    for (const bool words : {false, true}) {
        const std::int32_t count = 70'000;
        Bytes samples(static_cast<std::size_t>(count) * (words ? 2 : 1));
        // The bytes run from 255 down to 249 and repeat. As words the first sample is 255 * 256 +
        // 254 = 65534, and each has five digits.
        for (std::size_t k = 0; k < samples.size(); ++k) samples[k] = static_cast<unsigned char>(255 - k % 7);
        const std::string text = CsvOf({.samples = count, .words = words, .sampleRate = "1.23456789E-05"}, samples);
        double interval = 0.0;
        // The interval is taken from the single, as the rate in the header is also held as one
        // before the CSV is written.
        ASSERT_TRUE(SampleInterval(static_cast<double>(1.23456789e-05f), &interval));
        std::string rows = "time_s,level\r\n";
        for (std::int32_t i = 0; i < count; ++i) {
            const unsigned level = words ? WordSampleValue(samples.data(), static_cast<std::size_t>(i))
                                         : samples[static_cast<std::size_t>(i)];
            // Each time is the index times the interval; adding the interval up row by row would
            // gather rounding errors and give other digits.
            rows += ToCharsTime(i * interval) + "," + std::to_string(level) + "\r\n";
        }
        // The rows begin with the column line, so a match at the end proves that no row is
        // missing, added or left after the last.
        ASSERT_TRUE(text.ends_with(rows)) << words;
    }
}

// The smallest single is about 1.4e-45, but one digit is enough to name it, hence 1e-45. Rates
// that aren't positive and finite give no interval; -1 is what an external clock leaves.
TEST(SampleInterval, IsTheShortestDecimalOfThePositiveSingleReadAsADouble) {
    double interval = 0.0;
    ASSERT_TRUE(SampleInterval(static_cast<double>(2.0e-7f), &interval));
    EXPECT_EQ(interval, 2e-07);
    ASSERT_TRUE(SampleInterval(static_cast<double>(std::numeric_limits<float>::denorm_min()), &interval));
    EXPECT_EQ(interval, 1e-45);
    for (const double none : {-1.0, 0.0, -0.0, std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(SampleInterval(none, &interval)) << none;
}

}  // namespace
