// dat2asc stopped by a signal in the middle of a batch: it starts no new
// trace, leaves each .ASC either complete or absent (and no temporary
// file), says how many it converted, and ends by the same signal.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string>

#include "dat2asc_run.h"
#include "fault_support.h"
#include "tree_state.h"

namespace fs = std::filesystem;

namespace {

// Enough traces that their -v lines overflow a pipe: while the test holds
// the output unread, the batch cannot end before the signal.
constexpr int kTraces = 3000;

struct Batch {
    fixture::TempDir dir;
    std::map<std::string, std::string> expected;  // .ASC name -> content
    std::map<std::string, std::string> inputs;    // the input folder before the run

    Batch() {
        fs::create_directories(dir / "in");
        for (int i = 0; i < kTraces; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "TR%dA%04d", 1 + i % 4, i);
            const fs::path input = dir / "in" / (std::string(name) + ".DAT");
            const fixture::Bytes image = faults::CountingTrace(200 + i % 300, static_cast<unsigned>(i));
            fixture::WriteFile(input, image);
            expected[std::string(name) + ".ASC"] = faults::ExpectedAscii(image, input.string());
        }
        inputs = fixture::Contents(dir / "in");
    }

    std::size_t OutputsNow() const {
        std::error_code error;
        std::size_t count = 0;
        for (fs::directory_iterator it(dir / "out", error), end; !error && it != end; it.increment(error)) ++count;
        return count;
    }
};

struct Case {
    const char* what;
    int signal;
    bool onTerminal;  // the signal comes from Ctrl-C typed on the terminal
};

const Case kCases[] = {
    {"Ctrl-C on the terminal", SIGINT, true},
    {"SIGINT", SIGINT, false},
    {"SIGTERM", SIGTERM, false},
    {"SIGHUP", SIGHUP, false},
    {"reader of the output gone", SIGPIPE, false},
};

TEST(Interruption, StopsAfterTheTracesInFlightAndEndsByTheSameSignal) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Batch batch;
        bool sent = false;
        fixture::Dat2ascRun run;
        run.workDir = batch.dir.path();
        run.arguments = {"-v", "-j", "4", "-o", "out", "in"};
        run.onTerminal = c.onTerminal;
        run.watch = [&](pid_t child, const std::string& out, const std::function<void(char)>& type) {
            if (c.signal == SIGPIPE) return out.empty() ? fixture::Stdout::Read : fixture::Stdout::Close;
            if (!sent && batch.OutputsNow() > 0) {
                if (c.onTerminal) type('\x03');
                else kill(child, c.signal);
                sent = true;
            }
            return sent ? fixture::Stdout::Read : fixture::Stdout::Hold;
        };
        const fixture::Finished finished = fixture::RunDat2asc(run);
        ASSERT_FALSE(finished.hung);
        EXPECT_EQ(fixture::HowEnded(finished.waitStatus), "signal " + std::to_string(c.signal));

        // Each .ASC there is complete, and each converted trace was named on stdout.
        const std::vector<std::string> outputs = faults::Listing(batch.dir / "out");
        std::set<std::string> expectedLines;
        int wrong = 0;
        for (const std::string& name : outputs) {
            const auto expected = batch.expected.find(name);
            if (expected == batch.expected.end()) {
                ADD_FAILURE() << "left in the output folder: " << name;
                continue;
            }
            if (fixture::ReadFile(batch.dir / "out" / name) != expected->second && ++wrong <= 3)
                ADD_FAILURE() << "incomplete: " << name;
            expectedLines.insert("in/" + name.substr(0, name.size() - 4) + ".DAT -> " +
                                 (batch.dir / "out" / name).string());
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GE(outputs.size(), 1u);
        EXPECT_LT(outputs.size(), static_cast<std::size_t>(kTraces));
        const std::vector<std::string> lines = faults::LinesOf(finished.out);
        if (c.signal == SIGPIPE) {
            ASSERT_FALSE(lines.empty());
            EXPECT_TRUE(expectedLines.count(lines.front())) << lines.front();
        } else {
            EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), expectedLines);
            EXPECT_EQ(lines.size(), expectedLines.size());
        }

        // One line, the progress line gone from the terminal.
        const std::string expectedLine = std::string("dat2asc: interrupted by SIG") + sigabbrev_np(c.signal) + ": " +
                                         std::to_string(outputs.size()) + " of " + std::to_string(kTraces) +
                                         " files converted";
        if (c.onTerminal) {
            EXPECT_EQ(fixture::Screen(finished.err), std::vector<std::string>{expectedLine});
        } else {
            EXPECT_EQ(finished.err, expectedLine + "\n");
        }
        EXPECT_EQ(fixture::Contents(batch.dir / "in"), batch.inputs);
        EXPECT_EQ(faults::Listing(batch.dir.path()), (std::vector<std::string>{"in", "out"}));
    }
}

// Whether the process catches signal: so dat2asc does while its batch runs.
bool Catches(pid_t process, int signal) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("SigCgt:")) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

// --catalog stopped while it reads the traces: no page, no temporary, and
// the old page as it was. Signalled once the batch has begun; a run that
// ended first (a fast machine) is tried again, a bounded number of times.
// The page is written into an unnamed file, or where the file system makes
// none into a named temporary beside it: neither is left.
TEST(Interruption, CatalogLeavesNoPage) {
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "an unnamed file" : "a named temporary");
        Batch batch;
        fixture::WriteFile(batch.dir / "page.html", fixture::ToBytes("old page"));
        bool stopped = false;
        for (int attempt = 0; attempt < 5 && !stopped; ++attempt) {
            bool sent = false;
            fixture::Dat2ascRun run;
            run.workDir = batch.dir.path();
            run.arguments = {"-j", "1", "--catalog", "page.html", "in"};
            if (!unnamed) run.inChild = [] { faults::RefuseUnnamedFiles(); };
            run.watch = [&](pid_t child, const std::string&, const std::function<void(char)>&) {
                if (!sent && Catches(child, SIGTERM)) {
                    kill(child, SIGTERM);
                    sent = true;
                }
                return fixture::Stdout::Read;
            };
            const fixture::Finished finished = fixture::RunDat2asc(run);
            ASSERT_FALSE(finished.hung);
            if (finished.status == 0) continue;  // done before the signal came
            stopped = true;
            EXPECT_EQ(fixture::HowEnded(finished.waitStatus), "signal " + std::to_string(SIGTERM));
            EXPECT_TRUE(finished.err.starts_with("dat2asc: interrupted by SIGTERM: ")) << finished.err;
            EXPECT_TRUE(finished.err.ends_with(" of " + std::to_string(kTraces) + " files described\n"))
                << finished.err;
        }
        EXPECT_TRUE(stopped) << "every run ended before its signal";
        EXPECT_EQ(fixture::ReadFile(batch.dir / "page.html"), "old page");
        EXPECT_EQ(fixture::Contents(batch.dir / "in"), batch.inputs);
        EXPECT_EQ(faults::Listing(batch.dir.path()), (std::vector<std::string>{"in", "page.html"}));
    }
}

}  // namespace
