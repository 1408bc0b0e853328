// Several processes converting the same trace at once: each conversion
// replaces the .ASC whole, so that every reader sees the old file or the
// new one, never a part, and no temporary file is left.
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fault_support.h"

namespace fs = std::filesystem;

namespace {

constexpr int kProcesses = 4;
constexpr int kRounds = 200;     // conversions each writer makes at least
constexpr int kWholeReads = 50;  // reads of the .ASC the reader makes while they run

TEST(SameTraceAtOnce, OneCompleteAsciiFileAndNoTemporaries) {
    fixture::TempDir dir;
    const fs::path input = dir / "TR2A.DAT";
    const fixture::Bytes trace = faults::CountingTrace(20000);
    fixture::WriteFile(input, trace);
    const std::string expected = faults::ExpectedAscii(trace, input.string());

    // The writers start together when "start" closes and go on converting
    // until "stop" closes, which the reader does only after its reads: so
    // every read below falls while all of them are still writing.
    int start[2];
    int stop[2];
    ASSERT_EQ(pipe(start), 0);
    ASSERT_EQ(pipe(stop), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(start[1]);
            close(stop[1]);
            char go;
            if (read(start[0], &go, 1) != 0) _exit(3);
            fcntl(stop[0], F_SETFL, O_NONBLOCK);
            for (int round = 0; round < kRounds || read(stop[0], &go, 1) != 0; ++round) {
                if (faults::ConvertAndDescribe(input.string()) != "converted") _exit(1);
            }
            _exit(0);
        }
        children.push_back(child);
    }
    close(start[0]);
    close(stop[0]);
    close(start[1]);

    // Meanwhile the .ASC, whenever it is there, is whole. A writer that
    // ends early (at its first failed conversion) ends the reads too.
    std::vector<int> statuses(children.size(), -1);
    const auto collect = [&](std::size_t i, int options) {
        int status = 0;
        if (waitpid(children[i], &status, options) != children[i]) return false;
        statuses[i] = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        return true;
    };
    int partial = 0;
    int seen = 0;
    int looks = 0;
    bool writerEnded = false;
    while (seen < kWholeReads && !writerEnded) {
        ++looks;
        if (fs::exists(dir / "TR2A.ASC")) {
            ++seen;
            if (fixture::ReadFile(dir / "TR2A.ASC") != expected) ++partial;
        }
        for (std::size_t i = 0; i < children.size(); ++i) writerEnded = collect(i, WNOHANG) || writerEnded;
    }
    close(stop[1]);
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (statuses[i] < 0) collect(i, 0);
    }
    EXPECT_FALSE(writerEnded) << "a writer ended before the reader had looked " << kWholeReads << " times";
    EXPECT_EQ(statuses, std::vector<int>(children.size(), 0)) << "a conversion failed";
    EXPECT_EQ(seen, kWholeReads) << "the reader found the .ASC in " << seen << " of " << looks << " looks";
    EXPECT_EQ(partial, 0) << "of " << seen << " reads";
    RecordProperty("looks", looks);
    EXPECT_EQ(faults::Listing(dir.path()), (std::vector<std::string>{"TR2A.ASC", "TR2A.DAT"}));
    EXPECT_EQ(fixture::ReadFile(dir / "TR2A.ASC"), expected);
}

}  // namespace
