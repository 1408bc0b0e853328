#include "trace_csv.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "trace_fixture.h"

namespace {

using fixture::Bytes;

// The CSV text of a trace file made of header and samples, named path.
std::string CsvOf(const fixture::HeaderFields& header, const Bytes& samples,
                  std::string_view path = "/TRACES/TR2A.DAT") {
    const Bytes image = fixture::Trace(fixture::TraceHeader(header), samples);
    const auto length = static_cast<std::int32_t>(image.size());
    TRACEINFO info;
    EXPECT_TRUE(ParseTraceHeader(image.data(), length, path, &info));
    const std::uint16_t offset = FindTraceData(image.data(), length);
    const SampleSpan span = TraceSamples(image.data(), length, offset, info);
    std::string text = "kept";
    EXPECT_TRUE(AppendCsvTrace(text, TraceFields(info, {offset, span.count}), span));
    EXPECT_TRUE(text.starts_with("kept"));
    return text.substr(4);
}

// The comment lines of the tests' typical header from the timebase to the offset in
// levels, between the lines before and those after.
std::string Comments(std::string_view before, std::string_view after, std::string_view timebase = "0") {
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
    TRACEINFO info;
    info.nModel = 4;  // "Corvane 455"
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
