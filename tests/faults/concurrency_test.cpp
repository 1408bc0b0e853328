// Several processes converting the same trace at once: each conversion
// replaces the .ASC whole, so that every reader sees the old file or the
// new one, never a part, and no temporary file is left.
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fault_support.h"

namespace fs = std::filesystem;

namespace {

constexpr int kProcesses = 4;
constexpr int kRounds = 200;

TEST(SameTraceAtOnce, OneCompleteAsciiFileAndNoTemporaries) {
    fixture::TempDir dir;
    const fs::path input = dir / "TR2A.DAT";
    const fixture::Bytes trace = faults::CountingTrace(20000);
    fixture::WriteFile(input, trace);
    const std::string expected = faults::ExpectedAscii(trace, input.string());

    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(start[1]);
            char go;
            if (read(start[0], &go, 1) != 0) _exit(3);  // all start when the pipe closes
            int failures = 0;
            for (int round = 0; round < kRounds; ++round) {
                if (faults::ConvertAndDescribe(input.string()) != "converted") ++failures;
            }
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    close(start[0]);
    close(start[1]);

    // Meanwhile the .ASC, whenever it is there, is whole.
    int partial = 0;
    int seen = 0;
    std::vector<int> statuses(children.size(), -1);
    for (bool running = true; running;) {
        if (fs::exists(dir / "TR2A.ASC")) {
            ++seen;
            if (fixture::ReadFile(dir / "TR2A.ASC") != expected) ++partial;
        }
        running = false;
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (statuses[i] >= 0) continue;
            int status = 0;
            if (waitpid(children[i], &status, WNOHANG) == children[i]) {
                statuses[i] = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            } else {
                running = true;
            }
        }
    }
    EXPECT_EQ(statuses, std::vector<int>(children.size(), 0)) << "a conversion failed";
    EXPECT_EQ(partial, 0) << "of " << seen << " reads";
    RecordProperty("reads", seen);
    EXPECT_EQ(faults::Listing(dir.path()), (std::vector<std::string>{"TR2A.ASC", "TR2A.DAT"}));
    EXPECT_EQ(fixture::ReadFile(dir / "TR2A.ASC"), expected);
}

}  // namespace
