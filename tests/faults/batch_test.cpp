// dat2asc over a folder of 10,000 traces, every tenth of them broken: it
// fails on exactly those, with one line each in input order, converts all
// the others, and writes nothing else; run again with -u, it tries only the
// broken ones again, with the same lines in the same order.
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/wait.h>

#include "dat2asc_run.h"
#include "expected_messages.h"
#include "fault_support.h"
#include "path_rules.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTraces = 10000;
const std::string kBadHeader = shown::Line(shown::kBadHeader);
const std::string kBadLength = shown::Line(shown::kBadLength);

struct Broken {
    fixture::Bytes image;
    std::string_view message;
};

// The kinds of broken trace, taken in turn.
Broken BrokenTrace(int kind) {
    switch (kind % 5) {
        case 0: return {fixture::ToBytes("|CF,2;|CT|CS,1,4,abcd"), kBadHeader};
        case 1: return {{}, kBadLength};
        case 2: return {fixture::Bytes(60001, '|'), kBadLength};
        case 3: {
            fixture::Bytes cut = faults::CountingTrace(10);
            cut[8] = 0;  // a NUL inside the accept marker
            return {cut, kBadHeader};
        }
        default: return {fixture::ToBytes("|CS,1,0,|CF,1;|CT"), kBadHeader};  // marker in the lost last byte
    }
}

TEST(Batch, EveryTenthBrokenFailsExactlyThoseAndConvertsTheRest) {
    fixture::TempDir dir;
    const fs::path traces = dir / "traces";
    fs::create_directories(traces);
    std::set<std::string> expectedNames;
    std::set<std::string> expectedErrors;  // in name order, which is input order here
    std::vector<std::pair<fs::path, std::string>> expectedOutputs;
    for (int i = 0; i < kTraces; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "TR%dA%05d.%s", 1 + i % 4, i, i % 7 == 0 ? "dat" : "DAT");
        const fs::path input = traces / name;
        expectedNames.insert(name);
        if (i % 10 == 9) {
            const Broken broken = BrokenTrace(i / 10);
            fixture::WriteFile(input, broken.image);
            expectedErrors.insert("dat2asc: " + input.string() + ": " + std::string(broken.message));
            continue;
        }
        const fixture::Bytes image =
            i % 3 == 0 ? fixture::Trace(fixture::TraceHeader("VKT340", i % 200, true), faults::CountingTrace(400, i))
                       : faults::CountingTrace(i % 500, static_cast<unsigned>(i));
        fixture::WriteFile(input, image);
        std::string output = input.string();
        ASSERT_TRUE(MakeAsciiName(output));
        expectedNames.insert(fs::path(output).filename().string());
        expectedOutputs.emplace_back(output, faults::ExpectedAscii(image, input.string()));
    }

    const std::vector<std::string> errorLines(expectedErrors.begin(), expectedErrors.end());
    for (const std::vector<std::string>& options : {std::vector<std::string>{"-q"}, {"-q", "-u"}}) {
        SCOPED_TRACE(options.back());
        std::vector<std::string> arguments = options;
        arguments.push_back(traces.string());
        fixture::Dat2ascRun run;
        run.workDir = dir.path();
        run.arguments = arguments;
        run.timeoutSeconds = 280;
        const fixture::Finished finished = fixture::RunDat2asc(run);
        ASSERT_TRUE(WIFEXITED(finished.waitStatus));
        EXPECT_EQ(WEXITSTATUS(finished.waitStatus), 1);
        EXPECT_EQ(finished.out, "");
        EXPECT_EQ(faults::LinesOf(finished.err), errorLines);
    }

    const std::vector<std::string> listing = faults::Listing(traces);
    EXPECT_EQ(std::set<std::string>(listing.begin(), listing.end()), expectedNames);
    EXPECT_EQ(listing.size(), expectedNames.size());
    int wrong = 0;
    for (const auto& [path, text] : expectedOutputs) {
        if (fixture::ReadFile(path) != text && ++wrong <= 3) ADD_FAILURE() << "wrong content: " << path;
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
