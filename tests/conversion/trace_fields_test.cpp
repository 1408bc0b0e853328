/*
 * Compares the flat list of named, typed fields made from a trace header with known values, and
 * checks the text form of reals. The first test loads each example file, hands its info, data
 * offset and sample count to TraceFields, and compares the entries by position: name, kind and
 * value. The second feeds extreme values straight to TraceFields, and the last exercises
 * FormatShortestReal alone.
 */
#include "trace_fields.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "conversion_job.h"
#include "trace_fixture.h"

namespace {

using Value = std::variant<std::int64_t, double, std::string_view>;

// What the Python module's attributes give for the examples, in the order
// of the names (word_samples as 0/1).
struct Example {
    std::string_view file;
    std::vector<Value> values;
};

// The order is part of what is checked. The odd-header test picks fields by number (6
// full_screen_volts, 8 offset_divs, 10 wave_length, 12 model_name, 16 sample_count), so a field
// inserted in the middle shifts those indexes as well as the rows of kExamples.
const std::string_view kNames[kTraceFieldCount] = {
    "channel",       "trace_letter", "sample_rate",  "timebase",     "trigger_delay", "volts_per_div",
    "full_screen_volts", "offset_volts", "offset_divs", "offset_levels", "wave_length", "model",
    "model_name",    "word_samples", "data_offset",  "sample_width", "sample_count",
};

using I = std::int64_t;
// The reals are singles widened to double, which is why 2e-07 appears as 2.0000000233721948e-07.
// In the TR3B row, rate -1 and length 1200 give the timebase -1 * 1200 / 10 = -120.
const Example kExamples[] = {
    {"TR1A.DAT", {I{0}, I{12}, 2.0000000233721948e-07, 9.999999747378752e-06, 0.0007999999797903001, 1.171875,
                  10.0, 0.0, 0.0, I{0}, I{500}, I{1}, "VKT320", I{0}, I{102}, I{1}, I{500}}},
    {"TR1C.DAT", {I{0}, I{12}, 3.999999886872274e-09, 1.5999999050109182e-06, 0.0007999999797903001, 0.05859375,
                  0.5, 0.05000000074505806, 0.8533333539962769, I{25}, I{4096}, I{0}, "VKT310", I{0}, I{105}, I{1},
                  I{4096}}},
    {"TR2A.DAT", {I{1}, I{12}, 9.999999974752427e-07, 9.999999747378752e-05, 0.0007999999797903001, 0.46875, 4.0,
                  0.75, 1.600000023841858, I{48}, I{1024}, I{4}, "Corvane 455", I{1}, I{120}, I{2}, I{1024}}},
    {"TR3B.DAT", {I{2}, I{12}, -1.0, -120.0, -0.0024999999441206455, 2.34375, 20.0, -1.5, -0.6399999856948853,
                  I{-19}, I{1200}, I{6}, "VKT8000", I{0}, I{107}, I{1}, I{1200}}},
    {"TR4A.DAT", {I{3}, I{12}, 5.000000058430487e-08, 9.999999747378752e-06, 0.0007999999797903001, 0.5859375, 5.0,
                  0.0, 0.0, I{0}, I{2048}, I{5}, "VKT410", I{1}, I{114}, I{2}, I{2048}}},
};

TEST(TraceFields, GiveThePythonModulesValuesForTheExamples) {
    for (const Example& example : kExamples) {
        SCOPED_TRACE(example.file);
        // CORVANE_EXAMPLES_DIR has to be a string literal, since it is joined to the "/" at
        // compile time.
        const LoadedTrace trace = LoadTrace({.path = std::string(CORVANE_EXAMPLES_DIR "/") + std::string(example.file)});
        ASSERT_TRUE(trace.ok());
        const TraceFieldList fields = TraceFields(trace.info, {trace.dataOffset, trace.sampleCount});
        for (std::size_t i = 0; i < kTraceFieldCount; ++i) {
            const TraceField& field = fields[i];
            EXPECT_EQ(field.name, kNames[i]);
            const Value& want = example.values[i];
            // The expected value picks the branch, not field.kind, so a field of the wrong kind
            // fails instead of choosing its own check.
            if (const auto* integer = std::get_if<std::int64_t>(&want)) {
                EXPECT_EQ(field.kind, FieldKind::kInteger) << field.name;
                EXPECT_EQ(field.integer, *integer) << field.name;
            } else if (const auto* real = std::get_if<double>(&want)) {
                EXPECT_EQ(field.kind, FieldKind::kReal) << field.name;
                EXPECT_EQ(field.real, *real) << field.name;
            } else {
                EXPECT_EQ(field.kind, FieldKind::kText) << field.name;
                EXPECT_EQ(field.text, std::get<std::string_view>(want)) << field.name;
            }
        }
    }
}

TEST(TraceFields, KeepTheRawValuesOfAnOddHeader) {
    TRACEINFO info;
    info.nModel = kModelCount;  // outside the table
    info.fHalfScreenVolts = std::numeric_limits<float>::max();
    info.fOffsetDivs = -std::numeric_limits<float>::infinity();
    info.lWaveLength = -5;
    const TraceFieldList fields = TraceFields(info, {0, 0});
    EXPECT_EQ(fields[12].text, "");
    // The doubling has to happen in double precision; in single precision it would overflow to
    // infinity.
    EXPECT_EQ(fields[6].real, 2.0 * static_cast<double>(std::numeric_limits<float>::max()));
    EXPECT_TRUE(std::isinf(fields[8].real) && fields[8].real < 0);
    EXPECT_EQ(fields[10].integer, -5);
    EXPECT_EQ(fields[16].integer, 0);
}

// A double that equals some single gets the fewest digits that identify that single, so
// 0.8533333539962769 prints as 0.85333335. Other doubles get the fewest digits that identify the
// double. Zero keeps its sign, while NaN loses it.
TEST(FormatShortestReal, PrintsTheShortestTextThatReadsBackToTheSingle) {
    struct Case {
        double value;
        std::string_view text;
    } const cases[] = {
        {2.0e-7f, "2e-07"},
        {8.0e-4f, "8e-04"},  // the shorter of the fixed and the scientific forms
        {1.05f, "1.05"},
        {4.48f, "4.48"},
        {-1.0, "-1"},
        {0.0, "0"},
        {-0.0, "-0"},
        {1.171875, "1.171875"},
        {0.8533333539962769, "0.85333335"},
        {1e-45f, "1e-45"},  // the smallest subnormal single
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        // Twice the largest single is no single: the double's own shortest.
        {2.0 * static_cast<double>(std::numeric_limits<float>::max()), "6.805646932770577e+38"},
        {0.1, "0.1"},  // a double that is no single
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {-std::numeric_limits<double>::quiet_NaN(), "NAN"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatShortestReal(c.value), c.text) << c.value;
}

}  // namespace
