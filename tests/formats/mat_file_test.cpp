#include "mat_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <ctime>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Made {
    const char* what;
    TRACEINFO info;
    std::vector<unsigned char> data;
    bool words;
};

TRACEINFO Info(std::int16_t model, float halfScreen, float offsetDivs, bool words) {
    TRACEINFO info;
    info.nModel = model;
    info.fHalfScreenVolts = halfScreen;
    info.fOffsetDivs = offsetDivs;
    info.fSampleRate = 2e-7f;
    info.bWordSamples = words ? 1 : 0;
    return info;
}

// Traces of every shape in turn, so that each file is made from what the
// previous one left (models of other name lengths, none, word samples).
std::vector<Made> Traces() {
    return {
        {"bytes", Info(1, 5.0f, 0.5f, false), {0, 127, 128, 255}, false},
        {"words, NAN and INF", Info(3, 0.0f, NAN, true), {0x01, 0x02, 0xff, 0xfe}, true},
        {"no samples, model outside the table", Info(99, 1.0f, -INFINITY, false), {}, false},
        {"bytes again", Info(1, 2.5f, 0.25f, false), {9}, false},
    };
}

SampleSpan SpanOf(const Made& made) {
    return {made.data.data(), made.data.size() / (made.words ? 2 : 1), made.words};
}

TraceFieldList FieldsOf(const Made& made) {
    return TraceFields(made.info, {128, SpanOf(made).count});
}

TEST(MatFileBytes, MakesTheFileOfEachTraceInTurn) {
    std::string previous;
    for (const Made& made : Traces()) {
        SCOPED_TRACE(made.what);
        std::string bytes;
        ASSERT_TRUE(MatFileBytes(FieldsOf(made), SpanOf(made), &bytes));
        EXPECT_TRUE(IsMatFileOf(bytes, FieldsOf(made), SpanOf(made)));
        EXPECT_NE(bytes, previous);
        // Not the file of another trace.
        for (const Made& other : Traces()) {
            if (other.what != made.what) {
                EXPECT_FALSE(IsMatFileOf(bytes, FieldsOf(other), SpanOf(other))) << other.what;
            }
        }
        previous = bytes;
    }
}

// libmatio's descriptive text names the second; within one, the second
// file, made with the text kept from the first (libmatio's own, on a new
// thread, which has kept nothing yet), is the first byte for byte.
TEST(MatFileBytes, TheSameTraceInTheSameSecondGivesTheSameBytes) {
    const Made made = Traces()[0];
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::string first, second;
        bool both = false, sameSecond = false;
        std::thread([&] {
            const std::time_t start = std::time(nullptr);
            both = MatFileBytes(FieldsOf(made), SpanOf(made), &first) &&
                    MatFileBytes(FieldsOf(made), SpanOf(made), &second);
            sameSecond = std::time(nullptr) == start;
        }).join();
        ASSERT_TRUE(both);
        if (!sameSecond) continue;  // a new second began between them
        EXPECT_TRUE(first.starts_with("MATLAB 5.0 MAT-file, Platform: ")) << first.substr(0, 116);
        EXPECT_EQ(first, second);
        return;
    }
    FAIL() << "no two files made within one second";
}

// What a failed write leaves: a file cut short anywhere, or any byte not
// the one libmatio wrote (a hole of zeros, say), beyond the descriptive
// text at the start.
TEST(IsMatFileOf, RefusesEveryShortenedOrChangedFile) {
    for (const Made& made : Traces()) {
        SCOPED_TRACE(made.what);
        std::string bytes;
        ASSERT_TRUE(MatFileBytes(FieldsOf(made), SpanOf(made), &bytes));
        for (std::size_t size = 0; size < bytes.size(); ++size)
            EXPECT_FALSE(IsMatFileOf(bytes.substr(0, size), FieldsOf(made), SpanOf(made))) << size;
        EXPECT_FALSE(IsMatFileOf(bytes + std::string(8, '\0'), FieldsOf(made), SpanOf(made)));
        for (std::size_t at = 124; at < bytes.size(); ++at) {
            std::string changed = bytes;
            changed[at] = static_cast<char>(changed[at] ^ 0xff);
            EXPECT_FALSE(IsMatFileOf(changed, FieldsOf(made), SpanOf(made))) << at;
        }
    }
}

// Under a file-size limit of 4 KB (which binds the in-memory file too): the
// file of 8000 samples fails, a small one is still made.
[[noreturn]] void MakeUnderFileSizeLimit() {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    const Made small = Traces()[0];
    const std::vector<unsigned char> many(8000, 0x55);
    std::string bytes;
    const bool large = setrlimit(RLIMIT_FSIZE, &limit) == 0 &&
                       MatFileBytes(FieldsOf(small), {many.data(), many.size(), false}, &bytes);
    std::_Exit(!large && MatFileBytes(FieldsOf(small), SpanOf(small), &bytes) ? 0 : 1);
}

TEST(MatFileBytes, FailsWhenLibmatioCannotWriteItAll) {
    EXPECT_EXIT(MakeUnderFileSizeLimit(), testing::ExitedWithCode(0), "");
}

// A child after fork makes its own in-memory file, whatever it did with
// the descriptors it inherited: here each is closed and its number taken
// by the null device.
[[noreturn]] void MakeInChildWithOtherDescriptors() {
    const Made made = Traces()[0];
    close_range(3, ~0u, 0);
    for (int i = 3; i < 64; ++i) {
        if (open("/dev/null", O_RDWR) < 0) std::_Exit(2);
    }
    std::string bytes;
    std::_Exit(MatFileBytes(FieldsOf(made), SpanOf(made), &bytes) ? 0 : 1);
}

TEST(MatFileBytes, AChildAfterForkWritesIntoItsOwnFile) {
    const Made made = Traces()[0];
    std::string bytes;
    ASSERT_TRUE(MatFileBytes(FieldsOf(made), SpanOf(made), &bytes));
    EXPECT_EXIT(MakeInChildWithOtherDescriptors(), testing::ExitedWithCode(0), "");
}

}  // namespace
