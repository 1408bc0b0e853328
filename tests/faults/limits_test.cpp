// dat2asc under resource limits, run as an unprivileged user for whom they
// hold: a file-size limit fails only the traces whose .ASC would pass it, a
// process limit that leaves no thread to start and a descriptor limit far
// below what the asked-for jobs would hold both still convert everything,
// as a serial run does, with the exit status of the conversions alone.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/resource.h>

#include "dat2asc_run.h"
#include "expected_messages.h"
#include "fault_support.h"
#include "tree_state.h"

namespace fs = std::filesystem;

namespace {

const std::string kNotWritten = shown::Line(shown::kNotWritten);
const std::string kBadHeader = shown::Line(shown::kBadHeader);

struct Trace {
    std::string name;  // without extension, below in/ (a sub-folder's name first, with -r)
    std::int32_t samples;
    bool broken = false;
};

struct Case {
    const char* what;
    int resource;
    rlim_t limit;
    std::vector<std::string> arguments;
    std::vector<Trace> traces;
    std::map<std::string, std::string> oldOutputs;  // .ASC in out/ before the run
    int exitStatus;
    std::set<std::string> errors;
    std::set<std::string> failing;  // traces that get no new .ASC
};

std::vector<Trace> Many(int count, std::int32_t samples) {
    std::vector<Trace> traces;
    for (int i = 0; i < count; ++i) traces.push_back({"TR" + std::to_string(1 + i % 4) + "A" + std::to_string(1000 + i), samples});
    return traces;
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    // About 7 bytes per sample line: 100 samples fit in 4 KB, 2000 do not.
    cases.push_back({"file-size limit",
                     RLIMIT_FSIZE,
                     4096,
                     {"-j", "4"},
                     {{"TR1A0001", 100}, {"TR2A0002", 2000}, {"TR3A0003", 100}, {"TR4A0004", 2000}, {"TR1A0005", 100}},
                     {{"TR2A0002.ASC", "the old output\r\n"}},
                     1,
                     {"dat2asc: in/TR2A0002.DAT: " + std::string(kNotWritten) + " (File too large)",
                      "dat2asc: in/TR4A0004.DAT: " + std::string(kNotWritten) + " (File too large)"},
                     {"TR2A0002", "TR4A0004"}});
    std::vector<Trace> withBroken = Many(40, 300);
    withBroken[17].broken = true;
    cases.push_back({"no thread can start", RLIMIT_NPROC, 1, {"-j", "8"}, withBroken, {}, 1,
                     {"dat2asc: in/" + withBroken[17].name + ".DAT: " + std::string(kBadHeader)},
                     {withBroken[17].name}});
    cases.push_back({"no thread can start, all good", RLIMIT_NPROC, 1, {"-j", "8"}, Many(40, 300), {}, 0, {}, {}});
    cases.push_back({"16 descriptors", RLIMIT_NOFILE, 16, {"-j", "64"}, Many(300, 300), {}, 0, {}, {}});
    // Each folder of a tree is one more descriptor while its traces wait.
    std::vector<Trace> tree;
    for (int folder = 0; folder < 40; ++folder) {
        for (const Trace& trace : Many(3, 100)) tree.push_back({"f" + std::to_string(folder) + "/sub/" + trace.name, 100});
    }
    cases.push_back({"16 descriptors, a tree of 80 folders", RLIMIT_NOFILE, 16, {"-r", "-j", "8"}, tree, {}, 0, {}, {}});
    return cases;
}

TEST(Limits, ARunWithinLimitsConvertsWhatASerialRunDoes) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        fixture::TempDir dir;
        fs::create_directories(dir / "in");
        fs::create_directories(dir / "out");
        std::map<std::string, std::string> expected = c.oldOutputs;
        for (const Trace& trace : c.traces) {
            const fs::path input = dir / "in" / (trace.name + ".DAT");
            fs::create_directories(input.parent_path());
            for (fs::path folder = fs::path(trace.name).parent_path(); !folder.empty(); folder = folder.parent_path())
                expected[folder.string()] = "(folder)";
            const fixture::Bytes image =
                trace.broken ? fixture::ToBytes("|CF,2;|CT|CS,1,4,abcd") : faults::CountingTrace(trace.samples);
            fixture::WriteFile(input, image);
            if (!c.failing.count(trace.name)) expected[trace.name + ".ASC"] = faults::ExpectedAscii(image, input.string());
        }
        for (const auto& [name, content] : c.oldOutputs) fixture::WriteFile(dir / "out" / name, fixture::ToBytes(content));
        fs::permissions(dir.path(), fs::perms::all);
        fs::permissions(dir / "out", fs::perms::all);
        for (const auto& [name, content] : c.oldOutputs) fs::permissions(dir / "out" / name, fs::perms::all);
        const auto inputs = fixture::Contents(dir / "in");

        fixture::Dat2ascRun run;
        run.workDir = dir.path();
        run.arguments = c.arguments;
        run.arguments.insert(run.arguments.end(), {"-o", "out", "in"});
        run.inChild = [&] {
            if (c.resource == RLIMIT_NPROC) {
                // The leak check of a sanitizer build runs on a thread of its own.
                const char* options = std::getenv("ASAN_OPTIONS");
                const std::string more = std::string(options ? options : "") + ":detect_leaks=0";
                setenv("ASAN_OPTIONS", more.c_str(), 1);
            }
            // The limit comes after the change of user, which checks the process count itself.
            const rlimit limit{c.limit, c.limit};
            if (!fixture::DropRoot() || setrlimit(c.resource, &limit) != 0) _exit(125);
        };
        const fixture::Finished finished = fixture::RunDat2asc(run);
        ASSERT_FALSE(finished.hung);
        EXPECT_EQ(fixture::HowEnded(finished.waitStatus), "exit " + std::to_string(c.exitStatus));
        const std::vector<std::string> errors = faults::LinesOf(finished.err);
        EXPECT_EQ(std::set<std::string>(errors.begin(), errors.end()), c.errors);
        EXPECT_EQ(errors.size(), c.errors.size());

        EXPECT_EQ(fixture::Contents(dir / "out"), expected);
        EXPECT_EQ(fixture::Contents(dir / "in"), inputs);
        EXPECT_EQ(faults::Listing(dir.path()), (std::vector<std::string>{"in", "out"}));
    }
}

// The catalog page under a descriptor limit that leaves room for one trace
// at a time and not for the page's file beside it: every trace is read,
// and the page lists them all.
TEST(Limits, ACatalogWithinADescriptorLimitListsEveryTrace) {
    fixture::TempDir dir;
    fs::create_directories(dir / "in");
    for (const Trace& trace : Many(40, 300))
        fixture::WriteFile(dir / "in" / (trace.name + ".DAT"), faults::CountingTrace(trace.samples));
    fs::permissions(dir.path(), fs::perms::all);
    fixture::Dat2ascRun run;
    run.workDir = dir.path();
    run.arguments = {"-j", "8", "--catalog", "page.html", "in"};
    run.inChild = [] {
        const rlimit limit{6, 6};
        if (!fixture::DropRoot() || setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(125);
    };
    const fixture::Finished finished = fixture::RunDat2asc(run);
    ASSERT_FALSE(finished.hung);
    EXPECT_EQ(fixture::HowEnded(finished.waitStatus), "exit 0");
    EXPECT_EQ(finished.err, "");
    const std::string page = fixture::ReadFile(dir / "page.html");
    EXPECT_NE(page.find("<h1>40 traces</h1>"), std::string::npos);
}

}  // namespace
