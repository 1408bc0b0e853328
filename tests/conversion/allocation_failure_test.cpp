// A conversion whose allocations fail, each one in turn: it reports "Memory
// Error", throws nothing, and leaves no descriptor open, no temporary file
// and the old .ASC as it was. This program replaces the global allocation
// functions, so it has a binary of its own.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conversion_job.h"
#include "expected_messages.h"
#include "recording_observer.h"
#include "trace_fixture.h"

namespace {

// Counts allocations while armed; the one numbered failAt throws.
struct AllocationPlan {
    // False outside the ConvertTrace call in Convert, so allocations by the test framework, the
    // fixtures and the checks are neither counted nor failed.
    bool armed = false;
    // Keeps its value after disarming; the test reads it there as the number of allocations a
    // whole conversion made.
    long count = 0;
    long failAt = 0;  // 0: none fails
};
// Plain, unsynchronised state: the numbering relies on the armed allocations coming from one
// thread at a time.
AllocationPlan plan;

void* Allocate(std::size_t size) {
    // Equality lets just one allocation fail: with failAt 3, the first two succeed, the third
    // throws and the fourth succeeds again, so the error path can still build its message. The
    // count is raised before the comparison, so it is at least 1 and never equals a failAt of 0.
    if (plan.armed && ++plan.count == plan.failAt) throw std::bad_alloc();
    // malloc(0) may return null, which would look like exhausted memory, while operator new owes
    // even a zero size a non-null pointer.
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// The nothrow forms too: the block for the image is one of them.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // Going through Allocate gives these requests a number in the same sequence. The exception has
    // to end here, since leaving a noexcept function would terminate the program.
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
// Blocks come from malloc in Allocate, so each form of delete has to hand them to free.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace {

namespace fs = std::filesystem;

// The count includes the descriptor that the directory iterator itself holds; it is in both counts
// being compared, so it cancels out.
std::size_t OpenDescriptors() {
    std::size_t n = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        static_cast<void>(entry);
        ++n;
    }
    return n;
}

struct Outcome {
    bool converted = false;
    std::vector<std::string> errors;
    bool threw = false;
};

Outcome Convert(const fs::path& input, long failAt, const fs::path& outputDir) {
    Outcome outcome;
    fixture::Recorder recorder;
    recorder.events.reserve(16);  // the recording itself need not allocate
    const ConversionObserver observer = recorder.observer();
    const std::string path = input.string();
    const std::string dir = outputDir.string();
    // Assigning the whole plan restarts the count at zero. It comes after the recorder and the two
    // strings are set up, so their allocations take no number.
    plan = AllocationPlan{true, 0, failAt};
    try {
        outcome.converted = ConvertTrace({.path = path, .output = {.dir = dir}}, observer).ok();
    } catch (...) {
        outcome.threw = true;
    }
    // Reached after a throw as well, and before recorder.errors() builds its result, which could
    // otherwise be the allocation that fails.
    plan.armed = false;
    outcome.errors = recorder.errors();
    return outcome;
}

TEST(AllocationFailure, EveryAllocationOfAConversionFailsCleanly) {
    const fixture::Bytes trace = fixture::Trace(fixture::TraceHeader("VKT320", 200), fixture::Bytes(200, 0x41));
    for (const bool oldOutput : {false, true}) {
        for (const bool separateOutput : {false, true}) {
            fixture::TempDir dir;
            fs::create_directories(dir / "in");
            fs::create_directories(dir / "out");
            const fs::path input = dir / "in" / "TR2A.DAT";
            fixture::WriteFile(input, trace);
            const fs::path outputFolder = separateOutput ? dir / "out" : dir / "in";
            const fs::path output = outputFolder / "TR2A.ASC";

            // How many allocations a whole conversion makes here.
            if (oldOutput) fixture::WriteFile(output, fixture::ToBytes("old"));
            // The measuring run, with the old .ASC already in place if there is one, so that it
            // meets the same files as the failing runs. An empty folder stands for output beside
            // the input.
            const Outcome whole = Convert(input, 0, separateOutput ? outputFolder : fs::path());
            ASSERT_TRUE(whole.converted);
            // Taken now because the next Convert resets the count.
            const long allocations = plan.count;
            // With zero allocations the loop below would not run and the test would pass
            // unchecked.
            ASSERT_GT(allocations, 0);

            for (long failAt = 1; failAt <= allocations; ++failAt) {
                SCOPED_TRACE("allocation " + std::to_string(failAt) + " of " + std::to_string(allocations) +
                             (oldOutput ? ", old .ASC" : "") + (separateOutput ? ", output folder" : ""));
                // The measuring run left a converted .ASC, so the starting state is restored
                // before each failure.
                if (oldOutput) {
                    fixture::WriteFile(output, fixture::ToBytes("old"));
                } else {
                    fs::remove(output);
                }
                const std::vector<std::string> expectedNames = fixture::NamesIn(outputFolder);
                const std::size_t descriptors = OpenDescriptors();
                const Outcome failed = Convert(input, failAt, separateOutput ? outputFolder : fs::path());
                EXPECT_FALSE(failed.threw);
                EXPECT_FALSE(failed.converted);
                EXPECT_EQ(failed.errors,
                          std::vector<std::string>{shown::Line(shown::kNoMemory)});
                EXPECT_EQ(OpenDescriptors(), descriptors);
                EXPECT_EQ(fixture::NamesIn(outputFolder), expectedNames);
                // The list of names would not show an old file that was overwritten.
                if (oldOutput) {
                    EXPECT_EQ(fixture::ReadFile(output), "old");
                }
            }
        }
    }
}

}  // namespace
